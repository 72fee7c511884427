#include "platform/archive/ZipArchive.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <libdeflate.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>
#include <deque>
#include <limits>
#include <exception>
#include <memory>

namespace Zip
{

namespace
{

// Raw chunks compressed independently on every core, by libdeflate at level 9: smaller than
// zlib's or zip's level 9, in less time. Each piece is a whole deflate stream of its own;
// all but the last are then joined into one stream (see `joinable`).
constexpr qint64 kChunk = 1 << 20;
constexpr int kLevel = 9;

QString shortName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString quotedEntry(const QString &name)
{
    QString shown = name;
    if (shown.size() > 80)
        shown = shown.left(80) + QStringLiteral("...");
    return QStringLiteral("\"") + shown + QStringLiteral("\"");
}

// The French text for a libzip failure on `path`.
QString describe(int code, const QString &path)
{
    switch (code) {
    case ZIP_ER_NOENT:
        return QStringLiteral("L'archive %1 est introuvable.").arg(shortName(path));
    case ZIP_ER_OPEN:
        return QStringLiteral("Impossible d'ouvrir l'archive %1.").arg(shortName(path));
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Le fichier %1 n'est pas une archive valide ou il est endommagé.")
            .arg(shortName(path));
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Le mot de passe de l'archive %1 est incorrect.").arg(shortName(path));
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("L'archive %1 est endommagée : son contenu ne peut pas être relu.")
            .arg(shortName(path));
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("L'archive %1 utilise une méthode de compression ou de chiffrement non prise "
                              "en charge.")
            .arg(shortName(path));
    case ZIP_ER_MEMORY:
        return QStringLiteral("Mémoire insuffisante pour traiter l'archive %1.").arg(shortName(path));
    default:
        return QStringLiteral("Impossible d'écrire l'archive %1.").arg(shortName(path));
    }
}

[[noreturn]] void fail(const zip_error_t *error, const QString &path)
{
    throw Exception(describe(zip_error_code_zip(error), path));
}

struct Chunk {
    QByteArray deflated;
    quint32 crc = 0;
    qint64 rawLength = 0;
};

// Where a piece's last block begins and where its data ends, in bits from its start.
struct Layout {
    qint64 lastBlock = -1;
    qint64 end = -1;
};

// Inflates a piece block by block with zlib, which tells where each block begins: the
// piece's layout. With `check`, the piece must also give back exactly the raw data it was
// made from, byte for byte, and be read to its very end. Each piece is checked as soon
// as it is made, on the core that made it: the archive as a whole then needs no second full
// read, only a check of its directory and sizes.
bool inflateBack(const QByteArray &deflated, const QByteArray &raw, bool check, Layout &layout)
{
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK)
        return false;
    // One byte more than the piece should give, so that a piece inflating too long shows.
    thread_local QByteArray out;
    const qsizetype want = raw.size() + 1;
    if (out.size() < want)
        out.resize(want);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.constData()));
    zs.avail_in = static_cast<uInt>(deflated.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(want);
    qint64 current = 0; // where the block being inflated began
    int rc = Z_OK;
    for (;;) {
        rc = inflate(&zs, Z_BLOCK);
        if (rc != Z_OK)
            break;
        if (zs.data_type & 128) { // just past a block's end: the unused bits of the last byte read
            if ((zs.data_type & 63) > 7) {
                rc = Z_DATA_ERROR; // not a position within one byte: refused rather than guessed
                break;
            }
            const qint64 at = static_cast<qint64>(zs.total_in) * 8 - (zs.data_type & 7);
            if (zs.data_type & 64)
                layout.end = at; // that was the last block
            else
                current = at;
        } else {
            rc = Z_BUF_ERROR; // out of input or of room before the stream's end
            break;
        }
    }
    layout.lastBlock = current;
    const qsizetype length = want - static_cast<qsizetype>(zs.avail_out);
    const bool whole =
        rc == Z_STREAM_END && zs.avail_in == 0 && layout.end >= 0 && (layout.end + 7) / 8 == deflated.size();
    inflateEnd(&zs);
    return whole && (!check || (length == raw.size() && std::memcmp(out.constData(), raw.constData(),
                                                                    static_cast<size_t>(raw.size())) == 0));
}

// Makes a piece other than the last one the head of a longer stream: its last block loses
// the mark that ends the stream, and an empty stored block follows it, which brings the
// stream to a whole byte where the next piece begins (what a deflate flush writes).
void joinable(QByteArray &piece, const Layout &layout)
{
    auto *d = reinterpret_cast<unsigned char *>(piece.data());
    d[layout.lastBlock / 8] &= static_cast<unsigned char>(~(1u << (layout.lastBlock % 8)));
    const int used = static_cast<int>(layout.end % 8); // bits of the last byte in use
    if (used != 0)
        d[piece.size() - 1] &= static_cast<unsigned char>((1u << used) - 1);
    // The stored block's three header bits, all zero, fit in what is left of the last byte,
    // or take a byte of their own.
    if (used == 0 || used > 5)
        piece.append('\0');
    piece.append("\x00\x00\xff\xff", 4);
}

Chunk compressChunk(const QByteArray &raw, bool last, bool check)
{
    Chunk c;
    c.rawLength = raw.size();
    c.crc = static_cast<quint32>(libdeflate_crc32(0, raw.constData(), static_cast<size_t>(raw.size())));
    thread_local std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor *)> compressor(
        libdeflate_alloc_compressor(kLevel), libdeflate_free_compressor);
    if (!compressor)
        return c; // an empty result is taken for a failure by the reader
    const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), static_cast<size_t>(raw.size()));
    c.deflated.resize(static_cast<qsizetype>(bound) + 8);
    const size_t produced = libdeflate_deflate_compress(
        compressor.get(), raw.constData(), static_cast<size_t>(raw.size()), c.deflated.data(), bound);
    c.deflated.resize(static_cast<qsizetype>(produced));
    if (produced == 0)
        return c;
    if (Zip::Testing::damagePiece)
        Zip::Testing::damagePiece(c.deflated);
    Layout layout;
    if (!inflateBack(c.deflated, raw, check, layout)) {
        c.deflated.clear();
        return c;
    }
    if (!last)
        joinable(c.deflated, layout);
    return c;
}

// WinZip's AES-256 form of an entry: a random salt, a two-byte password check, the deflated
// data in AES counter mode (a little-endian counter from 1) and the first ten bytes of an
// HMAC-SHA1 of the encrypted data. Written here rather than by libzip, which encrypts byte
// by byte and took more time than the check of every piece: the key stream is made a few
// thousand blocks at a time.
class WinZipAes
{
public:
    static constexpr int kSaltLength = 16;
    static constexpr int kKeyLength = 32;
    static constexpr int kCodeLength = 10;

    WinZipAes() = default;
    WinZipAes(const WinZipAes &) = delete;
    WinZipAes &operator=(const WinZipAes &) = delete;
    ~WinZipAes()
    {
        EVP_CIPHER_CTX_free(m_cipher);
        EVP_MAC_CTX_free(m_mac);
        OPENSSL_cleanse(m_pad, sizeof m_pad);
    }

    // Draws the salt and derives the keys; false when the system gives no random bytes or
    // the library refuses.
    bool start(const QByteArray &password)
    {
        unsigned char salt[kSaltLength];
        unsigned char keys[2 * kKeyLength + 2];
        if (RAND_bytes(salt, sizeof salt) != 1 ||
            PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()), salt, sizeof salt,
                                   1000, sizeof keys, keys) != 1)
            return false;
        bool ok = (m_cipher = EVP_CIPHER_CTX_new()) != nullptr &&
                  EVP_EncryptInit_ex(m_cipher, EVP_aes_256_ecb(), nullptr, keys, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(m_cipher, 0) == 1;
        EVP_MAC *hmac = ok ? EVP_MAC_fetch(nullptr, "HMAC", nullptr) : nullptr;
        if (hmac) {
            m_mac = EVP_MAC_CTX_new(hmac);
            EVP_MAC_free(hmac);
            char digest[] = "SHA1";
            const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                         OSSL_PARAM_construct_end()};
            ok = m_mac && EVP_MAC_init(m_mac, keys + kKeyLength, kKeyLength, params) == 1;
        } else {
            ok = false;
        }
        m_header = QByteArray(reinterpret_cast<const char *>(salt), sizeof salt) +
                   QByteArray(reinterpret_cast<const char *>(keys + 2 * kKeyLength), 2);
        OPENSSL_cleanse(keys, sizeof keys);
        return ok;
    }

    // What comes before the encrypted data.
    const QByteArray &header() const { return m_header; }

    // Encrypts in place, in the order of the entry.
    bool encrypt(char *data, qint64 length)
    {
        auto *p = reinterpret_cast<unsigned char *>(data);
        const unsigned char *const begin = p;
        qint64 left = length;
        while (left > 0 && m_padUsed < 16) {
            *p++ ^= m_pad[m_padUsed++];
            --left;
        }
        constexpr int kBlocks = 4096;
        thread_local std::vector<unsigned char> counters, stream;
        counters.resize(kBlocks * 16);
        stream.resize(kBlocks * 16 + 16);
        while (left >= 16) {
            const int blocks = static_cast<int>(qMin<qint64>(kBlocks, left / 16));
            for (int b = 0; b < blocks; ++b)
                nextCounter(counters.data() + b * 16);
            int outLength = 0;
            if (EVP_EncryptUpdate(m_cipher, stream.data(), &outLength, counters.data(), blocks * 16) != 1 ||
                outLength != blocks * 16)
                return false;
            for (int i = 0; i < blocks * 16; i += 8) {
                quint64 d, k;
                std::memcpy(&d, p + i, 8);
                std::memcpy(&k, stream.data() + i, 8);
                d ^= k;
                std::memcpy(p + i, &d, 8);
            }
            p += blocks * 16;
            left -= blocks * 16;
        }
        if (left > 0) {
            unsigned char counter[16];
            nextCounter(counter);
            int outLength = 0;
            if (EVP_EncryptUpdate(m_cipher, m_pad, &outLength, counter, 16) != 1 || outLength != 16)
                return false;
            m_padUsed = 0;
            while (left > 0) {
                *p++ ^= m_pad[m_padUsed++];
                --left;
            }
        }
        return EVP_MAC_update(m_mac, begin, static_cast<size_t>(length)) == 1;
    }

    // What comes after the encrypted data; empty when the library refuses.
    QByteArray trailer()
    {
        unsigned char code[EVP_MAX_MD_SIZE];
        size_t length = 0;
        if (EVP_MAC_final(m_mac, code, &length, sizeof code) != 1 || length < kCodeLength)
            return {};
        return QByteArray(reinterpret_cast<const char *>(code), kCodeLength);
    }

private:
    void nextCounter(unsigned char *block)
    {
        for (unsigned char &byte : m_counter)
            if (++byte != 0)
                break;
        std::memcpy(block, m_counter, 16);
    }

    EVP_CIPHER_CTX *m_cipher = nullptr;
    EVP_MAC_CTX *m_mac = nullptr;
    QByteArray m_header;
    unsigned char m_counter[16] = {};
    unsigned char m_pad[16] = {};
    int m_padUsed = 16;
};

// The state of one entry being written: a libzip source that hands over data already
// deflated and, with a password, encrypted; libzip only writes it. The file is read and
// compressed ahead on a thread pool.
struct SourceState {
    Input input;
    QByteArray password; // empty: the entry is stored without encryption
    qint64 size = 0;
    time_t mtime = 0;
    qint64 *doneTotal = nullptr; // bytes of every entry read so far
    qint64 grandTotal = 0;
    const Progress *progress = nullptr;
    QThreadPool *pool = nullptr;

    QFile file;
    qint64 submitted = 0; // raw bytes read and handed to the pool
    std::deque<QFuture<Chunk>> pending;
    QByteArray current;
    qint64 currentPos = 0;
    std::unique_ptr<WinZipAes> aes;
    bool headerSent = false;
    bool trailerSent = false;
    bool finished = false;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 consumed = 0;
    zip_error_t error{};
    std::exception_ptr thrown;
    bool cancelled = false;

    SourceState() { zip_error_init(&error); }
    ~SourceState()
    {
        drain();
        zip_error_fini(&error);
    }

    void drain()
    {
        for (auto &f : pending)
            f.waitForFinished();
        pending.clear();
    }

    bool submitNext()
    {
        if (submitted >= size)
            return true;
        const qint64 len = qMin(kChunk, size - submitted);
        QByteArray raw = file.read(len);
        if (raw.size() != len) {
            zip_error_set(&error, ZIP_ER_READ, 0);
            return false;
        }
        if (input.filter)
            input.filter(raw, submitted);
        const bool last = submitted + len >= size;
        submitted += len;
        // Checked on every machine, one core included: the sizes, CRCs and directory read at
        // the end are those the writing computed from the sources, so they cannot tell a
        // damaged piece; only inflating it again does.
        const bool check = true;
        pending.push_back(
            QtConcurrent::run(pool, [raw, last, check] { return compressChunk(raw, last, check); }));
        return true;
    }

    bool fill()
    {
        const int window = qMax(2, pool->maxThreadCount() * 2);
        while (submitted < size && static_cast<int>(pending.size()) < window)
            if (!submitNext())
                return false;
        return true;
    }

    zip_int64_t read(char *out, zip_uint64_t len)
    {
        zip_uint64_t written = 0;
        while (written < len) {
            if (currentPos >= current.size()) {
                if (!fill())
                    return -1;
                if (pending.empty()) {
                    if (aes && !trailerSent) {
                        current = aes->trailer();
                        currentPos = 0;
                        trailerSent = true;
                        if (current.isEmpty()) {
                            zip_error_set(&error, ZIP_ER_INTERNAL, 0);
                            return -1;
                        }
                        compressedSize += current.size();
                        continue;
                    }
                    finished = true;
                    break;
                }
                Chunk c = pending.front().takeResult();
                pending.pop_front();
                if (c.deflated.isEmpty()) {
                    zip_error_set(&error, ZIP_ER_ZLIB, 0);
                    return -1;
                }
                crc = static_cast<quint32>(crc32_combine(crc, c.crc, static_cast<z_off_t>(c.rawLength)));
                if (aes && !aes->encrypt(c.deflated.data(), c.deflated.size())) {
                    zip_error_set(&error, ZIP_ER_INTERNAL, 0);
                    return -1;
                }
                current = std::move(c.deflated);
                if (aes && !headerSent) {
                    current.prepend(aes->header());
                    headerSent = true;
                }
                compressedSize += current.size();
                currentPos = 0;
                consumed += c.rawLength;
                *doneTotal += c.rawLength;
                if (*progress) {
                    bool goOn = true;
                    try {
                        goOn = (*progress)(*doneTotal, grandTotal);
                    } catch (...) {
                        thrown = std::current_exception();
                        goOn = false;
                    }
                    if (!goOn) {
                        cancelled = true;
                        zip_error_set(&error, ZIP_ER_CANCELLED, 0);
                        return -1;
                    }
                }
                if (!fill())
                    return -1;
            }
            const qint64 n = qMin<qint64>(current.size() - currentPos, static_cast<qint64>(len - written));
            memcpy(out + written, current.constData() + currentPos, static_cast<size_t>(n));
            currentPos += n;
            written += static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(written);
    }

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *s = static_cast<SourceState *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->file.setFileName(s->input.filePath);
            if (!s->file.open(QIODevice::ReadOnly)) {
                zip_error_set(&s->error, ZIP_ER_OPEN, 0);
                return -1;
            }
            s->drain();
            s->submitted = 0;
            s->current.clear();
            s->currentPos = 0;
            s->finished = false;
            s->crc = static_cast<quint32>(crc32(0L, nullptr, 0));
            s->compressedSize = 0;
            s->consumed = 0;
            s->aes.reset();
            s->headerSent = s->trailerSent = false;
            if (!s->password.isEmpty()) {
                s->aes = std::make_unique<WinZipAes>();
                if (!s->aes->start(s->password)) {
                    zip_error_set(&s->error, ZIP_ER_INTERNAL, 0);
                    return -1;
                }
            }
            if (s->size == 0) {
                // An empty file still needs a final deflate block.
                s->pending.push_back(
                    QtConcurrent::run(s->pool, [] { return compressChunk({}, true, true); }));
            }
            return 0;
        case ZIP_SOURCE_READ:
            return s->read(static_cast<char *>(data), len);
        case ZIP_SOURCE_CLOSE:
            s->drain();
            s->file.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = static_cast<zip_uint64_t>(s->size);
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = s->password.isEmpty() ? ZIP_EM_NONE : ZIP_EM_AES_256;
            st->mtime = s->mtime;
            if (s->finished) {
                st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
                st->crc = s->crc;
                st->comp_size = static_cast<zip_uint64_t>(s->compressedSize);
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            // Owned by write(), which outlives libzip's use of it.
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// An archive opened for reading, closed on every path.
class Reader
{
public:
    Reader(const QString &path, const QString &password) : m_path(path)
    {
        if (!QFileInfo::exists(path))
            throw Exception(describe(ZIP_ER_NOENT, path));
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!m_zip)
            throw Exception(describe(code, path));
        if (!password.isEmpty())
            zip_set_default_password(m_zip, password.toUtf8().constData());
    }
    ~Reader()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Every entry, each name checked.
    QList<Entry> entries() const
    {
        QList<Entry> result;
        const zip_int64_t n = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) != 0)
                fail(zip_get_error(m_zip), m_path);
            Entry e;
            e.name = QString::fromUtf8(st.name ? st.name : "");
            if (!isSafeEntryName(e.name))
                throw Exception(QStringLiteral("L'archive %1 contient un nom de fichier non autorisé (%2) : "
                                               "elle est refusée.")
                                    .arg(shortName(m_path), quotedEntry(e.name)));
            for (const Entry &seen : std::as_const(result))
                if (seen.name.compare(e.name, Qt::CaseInsensitive) == 0)
                    throw Exception(QStringLiteral("L'archive %1 contient deux fois le fichier %2 : elle est "
                                                   "refusée.")
                                        .arg(shortName(m_path), quotedEntry(e.name)));
            e.size = static_cast<qint64>(st.size);
            e.compressedSize = static_cast<qint64>(st.comp_size);
            e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
            if (st.valid & ZIP_STAT_MTIME)
                e.modified = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.mtime));
            result << e;
        }
        return result;
    }

    bool traditionallyEncrypted(zip_uint64_t index) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        return zip_stat_index(m_zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
               st.encryption_method == ZIP_EM_TRAD_PKWARE;
    }

    quint32 crc(qsizetype index) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_CRC))
            return 0;
        return st.crc;
    }

    zip_file_t *open(zip_uint64_t index) const
    {
        zip_file_t *f = zip_fopen_index(m_zip, index, 0);
        if (!f)
            fail(zip_get_error(m_zip), m_path);
        return f;
    }

    // Reads entry `index` to its end, handing each block to `sink`; returns its CRC.
    quint32 readEntry(zip_uint64_t index, const std::function<bool(const char *, qint64)> &sink) const
    {
        zip_file_t *f = open(index);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> guard(f, zip_fclose);
        QByteArray buf(256 * 1024, Qt::Uninitialized);
        quint32 crc = static_cast<quint32>(crc32(0L, nullptr, 0));
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf.data(), static_cast<zip_uint64_t>(buf.size()));
            if (n < 0) {
                // The traditional encryption checks a password on one byte only: a wrong one that
                // passes it shows as data that does not inflate, or whose check sum is wrong.
                const int code = zip_error_code_zip(zip_file_get_error(f));
                if (traditionallyEncrypted(index) && (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA ||
                                                      code == ZIP_ER_CRC || code == ZIP_ER_INCONS))
                    throw Exception(describe(ZIP_ER_WRONGPASSWD, m_path));
                fail(zip_file_get_error(f), m_path);
            }
            if (n == 0)
                break;
            crc = static_cast<quint32>(
                crc32(crc, reinterpret_cast<const Bytef *>(buf.constData()), static_cast<uInt>(n)));
            if (!sink(buf.constData(), n))
                throw EAbort();
        }
        return crc;
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

// Work files sit beside their destination, hidden, named after it and after the process that
// writes them, so that the leftovers of a killed process can be told from work under way.
QString temporaryBeside(const QString &path)
{
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(
        QStringLiteral(".%1.%2.%3.tmp")
            .arg(fi.fileName())
            .arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

const QRegularExpression &workFilePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.(\\d+)\\.[0-9a-f]{8}\\.tmp$"));
    return re;
}

bool processRunning(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes a work file or folder.
void removeWork(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool callProgress(const Progress &progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

} // namespace

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

void write(const QString &archivePath, const QList<Input> &inputs, const QString &password,
           const Progress &progress)
{
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        throw Exception(
            QStringLiteral("Le chiffrement AES-256 des archives n'est pas disponible sur ce poste."));
    const QFileInfo target(archivePath);
    if (!target.absoluteDir().exists())
        throw Exception(QStringLiteral("Impossible de créer l'archive %1 : le dossier %2 n'existe pas.")
                            .arg(shortName(archivePath), shortName(target.absolutePath())));

    // What goes in, checked before anything is written.
    QThreadPool pool; // outlives the sources, which wait for their chunks when they go
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    std::vector<std::unique_ptr<SourceState>> states;
    qint64 grandTotal = 0;
    qint64 doneTotal = 0;
    QStringList names;
    for (const Input &in : inputs) {
        const QFileInfo fi(in.filePath);
        if (!fi.isFile())
            throw Exception(QStringLiteral("Le fichier %1 est introuvable.").arg(shortName(in.filePath)));
        auto s = std::make_unique<SourceState>();
        s->input = in;
        if (s->input.entryName.isEmpty())
            s->input.entryName = fi.fileName();
        if (!isSafeEntryName(s->input.entryName))
            throw Exception(QStringLiteral("Nom de fichier non autorisé dans une archive : %1")
                                .arg(quotedEntry(s->input.entryName)));
        if (names.contains(s->input.entryName, Qt::CaseInsensitive))
            throw Exception(QStringLiteral("Le fichier %1 est ajouté deux fois à l'archive.")
                                .arg(quotedEntry(s->input.entryName)));
        names << s->input.entryName;
        s->size = fi.size();
        s->mtime = static_cast<time_t>(fi.lastModified().toSecsSinceEpoch());
        s->pool = &pool;
        s->progress = &progress;
        s->doneTotal = &doneTotal;
        s->password = password.toUtf8();
        grandTotal += s->size;
        states.push_back(std::move(s));
    }
    // The last check is short; the bar keeps a small share for it.
    const qint64 verifyShare = grandTotal / 100;
    for (auto &s : states)
        s->grandTotal = grandTotal + verifyShare;

    // The archive is made inside a work folder that only the owner may enter: what it holds
    // is never readable by others, not even while libzip writes it.
    const QString work = temporaryBeside(archivePath);
    struct WorkGuard {
        QString path;
        ~WorkGuard() { removeWork(path); }
    } guard{work};
    if (!QDir().mkdir(work) || !QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner))
        throw Exception(describe(ZIP_ER_TMPOPEN, archivePath));
    const QString temp = QDir(work).filePath(target.fileName());

    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw Exception(describe(code, archivePath));
    for (auto &s : states) {
        zip_source_t *src = zip_source_function(za, &SourceState::callback, s.get());
        if (!src) {
            zip_discard(za);
            throw Exception(describe(ZIP_ER_MEMORY, archivePath));
        }
        const zip_int64_t idx =
            zip_file_add(za, s->input.entryName.toUtf8().constData(), src, ZIP_FL_ENC_GUESS);
        if (idx < 0) {
            zip_source_free(src);
            const int err = zip_error_code_zip(zip_get_error(za));
            zip_discard(za);
            throw Exception(describe(err, archivePath));
        }
        // The source encrypts: without a password of its own the entry is marked encrypted
        // and its bytes are written as they come.
        if (!s->password.isEmpty() &&
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, nullptr) != 0) {
            const int err = zip_error_code_zip(zip_get_error(za));
            zip_discard(za);
            throw Exception(describe(err, archivePath));
        }
    }
    if (zip_close(za) != 0) {
        const int err = zip_error_code_zip(zip_get_error(za));
        zip_discard(za);
        for (auto &s : states) {
            if (s->thrown)
                std::rethrow_exception(s->thrown);
            if (s->cancelled)
                throw EAbort();
            if (zip_error_code_zip(&s->error) == ZIP_ER_READ || zip_error_code_zip(&s->error) == ZIP_ER_OPEN)
                throw Exception(QStringLiteral("Le fichier %1 n'a pas pu être lu entièrement.")
                                    .arg(shortName(s->input.filePath)));
        }
        throw Exception(describe(err, archivePath));
    }

    // Every piece was inflated back as it was made; what is left to check is that the file
    // on disk opens, that the password opens it, and that its directory holds each entry
    // with the size and CRC of what was read from the sources.
    {
        Reader reader(temp, password);
        const QList<Entry> stored = reader.entries();
        if (stored.size() != static_cast<qsizetype>(states.size()))
            throw Exception(describe(ZIP_ER_INCONS, archivePath));
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const SourceState &s = *states[static_cast<size_t>(i)];
            // A small AES entry stores no CRC (its own code checks the data).
            const bool whole = stored[i].compressedSize == s.compressedSize &&
                               stored[i].encrypted == !s.password.isEmpty() &&
                               (stored[i].encrypted || reader.crc(i) == s.crc);
            if (stored[i].name != s.input.entryName || stored[i].size != s.size || !whole ||
                s.consumed != s.size)
                throw Exception(QStringLiteral("L'archive %1 a été écrite mais ne peut pas être relue "
                                               "correctement : la copie a échoué.")
                                    .arg(shortName(archivePath)));
            if (stored[i].encrypted)
                zip_fclose(reader.open(static_cast<zip_uint64_t>(i)));
        }
        callProgress(progress, grandTotal + verifyShare, grandTotal + verifyShare);
    }

    // Put in place in one step: an older archive stays whole until then.
    if (!QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archivePath).constData()) != 0)
        throw Exception(describe(ZIP_ER_RENAME, archivePath));
}

// Only the traditional encryption lets a wrong password open an entry (one in 256 does): its
// data then tells, but only read to the end, where the check sum is.
static void checkPassword(const Reader &reader, zip_uint64_t index)
{
    if (!reader.traditionallyEncrypted(index)) {
        zip_fclose(reader.open(index));
        return;
    }
    reader.readEntry(index, [](const char *, qint64) { return true; });
}

namespace Testing
{
std::function<void(QByteArray &deflated)> damagePiece;
}

QList<Entry> list(const QString &archivePath, const QString &password)
{
    Reader reader(archivePath, password);
    const QList<Entry> result = reader.entries();
    // The password is checked here, not halfway through a restore.
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (!result[i].encrypted)
            continue;
        checkPassword(reader, static_cast<zip_uint64_t>(i));
    }
    return result;
}

void extract(const QString &archivePath, const QString &password, const QString &entryName,
             const QString &destinationPath, const Progress &progress, const ExtractChecks &checks)
{
    Reader reader(archivePath, password);
    const QList<Entry> entries = reader.entries();
    qsizetype index = -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].name == entryName)
            index = i;
    if (index < 0)
        throw Exception(QStringLiteral("L'archive %1 ne contient pas le fichier %2.")
                            .arg(shortName(archivePath), quotedEntry(entryName)));

    // The new file replaces the old one only once it is whole and accepted; the password is
    // checked by the reading itself, so a wrong one stops it before the old file is touched.
    const QString temp = temporaryBeside(destinationPath);
    struct TempGuard {
        QString path;
        ~TempGuard() { removeWork(path); }
    } guard{temp};
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                            .arg(shortName(destinationPath), out.errorString()));
    const qint64 total = entries[index].size;
    qint64 done = 0;
    reader.readEntry(static_cast<zip_uint64_t>(index), [&](const char *data, qint64 n) {
        // A stream that runs past its declared size is damaged or made to fill the disk.
        if (done + n > total)
            throw Exception(QStringLiteral("L'archive %1 est endommagée : le fichier %2 y est plus long "
                                           "qu'elle ne l'annonce.")
                                .arg(shortName(archivePath), quotedEntry(entryName)));
        if (checks.inspect)
            checks.inspect(done, data, n);
        if (out.write(data, n) != n)
            throw Exception(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                                .arg(shortName(destinationPath), out.errorString()));
        done += n;
        return callProgress(progress, done, total);
    });
    if (done != total)
        throw Exception(describe(ZIP_ER_EOF, archivePath));
    if (!out.flush() || !out.handle() || ::fsync(out.handle()) != 0) {
        const QString why = out.errorString();
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(shortName(destinationPath), why));
    }
    out.close();
    if (checks.accept)
        checks.accept(temp);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destinationPath).constData()) != 0)
        throw Exception(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                            .arg(shortName(destinationPath), QString::fromLocal8Bit(std::strerror(errno))));
}

int removeLeftovers(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    const QFileInfoList found = dir.entryInfoList(
        {QStringLiteral(".*.tmp")}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : found) {
        const QRegularExpressionMatch m = workFilePattern().match(fi.fileName());
        if (!m.hasMatch() || fi.isSymLink() || processRunning(m.captured(1).toLongLong()))
            continue;
        removeWork(fi.absoluteFilePath());
        ++removed;
    }
    return removed;
}

} // namespace Zip
