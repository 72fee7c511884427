/*
 * Exercises the saving and restoring of database copies kept as encrypted zip archives, from a
 * simple round trip to damaged, foreign or oversized archives. TDM writes the archives and
 * restores them, the Zip functions look inside, and the helpers at the top build with libzip the
 * odd archives the refusal tests need. TestFolder supplies a real database wherever the engine is
 * involved. The tests share the settings file and the globals DbServer, DbFolder and DbName, which
 * init() resets before each test. Refusal tests expect an Exception with a given French wording
 * and then check that the target folder holds what it held before.
 */
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Archive.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/archive/ZipArchive.h"
#include "tests/support/TestFolder.h"

#include <QDirIterator>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <thread>

#include <zip.h>

#include <sys/stat.h>

namespace
{

// The password expected when the settings hold none. Archives built by hand here use it, so that a
// refusal comes from their contents and not from the password.
const QString kDefaultPassword = QStringLiteral("BlueTulip846205937");

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot compare
// equal to a file that is really empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are listed as well, so a work file left behind shows up in a before and after
// comparison. Sorting is needed because QDirIterator promises no order. Folders themselves are not
// listed.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Names go in as given, even one such as "../x.QVB", and every entry gets the same small payload.
// A failing QVERIFY here marks the running test as failed but returns only from this helper.
void buildArchive(const QString &path, const QList<QByteArray> &names, const QString &password)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // libzip keeps the pointer and reads the bytes when the archive is closed, so the buffer must
    // outlive the loop. The final 0 passed to zip_source_buffer tells libzip not to free it.
    // sizeof counts the closing zero, so each entry is 15 bytes long.
    static const char payload[] = "not a database";
    for (const QByteArray &name : names) {
        zip_source_t *src = zip_source_buffer(za, payload, sizeof payload, 0);
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        QVERIFY2(idx >= 0, zip_strerror(za));
        QCOMPARE(zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256,
                                         password.toUtf8().constData()),
                 0);
    }
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

// One entry holding `payload`, encrypted with `password` (stored in clear when it is empty).
void buildArchiveOf(const QString &path, const QByteArray &name, const QByteArray &payload,
                    const QString &password)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // The source points into the caller's bytes without copying them. They are read in zip_close,
    // so payload must stay unchanged until then.
    zip_source_t *src =
        zip_source_buffer(za, payload.constData(), static_cast<zip_uint64_t>(payload.size()), 0);
    const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
    QVERIFY2(idx >= 0, zip_strerror(za));
    if (!password.isEmpty())
        QCOMPARE(zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256,
                                         password.toUtf8().constData()),
                 0);
    QVERIFY2(zip_close(za) == 0, zip_strerror(za));
}

// The uncompressed size an archive declares for its one entry, rewritten in both headers.
void declareSize(const QString &path, quint32 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Writes the size over four bytes, lowest byte first, as zip headers store numbers. For 4096
    // (0x1000) the bytes are 00 10 00 00.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    // Finds the first local file header and the first central directory header by their
    // signatures. With a single entry these are the two places that declare its size.
    const qsizetype local = bytes.indexOf(QByteArray::fromHex("504b0304"));
    const qsizetype central = bytes.indexOf(QByteArray::fromHex("504b0102"));
    QVERIFY(local >= 0 && central > local);
    // In the zip format the uncompressed size sits 22 bytes into the local header and 24 bytes
    // into the central one. Both are changed so that the two headers still agree.
    put(local + 22);
    put(central + 24);
    // The length has not changed, so writing from the start replaces the whole content and leaves
    // no old tail.
    f.seek(0);
    QCOMPARE(f.write(bytes), bytes.size());
}

// Both files are databases holding the same objects and rows of the template's tables.
void sameDatabase(const QString &restored, const QString &saved)
{
    // Sizes can be compared directly, but bytes cannot, since opening a database alters some of
    // its pages. The rest of the comparison therefore goes through SQL.
    QCOMPARE(QFileInfo(restored).size(), QFileInfo(saved).size());
    // Filled with two values per file: [0] and [1] are the table list and row count of the
    // restored file, [2] and [3] those of the saved one.
    QStringList seen;
    for (const QString &path : {restored, saved}) {
        // The connection is named after the file's parent folder, so ".../restored/QVK_TEST.QVB"
        // gives "same-restored".
        const QString name =
            QStringLiteral("same-") + QFileInfo(path).absolutePath().section(QLatin1Char('/'), -1);
        {
            // The connection and its query live in this inner block because removeDatabase() must
            // run after the last object using the connection is gone.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(path);
            db.setUserName(QStringLiteral("SYSDBA"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            // The inner ORDER BY feeds the names to LIST in the same order for both files;
            // otherwise equal sets of tables could give different strings. TRIM drops the padding
            // of the fixed-width name column.
            QVERIFY(q.exec(QStringLiteral(
                        "SELECT LIST(TRIM(RDB$RELATION_NAME)) FROM (SELECT RDB$RELATION_NAME FROM "
                        "RDB$RELATIONS ORDER BY 1)")) &&
                    q.next());
            seen << q.value(0).toString();
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM COMMERCIAUX")) && q.next());
            seen << q.value(0).toString();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QCOMPARE(seen[0], seen[2]);
    QCOMPARE(seen[1], seen[3]);
}

// Returns the first column of the first row as a number, and -1 with a warning when the query
// fails or yields no row. Callers expect zero or more, so a failed query cannot pass for a result.
// An SQL NULL comes back as 0.
int scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toInt();
}

// Derives the text from the id alone, so a reader can check that a row is whole without any other
// record of what was written. Id 7 gives "row 7 " eight times, 48 characters; a ten-digit id gives
// 120, still within the VARCHAR(200) column.
QString padFor(int id)
{
    return QStringLiteral("row %1 ").arg(id).repeated(8);
}

} // namespace

// Qt Test calls the private slots in the order declared: initTestCase() once, then init() before
// each test and before each row of a test that has a matching _data slot.
class TestCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dateTimeFileStamp_data();
    void dateTimeFileStamp();
    void saveAndRestoreRoundTrip();
    void passwordIsASettingWithTheOldDefault();
    void saveFileEdges();
    void templateCopyMadeAgainOnlyWhenChanged();
    void archiveNameIsTheLastEntry();
    void hostileArchiveRefused_data();
    void hostileArchiveRefused();
    void wrongPasswordRefusedInFrench();
    void copyWhileAnotherConnectionWrites();
    void loadFromArchiveRestoresTheFolderAndSignsIn();
    void restoreRefusesWhatIsNotAFolder_data();
    void restoreRefusesWhatIsNotAFolder();
    void restoreStopsAtAnEntryLongerThanDeclared();
    void restoreRefusedWhileAnotherWorkstationIsConnected_data();
    void restoreRefusedWhileAnotherWorkstationIsConnected();
    void copiesAreForTheUserAlone();
    void leftoversOfAKilledCopyRemoved();

private:
    // Holds the settings file for the whole run; the folder is deleted along with the test object.
    QTemporaryDir m_settings;
};

// Points the settings at a temporary file before any test reads or writes one, so the settings of
// whoever runs the tests stay out of it.
void TestCopies::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Registry::setFileName(m_settings.filePath(QStringLiteral("registry.ini")));
    InitFileKinds();
}

// Deleting the settings file brings the defaults back. Without it the password written by
// passwordIsASettingWithTheOldDefault() would carry over to later tests, which open their archives
// with the built-in one.
void TestCopies::init()
{
    QFile::remove(Registry::fileName());
    DbServer.clear();
    DbFolder.clear();
    DbName.clear();
}

void TestCopies::dateTimeFileStamp_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("stamp");
    // The stamp has a dash and a space between date and time, and dots where a clock has colons.
    // Every part is padded with zeros, the year to four digits, so 999 becomes 0999 in the last
    // row.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) << "2024-03-05- 14.07.09";
    QTest::newRow("morning, every field padded")
        << QDateTime(QDate(2025, 2, 1), QTime(9, 5, 3)) << "2025-02-01- 09.05.03";
    QTest::newRow("midnight at year end")
        << QDateTime(QDate(2000, 12, 31), QTime(0, 0, 0)) << "2000-12-31- 00.00.00";
    QTest::newRow("short year") << QDateTime(QDate(999, 1, 1), QTime(23, 59, 59)) << "0999-01-01- 23.59.59";
}

void TestCopies::dateTimeFileStamp()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, stamp);
    QCOMPARE(DateTimeFileStamp(when), stamp);
}

void TestCopies::saveAndRestoreRoundTrip()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    TDM dm;
    QTemporaryDir out;
    // The archive's own name differs from that of the database inside. The file must come back as
    // QVK_TEST.QVB, which shows that the restored name is taken from the entry.
    const QString copy = out.filePath(QStringLiteral("QVK_TEST 2025-02-01- 09.05.03.QVK"));
    QVERIFY2(dm.SaveFile(f.databasePath(), copy), qPrintable(dm.LastCopyError));

    // One entry, the bare name, readable with the built-in password as every copy made so far.
    const QList<Zip::Entry> entries = Zip::list(copy, kDefaultPassword);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("QVK_TEST.QVB"));
    QCOMPARE(dm.ArchiveName(copy), QStringLiteral("QVK_TEST.QVB"));

    QDir(out.path()).mkdir(QStringLiteral("restored"));
    dm.RestoreFile(copy, out.filePath(QStringLiteral("restored")));
    // The restore opens the file once to check it, which stamps its header and transaction
    // pages: the database is the one saved, not the same bytes.
    sameDatabase(out.filePath(QStringLiteral("restored/QVK_TEST.QVB")), f.databasePath());
}

void TestCopies::passwordIsASettingWithTheOldDefault()
{
    // Must come before the write below: init() has just removed the settings file, so this reads
    // the default.
    QCOMPARE(ArchivePasswordSetting(), kDefaultPassword);
    Registry::writeValue(QStringLiteral("Software/ZQ/QVK/Archive"), QStringLiteral("Password"),
                         QStringLiteral("Autre mot de passe"));
    QCOMPARE(ArchivePasswordSetting(), QStringLiteral("Autre mot de passe"));

    QTemporaryDir dir;
    QFile src(dir.filePath(QStringLiteral("P.QVB")));
    QVERIFY(src.open(QIODevice::WriteOnly));
    // These bytes are no database, yet SaveFile() accepts them: saving packs whatever file it is
    // given.
    src.write(QByteArray(100000, 'p'));
    src.close();
    TDM dm;
    QVERIFY(dm.SaveFile(src.fileName(), dir.filePath(QStringLiteral("p.QVK"))));
    QCOMPARE(Zip::list(dir.filePath(QStringLiteral("p.QVK")), QStringLiteral("Autre mot de passe")).size(),
             1);
    // The former password must fail as soon as another is set. This also shows that Zip::list()
    // checks the password and does not merely read the entry names.
    QVERIFY_THROWS_EXCEPTION(Exception, Zip::list(dir.filePath(QStringLiteral("p.QVK")), kDefaultPassword));
}

// Covers how SaveFile() reports its outcome: true on success, false with LastCopyError when the
// source is not there, and an Exception when the archive cannot be created in the destination.
void TestCopies::saveFileEdges()
{
    QTemporaryDir dir;
    TDM dm;
    for (const char *name : {"A.QVB", "B.QVB", "C.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    // A mask stores every file matching it, each under its bare name.
    QVERIFY(dm.SaveFile(dir.filePath(QStringLiteral("*.QVB")), dir.filePath(QStringLiteral("m.QVK"))));
    // A.QVB and B.QVB match the mask, C.txt does not, hence two entries.
    QCOMPARE(Zip::list(dir.filePath(QStringLiteral("m.QVK")), kDefaultPassword).size(), 2);

    // A file that disappeared: false, with the reason.
    QVERIFY(!dm.SaveFile(dir.filePath(QStringLiteral("gone.QVB")), dir.filePath(QStringLiteral("g.QVK"))));
    QVERIFY(dm.LastCopyError.contains(QStringLiteral("introuvable")));
    // A failed save must not leave an archive that could later be mistaken for a good copy.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("g.QVK"))));

    // A destination folder that does not exist: raises.
    QVERIFY_THROWS_EXCEPTION(Exception, dm.SaveFile(dir.filePath(QStringLiteral("A.QVB")),
                                                    dir.filePath(QStringLiteral("nowhere/a.QVK"))));
}

void TestCopies::templateCopyMadeAgainOnlyWhenChanged()
{
    QTemporaryDir dir;
    TDM dm;
    const QString templ = dir.filePath(QStringLiteral("QVK.QVB")),
                  ip = dir.filePath(QStringLiteral("QVK.IP"));
    // The modification time is set by hand, so each step below decides whether the time, the size
    // or both differ from the template last copied.
    const auto writeTemplate = [&](const QByteArray &data, const QDateTime &when) {
        QFile f(templ);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    // Unpacks the copy and returns the database bytes, because two archives of the same content
    // need not be equal byte for byte.
    const auto content = [&] {
        const QString out = dir.filePath(QStringLiteral("out.QVB"));
        Zip::extract(ip, ArchivePasswordSetting(), QStringLiteral("QVK.QVB"), out);
        return readFile(out);
    };
    // An hour back keeps the template times, t0 and t0 plus 60 seconds, in the past and apart from
    // the moment the copy is made.
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3600);
    writeTemplate(QByteArray(200000, 'a'), t0);
    QVERIFY2(dm.SaveFileWhenChanged(templ, ip), qPrintable(dm.LastCopyError));
    QCOMPARE(content(), QByteArray(200000, 'a'));

    // Unchanged template: the copy stays as it was, byte for byte.
    const QByteArray made = readFile(ip);
    QVERIFY(dm.SaveFileWhenChanged(templ, ip));
    // Comparing the raw archive detects a needless rewrite: AES entries get a fresh random salt,
    // so a copy made again would differ even with the same content.
    QCOMPARE(readFile(ip), made);

    // Another time, another size, or a damaged copy: made again from the template.
    writeTemplate(QByteArray(200000, 'b'), t0.addSecs(60));
    // Same size of 200000 bytes, later time: the time alone must be enough. The next step keeps
    // the time and changes only the size, to 300000.
    QVERIFY(dm.SaveFileWhenChanged(templ, ip));
    QCOMPARE(content(), QByteArray(200000, 'b'));
    writeTemplate(QByteArray(300000, 'c'), t0.addSecs(60));
    QVERIFY(dm.SaveFileWhenChanged(templ, ip));
    QCOMPARE(content(), QByteArray(300000, 'c'));
    {
        // Cuts the archive to 100 bytes, then gives it the template's time, so the time alone does
        // not reveal the damage. The order matters, since resizing would itself change the
        // modification time.
        QFile f(ip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.resize(100);
        f.setFileTime(t0.addSecs(60), QFileDevice::FileModificationTime);
    }
    QVERIFY(dm.SaveFileWhenChanged(templ, ip));
    QCOMPARE(content(), QByteArray(300000, 'c'));
}

void TestCopies::archiveNameIsTheLastEntry()
{
    QTemporaryDir dir;
    TDM dm;
    const QString path = dir.filePath(QStringLiteral("several.QVK"));
    buildArchive(path, {"FIRST.QVB", "LAST.QVB"}, kDefaultPassword);
    // Entries are listed in the order they were added, so the second name is the one returned.
    QCOMPARE(dm.ArchiveName(path), QStringLiteral("LAST.QVB"));

    // An empty archive has no name (libzip writes none, so build the bare end record).
    const QString empty = dir.filePath(QStringLiteral("empty.QVK"));
    QFile e(empty);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.write(QByteArray::fromHex("504b0506000000000000000000000000000000000000"));
    e.close();
    QCOMPARE(dm.ArchiveName(empty), QString());
    // ArchiveName() answers an empty archive with an empty string, whereas RestoreFile() treats it
    // as an error.
    QVERIFY_THROWS_EXCEPTION(Exception, dm.RestoreFile(empty, dir.path()));
}

// Each row breaks one rule and, where it can, keeps the others. "../x.QVB" has an accepted
// extension, so only its path can be refused; A.QVB with B.QVB has acceptable names, so only their
// number can be.
void TestCopies::hostileArchiveRefused_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QString>("message");
    QTest::newRow("parent folder") << QList<QByteArray>{"../x.QVB"} << "non autorisé";
    QTest::newRow("absolute path") << QList<QByteArray>{"/tmp/vorna-hostile/x.QVB"} << "non autorisé";
    QTest::newRow("two entries") << QList<QByteArray>{"A.QVB", "B.QVB"} << "plusieurs fichiers";
    QTest::newRow("database and a script")
        << QList<QByteArray>{"A.QVB", "autostart.sh"} << "plusieurs fichiers";
    QTest::newRow("not a database") << QList<QByteArray>{"x.txt"} << "type d'archive";
}

// Runs each bad archive through RestoreFile() and checks both the reason given and that no file
// appeared or vanished.
void TestCopies::hostileArchiveRefused()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("folder"));
    const QString path = dir.filePath(QStringLiteral("hostile.QVK"));
    buildArchive(path, names, kDefaultPassword);
    // Taken over the whole temporary folder, not just the target inside it, since "../x.QVB" would
    // land one level up. The archive already exists by now and so is part of the list.
    const QStringList before = filesUnder(dir.path());
    TDM dm;
    try {
        dm.RestoreFile(path, dir.filePath(QStringLiteral("folder")));
        QFAIL("a hostile archive was restored");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(message), qPrintable(e.Message));
    }
    QCOMPARE(filesUnder(dir.path()), before);
    // The absolute path lies outside the temporary folder, so the comparison above would not
    // notice it.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/vorna-hostile/x.QVB")));
}

void TestCopies::wrongPasswordRefusedInFrench()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.QVK"));
    buildArchive(path, {"OTHER.QVB"}, QStringLiteral("not ours"));
    TDM dm;
    // The first pass reads only the name, the second restores. Both must give the same message,
    // and it must not contain the built-in password.
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0)
                dm.ArchiveName(path);
            else
                dm.RestoreFile(path, dir.path());
            QFAIL("a wrong password was accepted");
        } catch (const Exception &e) {
            QVERIFY2(e.Message.contains(QStringLiteral("mot de passe de l'archive")), qPrintable(e.Message));
            QVERIFY(!e.Message.contains(kDefaultPassword));
        }
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("OTHER.QVB"))));
}

// Copies a database while a second connection keeps inserting, then checks both sides: the live
// database has lost nothing, and the copy is a consistent state no older than the moment the copy
// began.
void TestCopies::copyWhileAnotherConnectionWrites()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QVERIFY(
        f.exec(QStringLiteral("CREATE TABLE COPY_T (ID INTEGER NOT NULL PRIMARY KEY, PAD VARCHAR(200))")));
    // Enregistre() is given only the destination, so the database to copy comes from these two
    // globals.
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");

    // Another workstation keeps posting rows, one committed transaction each.
    std::atomic<bool> stop{false};
    // The last id whose insert has completed. Ids start at 1 and rise by one, so it is also the
    // number of rows committed.
    std::atomic<int> committed{0};
    std::atomic<bool> writerFailed{false};
    const QString dbPath = f.databasePath();
    // The thread opens its own connection because a QSqlDatabase may only be used in the thread
    // that created it.
    std::thread writer([&] {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("copy-writer"));
            db.setDatabaseName(dbPath);
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
            if (!db.open()) {
                writerFailed = true;
                return;
            }
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO COPY_T (ID, PAD) VALUES (?, ?)"));
            for (int id = 1; !stop; ++id) {
                q.bindValue(0, id);
                q.bindValue(1, padFor(id));
                if (!q.exec()) {
                    writerFailed = true;
                    break;
                }
                // Stored only after exec() has returned. Qt commits each statement by itself when
                // no transaction is open, so the counter never runs ahead of the rows in the
                // database.
                committed = id;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy-writer"));
    });
    // Lets the writer reach 300 rows so that the copy meets a table in full use, and gives up
    // waiting at once if the writer fails.
    QTRY_VERIFY_WITH_TIMEOUT(committed >= 300 || writerFailed, 30000);

    // Read before the copy starts: the copy must contain at least these rows. It may hold more,
    // because the writer does not pause.
    const int before = committed;
    TDM dm;
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("live.QVK"));
    const bool saved = dm.Enregistre(copy);
    const int during = committed;
    QTest::qWait(100); // the writer goes on after the copy
    stop = true;
    // Joining comes before the checks, because a failing QVERIFY leaves the function and
    // destroying a thread that is still joinable ends the program. It also makes the value of
    // committed final for the count below.
    writer.join();
    QVERIFY(!writerFailed);
    QVERIFY2(saved, qPrintable(dm.LastCopyError));
    QVERIFY(during >= before);

    // The live database is unfrozen, its side file merged and gone, the rows written
    // meanwhile kept.
    QSqlDatabase live = f.open();
    // State 0 is the engine's normal mode. While a Firebird database is frozen for backup, its
    // changes go to a side file ending in .delta, which is merged back when the freeze ends.
    QCOMPARE(scalar(live, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), 0);
    QCOMPARE(scalar(live, QStringLiteral("SELECT COUNT(*) FROM COPY_T")), int(committed));
    QVERIFY(!QFile::exists(dbPath + QStringLiteral(".delta")));

    // The copy opens as an ordinary database holding every row committed before it began,
    // each one whole.
    QDir(out.path()).mkdir(QStringLiteral("restored"));
    dm.RestoreFile(copy, out.filePath(QStringLiteral("restored")));
    const QString restored = out.filePath(QStringLiteral("restored/QVK_TEST.QVB"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("restored"));
        db.setDatabaseName(restored);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // The copy must be in normal mode too; a file still marked as frozen would not behave as
        // an ordinary database.
        QCOMPARE(scalar(db, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), 0);
        const int rows = scalar(db, QStringLiteral("SELECT COUNT(*) FROM COPY_T"));
        QVERIFY2(rows >= before,
                 qPrintable(QStringLiteral("%1 rows, %2 committed before").arg(rows).arg(before)));
        // Ids are unique and start at 1, so the highest equals the count only if none is missing.
        // With row 250 lost out of 400, the count would be 399 and the maximum still 400.
        QCOMPARE(scalar(db, QStringLiteral("SELECT MAX(ID) FROM COPY_T")), rows); // no gap
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT ID, PAD FROM COPY_T")));
        while (q.next())
            QCOMPARE(q.value(1).toString(), padFor(q.value(0).toInt()));
        // Ends the SELECT before the same query object is used for the insert. The id -1 cannot
        // collide with the writer's, which are all positive.
        q.finish();
        // The copy takes writes of its own.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO COPY_T (ID, PAD) VALUES (-1, 'x')")));
        // Closed before gfix runs, since a full validation needs the database to itself.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored"));

    // The engine's own validation finds nothing wrong in the copy.
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    // gfix is optional: where it is not installed, this last check is left out and the test can
    // still pass.
    if (!gfix.isEmpty()) {
        QProcess p;
        p.start(gfix, {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                       QStringLiteral("SYSDBA"), restored});
        QVERIFY(p.waitForFinished(60000));
        // Both output streams are joined, so that a complaint on either fails the test even when
        // the exit code is 0.
        const QByteArray report = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY2(p.exitCode() == 0 && report.trimmed().isEmpty(), report.constData());
    }
}

void TestCopies::loadFromArchiveRestoresTheFolderAndSignsIn()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    TDM dm;
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("c.QVK"));
    QVERIFY(dm.SaveFile(f.databasePath(), copy));

    int signIns = 0;
    // Counts the calls of the hook, which must run once after a successful restore and not at all
    // after a refused one.
    dm.SignInAfterRestore = [&] { ++signIns; };
    DbFolder = out.path() + QLatin1Char('/');
    // The archive holds QVK_TEST.QVB, so with this name it belongs to another database. The call
    // must fail without creating OTHER.QVB.
    DbName = QStringLiteral("OTHER");
    QVERIFY_THROWS_EXCEPTION(Exception, dm.LoadFromArchive(copy)); // not the folder's database
    QCOMPARE(signIns, 0);
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("OTHER.QVB"))));

    // An older database of the same name is replaced.
    QFile old(out.filePath(QStringLiteral("QVK_TEST.QVB")));
    // The old file holds plain text, so sameDatabase() can succeed only if it was really replaced.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older copy");
    old.close();
    DbName = QStringLiteral("QVK_TEST");
    dm.LoadFromArchive(copy);
    QCOMPARE(signIns, 1);
    sameDatabase(out.filePath(QStringLiteral("QVK_TEST.QVB")), f.databasePath());
}

// Each row gives either a payload to store as it is or a positive companyVersion. In the second
// case the payload stays empty here, and the test fills it with a real database.
void TestCopies::restoreRefusesWhatIsNotAFolder_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("companyVersion"); // a real database whose company row has this version
    QTest::addColumn<QString>("message");
    const QString notOurs = QStringLiteral("ne contient pas un dossier de ce programme");
    QTest::newRow("text file") << QByteArray("Bonjour,\r\nceci est une lettre.\r\n") << 0 << notOurs;
    QTest::newRow("empty file") << QByteArray() << 0 << notOurs;
    QTest::newRow("zeros") << QByteArray(16 * 1024 * 1024, '\0') << 0 << notOurs;
    // The first byte alone looks right, which shows that the restore looks further than the start
    // of the file.
    QTest::newRow("header byte then noise")
        << QByteArray(1, char(1)).append(QByteArray(64 * 1024, 'x')) << 0 << notOurs;
    QTest::newRow("folder of a newer program")
        << QByteArray() << 132 << QStringLiteral("version plus récente");
}

// Tries to restore an unsuitable file over a good database of the same name, then checks that the
// good one is untouched in its file list, its bytes and its data.
void TestCopies::restoreRefusesWhatIsNotAFolder()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, companyVersion);
    QFETCH(QString, message);
    TestFolder good;
    QVERIFY2(good.isValid(), qPrintable(good.errorString()));
    // The single row with 7 marks the good database, so the last check can tell it from anything
    // that might have taken its place.
    QVERIFY(good.exec(QStringLiteral("CREATE TABLE KEEP_T (ID INTEGER)")));
    QVERIFY(good.exec(QStringLiteral("INSERT INTO KEEP_T VALUES (7)")));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bad.QVK"));
    if (companyVersion > 0) {
        TestFolder newer;
        QVERIFY(newer.exec(
            QStringLiteral("INSERT INTO ENTREPRISE (CODE, DBVERSION) VALUES (0, %1)").arg(companyVersion)));
        // Connections are closed before the file is read as bytes, so that what they wrote is on
        // disk.
        newer.closeConnections();
        payload = readFile(newer.databasePath());
    }
    good.closeConnections();
    buildArchiveOf(copy, "QVK_TEST.QVB", payload, kDefaultPassword);

    const QStringList filesBefore = filesUnder(good.folder());
    // Also read with the connections closed, so nothing else changes the file between this and the
    // comparison after the refusal.
    const QByteArray before = readFile(good.databasePath());
    TDM dm;
    try {
        dm.RestoreFile(copy, good.folder(), QStringLiteral("QVK_TEST.QVB"));
        QFAIL("the copy replaced a good folder");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(message), qPrintable(e.Message));
    }
    QCOMPARE(filesUnder(good.folder()), filesBefore);
    QVERIFY(readFile(good.databasePath()) == before);
    // Opened only after the byte comparison, because opening a database alters its header page.
    QSqlDatabase db = good.open();
    QCOMPARE(scalar(db, QStringLiteral("SELECT ID FROM KEEP_T")), 7);
}

void TestCopies::restoreStopsAtAnEntryLongerThanDeclared()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString copy = dir.filePath(QStringLiteral("long.QVK"));
    // 32 MiB of real content will be declared as 4096 bytes, 8192 times less. Zeros compress to
    // very little, so the archive itself stays small.
    QByteArray payload(32 * 1024 * 1024, '\0');
    payload[0] = 1; // passes for a header page
    buildArchiveOf(copy, "QVK_TEST.QVB", payload, QString());
    declareSize(copy, 4096);
    TDM dm;
    try {
        dm.RestoreFile(copy, dir.filePath(QStringLiteral("folder")));
        QFAIL("an entry longer than declared was restored");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.contains(QStringLiteral("plus long")), qPrintable(e.Message));
    }
    // Whatever was unpacked before the stop must be gone as well; filesUnder() would list even a
    // hidden work file.
    QVERIFY(filesUnder(dir.filePath(QStringLiteral("folder"))).isEmpty());
}

void TestCopies::restoreRefusedWhileAnotherWorkstationIsConnected_data()
{
    QTest::addColumn<bool>("throughServer");
    QTest::newRow("folder opened through the server") << true;
    QTest::newRow("folder opened on this computer") << false;
}

// A database held open by another connection must not be swapped out under it. The test checks the
// refusal, then that the other connection still works on the same file, and finally that the
// restore succeeds once it has left.
void TestCopies::restoreRefusedWhileAnotherWorkstationIsConnected()
{
    QFETCH(bool, throughServer);
    // Needs a running database server; without one the test is skipped with the reason and not
    // failed.
    const QString why = serverUnavailableReason();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    QVERIFY(f.exec(QStringLiteral("CREATE TABLE POSTS_T (ID INTEGER)")));
    f.closeConnections();
    TDM dm;
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("c.QVK"));
    // Saved while POSTS_T is still empty. The count of 0 at the end therefore proves that the
    // restored copy replaced the two rows posted meanwhile.
    QVERIFY(dm.SaveFile(f.databasePath(), copy));

    // Another workstation, through the server, keeps the folder open and posts.
    const QString other = QStringLiteral("other-workstation");
    {
        // Qt keeps the named connection open after this block ends, until removeDatabase(), so the
        // other workstation stays connected during the restore attempt.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), other);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(serverPort());
        db.setDatabaseName(f.databasePath());
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("quillbrix"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO POSTS_T VALUES (1)")));
    }
    DbServer = throughServer ? serverHost() : QString();
    // The inode number tells whether the path still leads to the same file. Bytes would not do,
    // since the server may write to the file at any time, and a replacement put under the same
    // name would have another inode.
    const auto fileIdentity = [&f] {
        struct stat st {
        };
        return ::stat(QFile::encodeName(f.databasePath()).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
    };
    const qint64 before = fileIdentity();
    try {
        dm.RestoreFile(copy, f.folder(), QStringLiteral("QVK_TEST.QVB"));
        QFAIL("a folder in use was replaced");
    } catch (const Exception &e) {
        QVERIFY2(e.Message.startsWith(QStringLiteral("D'autres postes utilisent ce dossier")),
                 qPrintable(e.Message));
    }
    QCOMPARE(fileIdentity(), before); // the very file the server has open, not a replacement
    {
        // The other workstation's posts still land in the folder everyone uses.
        QSqlDatabase db = QSqlDatabase::database(other, false);
        // Reuses the connection opened earlier; the false above means it is not reopened if it was
        // closed. The insert thus also shows that the refused restore did not break the
        // connection.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO POSTS_T VALUES (2)")));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM POSTS_T")), 2);
        db.close();
    }
    QSqlDatabase::removeDatabase(other);

    // Once it has left, the restore goes through.
    dm.RestoreFile(copy, f.folder(), QStringLiteral("QVK_TEST.QVB"));
    QSqlDatabase db = f.open();
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM POSTS_T")), 0);
}

void TestCopies::copiesAreForTheUserAlone()
{
    TestFolder f;
    QVERIFY2(f.isValid(), qPrintable(f.errorString()));
    DbFolder = f.folder();
    DbName = QStringLiteral("QVK_TEST");
    TDM dm;
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("own.QVK"));
    QVERIFY2(dm.Enregistre(copy), qPrintable(dm.LastCopyError));
    // The User flags repeat the rights of whoever runs the test, so they are masked out. What
    // remains must be exactly read and write for the owner, and any right for the group or others
    // fails the comparison.
    QCOMPARE(QFileInfo(copy).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // Nothing of the work is left beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("own.QVK")});
}

// removeLeftovers() has to tell three things apart: work of a process that has ended, work of one
// still running, and a file that is no work of ours.
void TestCopies::leftoversOfAKilledCopyRemoved()
{
    QTemporaryDir dir;
    // A copy killed halfway (a process that is gone), one under way in this process, and a
    // file of the user's that merely looks alike.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForFinished());
    // QProcess may report 0 once the process has finished, in which case a fixed high number
    // stands in for it.
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    // A work folder is hidden and named after the archive, the id of the process making it and a
    // hexadecimal suffix, such as ".Shop.QVK.1234.0badc0de.tmp".
    const QString dead = dir.filePath(QStringLiteral(".Shop.QVK.%1.0badc0de.tmp").arg(deadPid));
    QVERIFY(QDir().mkdir(dead));
    QFile big(dead + QStringLiteral("/Shop.QVK"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1024 * 1024, 'z'));
    big.close();
    // Same pattern, but with the id of this very process, which is alive, so the folder must stay.
    const QString live =
        dir.filePath(QStringLiteral(".Shop.QVK.%1.0badc0df.tmp").arg(QCoreApplication::applicationPid()));
    QVERIFY(QDir().mkdir(live));
    const QString users = dir.filePath(QStringLiteral("notes.tmp"));
    QFile u(users);
    QVERIFY(u.open(QIODevice::WriteOnly));
    u.close();

    // The result counts work folders, not files: the dead folder and the archive inside it make 1.
    QCOMPARE(Zip::removeLeftovers(dir.path()), 1);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(live));
    QVERIFY(QFileInfo::exists(users));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCopies)
#include "tst_copies.moc"
