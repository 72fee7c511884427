/*
 * Exercises Zip::write, Zip::list and Zip::extract on real files, checking what comes back and
 * what stays on disk after a refusal. Tests of good archives go source file, write, list, extract,
 * then compare bytes; the refusal tests start from an archive built with libzip or garbled on
 * disk, and expect an Exception with French words in it. Each test works in its own QTemporaryDir,
 * so none depends on another's files or order. The one state that outlives a call is the
 * Zip::Testing::damagePiece hook, which the test that sets it must clear again.
 */
#include "platform/Exceptions.h"
#include "platform/archive/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>
#include <zlib.h>

#include <atomic>

namespace
{

// The password most tests write and read with. In the wrong-password test it is the wrong one, as
// that archive is built with another.
const QString kPassword = QStringLiteral("BlueTulip846205937");

// The same size and seed give the same bytes on each run, so a failure can be repeated. A size of
// 0 skips the loop and gives an empty array.
QByteArray sample(qint64 size, quint32 seed)
{
    // Half text-like (compressible), half noise, as a database file mixes both.
    QRandomGenerator rng(seed);
    QByteArray b;
    b.reserve(size);
    static const char *words[] = {"CLIENT ", "PRODUIT ", "Café ", "1250.00 ", "DETAILBL ", "Boissons "};
    while (b.size() < size) {
        // The even draw is between blocks, not bytes: 64 words are several times longer than 64
        // bytes of noise, so text outweighs noise and the result still deflates well.
        if (rng.bounded(2) == 0) {
            for (int i = 0; i < 64; ++i)
                b.append(words[rng.bounded(6)]);
        } else {
            for (int i = 0; i < 64; ++i)
                b.append(static_cast<char>(rng.bounded(256)));
        }
    }
    // The last block usually runs past the size asked for. The cut may fall inside a word, or
    // inside the two bytes of an accented letter, which does not matter to byte comparisons.
    b.truncate(size);
    return b;
}

// By default a failed check here marks the test as failed but returns from this helper only; the
// caller goes on. The file is closed on return, so the data can be read back at once.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file apart from an empty one. With an empty result, the "empty"
    // row of roundTrip would pass even if nothing had been extracted.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// An archive built by hand with libzip, with whatever names and encryption a test needs.
void buildArchive(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries, int method,
                  const QString &password, zip_int32_t compression = ZIP_CM_DEFAULT)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    for (const auto &e : entries) {
        // The last argument 0 leaves the bytes with the caller: libzip does not copy them and
        // reads them only in zip_close, so the entries must live until then.
        zip_source_t *src =
            zip_source_buffer(za, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        QVERIFY(src);
        // The raw flag stores the name's bytes as given, which lets a test put in names such as
        // "../x.QVB".
        const zip_int64_t idx = zip_file_add(za, e.first.constData(), src, ZIP_FL_ENC_RAW);
        QVERIFY2(idx >= 0, zip_strerror(za));
        QCOMPARE(zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), compression, 0), 0);
        if (method != ZIP_EM_NONE)
            QCOMPARE(zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx),
                                             static_cast<zip_uint16_t>(method),
                                             password.toUtf8().constData()),
                     0);
    }
    // Compression, encryption and writing all happen in this call, so their errors show up here
    // and not in the loop.
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

// Looks at every depth and takes hidden files too, so that a file dropped outside the intended
// folder, or a leftover temporary, changes the list.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

// Qt Test runs a slot ending in _data first, then its namesake once per row. A column name must
// match its QFETCH variable, and the type must match too.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void storesBareNamesWithAesAndDeflate();
    void filterRewritesChunks();
    void hostileArchiveRefused_data();
    void hostileArchiveRefused();
    void wrongPasswordRefusedInFrench_data();
    void wrongPasswordRefusedInFrench();
    void readsTraditionalEncryption();
    void cancelledWriteKeepsOldArchive();
    void damagedPieceRefusedAndOldArchiveKept_data();
    void damagedPieceRefusedAndOldArchiveKept();
    void cancelledOrDamagedExtractionKeepsOldFile();
    void missingFolderOrFileRefused();
};

void TestArchive::roundTrip_data()
{
    // The pieces are joined into one stream, whatever bit their data ends on: text, free
    // pages and incompressible pages end theirs differently.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<char>("content"); // m: mixed, 0: zeros, n: noise
    QTest::newRow("empty") << qint64(0) << 'm';
    QTest::newRow("one byte") << qint64(1) << 'm';
    QTest::newRow("under a chunk") << qint64(100000) << 'm';
    QTest::newRow("several chunks, ragged end") << qint64(5 * 1024 * 1024 + 12345) << 'm';
    QTest::newRow("many chunks") << qint64(24 * 1024 * 1024 + 7) << 'm';
    QTest::newRow("exactly two chunks of zeros") << qint64(2 * 1024 * 1024) << '0';
    QTest::newRow("noise over several chunks") << qint64(3 * 1024 * 1024 + 5) << 'n';
}

void TestArchive::roundTrip()
{
    QFETCH(qint64, size);
    QFETCH(char, content);
    QTemporaryDir dir;
    // Noise also starts from sample, for the right length, and is then overwritten in whole 4-byte
    // words. For 3 MiB + 5, that is 3145733 / 4 = 786433 words, or 3145732 bytes; the last byte
    // stays from the sample.
    QByteArray data = content == '0' ? QByteArray(size, '\0') : sample(size, 7);
    if (content == 'n') {
        QRandomGenerator rng(11);
        rng.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    }
    writeFile(dir.filePath(QStringLiteral("CAFE.QVB")), data);
    const QString zipPath = dir.filePath(QStringLiteral("copy.QVK"));

    // The two start out different, so the comparison below also fails if the progress callback is
    // never called, even for an empty file.
    qint64 lastDone = -1, lastTotal = 0;
    Zip::write(zipPath, {{dir.filePath(QStringLiteral("CAFE.QVB")), {}, {}}}, kPassword,
               [&](qint64 d, qint64 t) {
                   lastDone = d;
                   lastTotal = t;
                   return true;
               });
    QCOMPARE(lastDone, lastTotal);                               // the bar ends full
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left behind

    const QList<Zip::Entry> entries = Zip::list(zipPath, kPassword);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("CAFE.QVB"));
    QCOMPARE(entries[0].size, size);
    QVERIFY(entries[0].encrypted);

    // Extracting into a separate folder keeps the source out of the way: reading it back by
    // mistake would make the comparison pass for nothing.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out/CAFE.QVB"));
    Zip::extract(zipPath, kPassword, QStringLiteral("CAFE.QVB"), out);
    QCOMPARE(readFile(out), data);
}

// Reads the result with libzip instead of Zip::list, so that a mistake shared by the writing and
// reading sides cannot hide itself.
void TestArchive::storesBareNamesWithAesAndDeflate()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a/b"));
    writeFile(dir.filePath(QStringLiteral("a/b/X.QVB")), sample(300000, 3));
    const QString zipPath = dir.filePath(QStringLiteral("x.QVK"));
    Zip::write(zipPath, {{dir.filePath(QStringLiteral("a/b/X.QVB")), {}, {}}}, kPassword);

    // Look at what another ZIP reader sees.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
    QVERIFY(za);
    QCOMPARE(zip_get_num_entries(za, 0), zip_int64_t(1));
    zip_stat_t st;
    QCOMPARE(zip_stat_index(za, 0, 0, &st), 0);
    QCOMPARE(QByteArray(st.name), QByteArray("X.QVB"));
    QCOMPARE(int(st.encryption_method), ZIP_EM_AES_256);
    QCOMPARE(int(st.comp_method), ZIP_CM_DEFLATE);
    // The compressed size includes what AES adds around the data. That is a few dozen bytes, far
    // less than the text blocks save.
    QVERIFY(st.comp_size < st.size);
    // Closes the archive without writing anything back.
    zip_discard(za);
}

void TestArchive::filterRewritesChunks()
{
    QTemporaryDir dir;
    // The last check needs byte 42 of this sample to be something other than 'Z'. Keep that in
    // mind when changing the seed.
    QByteArray data = sample(3 * 1024 * 1024, 5);
    writeFile(dir.filePath(QStringLiteral("F.QVB")), data);
    const QString zipPath = dir.filePath(QStringLiteral("f.QVK"));
    // A plain list without a lock, so the test counts on filter calls that do not overlap.
    QList<qint64> offsets;
    Zip::Input in{dir.filePath(QStringLiteral("F.QVB")), QStringLiteral("G.QVB"),
                  [&](QByteArray &chunk, qint64 offset) {
                      offsets << offset;
                      // The filter gets one chunk at a time, and index 42 is position 42 of the
                      // file only in the chunk that starts at 0. Without the test, every chunk
                      // would be changed.
                      if (offset == 0)
                          chunk[42] = 'Z';
                  }};
    Zip::write(zipPath, {in}, kPassword);
    QCOMPARE(offsets.first(), qint64(0));
    QVERIFY(offsets.size() >= 3);
    QCOMPARE(Zip::list(zipPath, kPassword).first().name, QStringLiteral("G.QVB"));
    Zip::extract(zipPath, kPassword, QStringLiteral("G.QVB"), dir.filePath(QStringLiteral("G.QVB")));
    data[42] = 'Z';
    QCOMPARE(readFile(dir.filePath(QStringLiteral("G.QVB"))), data);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("F.QVB")))[42] == 'Z', false); // the source is untouched
}

void TestArchive::hostileArchiveRefused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../x.QVB");
    QTest::newRow("deep parent") << QByteArray("a/../../x.QVB");
    QTest::newRow("absolute") << QByteArray("/tmp/x.QVB");
    QTest::newRow("sub-folder") << QByteArray("sub/x.QVB");
    // A backslash separates folders on Windows but is an ordinary character elsewhere; the name
    // must be refused on both.
    QTest::newRow("backslash parent") << QByteArray("..\\x.QVB");
    // On Windows this means a file in the current folder of drive C, although it holds no slash.
    QTest::newRow("drive") << QByteArray("C:x.QVB");
    QTest::newRow("dot-dot alone") << QByteArray("..");
}

void TestArchive::hostileArchiveRefused()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    // Two levels down, so that a climbing name would still land where filesUnder looks: from
    // in/target, both "../x.QVB" and "a/../../x.QVB" lead to in/x.QVB.
    QDir(dir.path()).mkpath(QStringLiteral("in/target"));
    const QString zipPath = dir.filePath(QStringLiteral("in/hostile.QVK"));
    buildArchive(zipPath, {{name, QByteArray("payload")}}, ZIP_EM_AES_256, kPassword);
    const QStringList before = filesUnder(dir.path());

    try {
        Zip::list(zipPath, kPassword);
        QFAIL("a hostile name was listed");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("non autorisé")), qPrintable(e.Message));
    }
    try {
        // The name asked for is the one stored and the target path is an ordinary one, so the
        // refusal must come from the entry's name, not from a failed search or a bad target.
        Zip::extract(zipPath, kPassword, QString::fromUtf8(name),
                     dir.filePath(QStringLiteral("in/target/x.QVB")));
        QFAIL("a hostile entry was extracted");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("non autorisé")), qPrintable(e.Message));
    }
    QCOMPARE(filesUnder(dir.path()), before);
}

void TestArchive::wrongPasswordRefusedInFrench_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("compression");
    QTest::newRow("AES-256") << int(ZIP_EM_AES_256) << int(ZIP_CM_DEFLATE);
    // The 1 asks whether this libzip can encrypt with the method, not just decrypt. Without it the
    // archive cannot be built and only the AES row runs.
    if (zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) {
        QTest::newRow("traditional") << int(ZIP_EM_TRAD_PKWARE) << int(ZIP_CM_DEFLATE);
        // Nothing to inflate: only the check sum at the end tells a wrong password.
        QTest::newRow("traditional, stored") << int(ZIP_EM_TRAD_PKWARE) << int(ZIP_CM_STORE);
    }
}

void TestArchive::wrongPasswordRefusedInFrench()
{
    QFETCH(int, method);
    QFETCH(int, compression);
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("w.QVK"));
    buildArchive(zipPath, {{"W.QVB", sample(20000, 9)}}, method, QStringLiteral("another secret"),
                 compression);
    writeFile(dir.filePath(QStringLiteral("W.QVB")), "old");
    // True only if both listing and extracting throw, with a message that speaks of the archive's
    // password and does not repeat the password tried.
    const auto refused = [&](const QString &password) {
        for (int step = 0; step < 2; ++step) {
            try {
                if (step == 0)
                    Zip::list(zipPath, password);
                else
                    Zip::extract(zipPath, password, QStringLiteral("W.QVB"),
                                 dir.filePath(QStringLiteral("W.QVB")));
                return false;
            } catch (const Exception &e) {
                if (!e.Message.contains(QStringLiteral("mot de passe de l'archive")) ||
                    e.Message.contains(password))
                    return false;
            }
        }
        return true;
    };
    QVERIFY2(refused(kPassword), "a wrong password was accepted");
    QCOMPARE(readFile(dir.filePath(QStringLiteral("W.QVB"))), QByteArray("old"));
    if (method != ZIP_EM_TRAD_PKWARE)
        return;
    // One wrong password in 256 passes the traditional encryption's one-byte check: each such
    // password must be refused all the same, before any restore starts. Their data may inflate
    // a long way before it goes wrong.
    int lucky = 0;
    // With one chance in 256, 20000 candidates give about 78 that pass, so finding none is very
    // unlikely.
    for (int i = 0; i < 20000; ++i) {
        const QString candidate = QStringLiteral("essai %1").arg(i);
        zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, nullptr);
        QVERIFY(z);
        // Opening the entry checks the password's one byte without reading the data, which makes
        // it a cheap filter before the full refusal test.
        zip_file_t *f = zip_fopen_index_encrypted(z, 0, 0, candidate.toUtf8().constData());
        if (f)
            zip_fclose(f);
        zip_discard(z);
        if (!f)
            continue;
        ++lucky;
        QVERIFY2(refused(candidate), qPrintable(QStringLiteral("\"%1\" passes the one-byte check and was "
                                                               "accepted")
                                                    .arg(candidate)));
    }
    // Without a single lucky password the loop would have proved nothing, so that counts as a
    // failure.
    QVERIFY2(lucky > 0, "no password passed the one-byte check");
    QCOMPARE(readFile(dir.filePath(QStringLiteral("W.QVB"))), QByteArray("old"));
    // The right password still works, so the refusals above do not come from an archive that
    // nobody can open.
    QCOMPARE(Zip::list(zipPath, QStringLiteral("another secret")).size(), 1);
}

void TestArchive::readsTraditionalEncryption()
{
    QTemporaryDir dir;
    const QByteArray data = sample(200000, 11);
    const QString zipPath = dir.filePath(QStringLiteral("t.QVK"));
    if (zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1)) {
        buildArchive(zipPath, {{"T.QVB", data}}, ZIP_EM_TRAD_PKWARE, kPassword);
    } else {
        // The fallback is the zip command, which needs the data as a file. Running it in the
        // folder with a relative name stores the entry as plain T.QVB.
        writeFile(dir.filePath(QStringLiteral("T.QVB")), data);
        QProcess zip;
        zip.setWorkingDirectory(dir.path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-9"), QStringLiteral("-q"), QStringLiteral("-P"),
                                          kPassword, QStringLiteral("t.QVK"), QStringLiteral("T.QVB")});
        if (!zip.waitForFinished() || zip.exitCode() != 0)
            QSKIP("no way to build a traditionally encrypted archive here");
        // Removed so that the file compared at the end can only come from the extraction.
        QFile::remove(dir.filePath(QStringLiteral("T.QVB")));
    }
    const QList<Zip::Entry> entries = Zip::list(zipPath, kPassword);
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].encrypted);
    Zip::extract(zipPath, kPassword, QStringLiteral("T.QVB"), dir.filePath(QStringLiteral("T.QVB")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("T.QVB"))), data);
}

void TestArchive::cancelledWriteKeepsOldArchive()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("C.QVB")), sample(4 * 1024 * 1024, 1));
    const QString zipPath = dir.filePath(QStringLiteral("c.QVK"));
    writeFile(zipPath, "previous copy");
    int calls = 0;
    // The callback answers true on its first call (1 < 2) and false on its second, so the write is
    // cancelled after it has begun.
    QVERIFY_THROWS_EXCEPTION(EAbort, Zip::write(zipPath, {{dir.filePath(QStringLiteral("C.QVB")), {}, {}}},
                                                kPassword, [&](qint64, qint64) { return ++calls < 2; }));
    QCOMPARE(readFile(zipPath), QByteArray("previous copy"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestArchive::damagedPieceRefusedAndOldArchiveKept_data()
{
    // Garbled bytes may already break the stream; a faulty compressor may as well make a
    // sound stream of other data, which only the comparison with the raw data tells.
    QTest::addColumn<bool>("soundStream");
    QTest::newRow("garbled bytes") << false;
    QTest::newRow("sound stream of other data") << true;
}

// The piece inflated, one byte changed, and deflated again into a whole stream.
static QByteArray otherData(const QByteArray &deflated)
{
    // Room for one piece's raw data, which must fit in 4 MiB; beyond that the inflated data would
    // be cut short.
    QByteArray raw(4 * 1024 * 1024, Qt::Uninitialized);
    z_stream in{};
    // Negative window bits mean raw deflate data without the zlib header and check sum, as ZIP
    // entries hold it. The deflate below must use the same form.
    inflateInit2(&in, -15);
    in.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData()));
    in.avail_in = static_cast<uInt>(deflated.size());
    in.next_out = reinterpret_cast<Bytef *>(raw.data());
    in.avail_out = static_cast<uInt>(raw.size());
    inflate(&in, Z_FINISH);
    raw.truncate(raw.size() - in.avail_out);
    inflateEnd(&in);
    // Flipping one bit keeps the length, so a check of sizes alone would not notice the change.
    raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01);
    // Data that does not compress comes out slightly longer than it went in, hence the spare
    // bytes.
    QByteArray out(raw.size() + 1024, Qt::Uninitialized);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef *>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

void TestArchive::damagedPieceRefusedAndOldArchiveKept()
{
    // A piece spoilt between its compression and the archive (memory, a faulty compressor)
    // must not make a copy that restores wrong data: the copy is refused in French and the
    // previous one stays.
    QFETCH(bool, soundStream);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("P.QVB")), sample(6 * 1024 * 1024, 3));
    const QString zipPath = dir.filePath(QStringLiteral("p.QVK"));
    writeFile(zipPath, "previous copy");
    // Atomic, so that calls from several threads would still each get their own number.
    std::atomic<int> pieces{0};
    // The hook is global and captures local variables by reference, so it must be cleared on each
    // way out of this test.
    Zip::Testing::damagePiece = [&](QByteArray &deflated) {
        // fetch_add gives the count before the call: the first piece gets 0 and passes, the second
        // gets 1 and is damaged, later ones pass. A piece of 100 bytes or less is left alone.
        if (pieces.fetch_add(1) != 1 || deflated.size() <= 100)
            return;
        if (soundStream)
            deflated = otherData(deflated);
        else
            deflated[deflated.size() / 2] = char(deflated[deflated.size() / 2] ^ 0x5a);
    };
    try {
        Zip::write(zipPath, {{dir.filePath(QStringLiteral("P.QVB")), {}, {}}}, kPassword);
        // Cleared before QFAIL, which returns from the test at once.
        Zip::Testing::damagePiece = nullptr;
        QFAIL("a copy with a damaged piece was written");
    } catch (const Exception &e) {
        Zip::Testing::damagePiece = nullptr;
        QVERIFY2(e.Message.contains(QStringLiteral("archive")), qPrintable(e.Message));
    }
    // Shows that a second piece did reach the hook; otherwise the refusal could have had another
    // cause.
    QVERIFY(pieces.load() > 1);
    QCOMPARE(readFile(zipPath), QByteArray("previous copy"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestArchive::cancelledOrDamagedExtractionKeepsOldFile()
{
    QTemporaryDir dir;
    const QByteArray data = sample(2 * 1024 * 1024, 2);
    writeFile(dir.filePath(QStringLiteral("D.QVB")), data);
    const QString zipPath = dir.filePath(QStringLiteral("d.QVK"));
    Zip::write(zipPath, {{dir.filePath(QStringLiteral("D.QVB")), {}, {}}}, kPassword);
    const QString target = dir.filePath(QStringLiteral("restored.QVB"));
    writeFile(target, "current database");

    QVERIFY_THROWS_EXCEPTION(EAbort, Zip::extract(zipPath, kPassword, QStringLiteral("D.QVB"), target,
                                                  [](qint64, qint64) { return false; }));
    QCOMPARE(readFile(target), QByteArray("current database"));

    // Damage the compressed data in the middle of the archive.
    QByteArray z = readFile(zipPath);
    // The single entry fills nearly the whole archive, so the middle falls in its data. The
    // headers and the start of the entry, where AES keeps its password check, stay intact, and the
    // message must speak of damage, not of the password.
    for (int i = 0; i < 64; ++i)
        z[z.size() / 2 + i] = static_cast<char>(z[z.size() / 2 + i] ^ 0x5a);
    writeFile(zipPath, z);
    try {
        Zip::extract(zipPath, kPassword, QStringLiteral("D.QVB"), target);
        QFAIL("a damaged archive was extracted");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("endommagée")), qPrintable(e.Message));
    }
    QCOMPARE(readFile(target), QByteArray("current database"));
    // The source, the archive and the old target: neither failed extraction left a temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestArchive::missingFolderOrFileRefused()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("M.QVB")), "x");
    QVERIFY_THROWS_EXCEPTION(Exception,
                             Zip::write(dir.filePath(QStringLiteral("nowhere/m.QVK")),
                                        {{dir.filePath(QStringLiteral("M.QVB")), {}, {}}}, kPassword));
    QVERIFY_THROWS_EXCEPTION(Exception,
                             Zip::write(dir.filePath(QStringLiteral("m.QVK")),
                                        {{dir.filePath(QStringLiteral("gone.QVB")), {}, {}}}, kPassword));
    // The refused write must not leave an empty or partial archive under the final name.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("m.QVK"))));
    // A one-byte file that is no ZIP at all must be refused as well, not listed as empty.
    QVERIFY_THROWS_EXCEPTION(Exception, Zip::list(dir.filePath(QStringLiteral("M.QVB")), kPassword));
}

// Runs with a QCoreApplication, so no display is needed. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
