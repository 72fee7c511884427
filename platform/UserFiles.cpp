/*
 * Moves whole files between disk and memory, with a size bound on reading and a rename as the last
 * step of writing. Reading text chains three steps: the bytes are fetched through one descriptor,
 * decoded according to their leading mark, and refused if the decoding reports a fault. Failures
 * of reading and writing leave as Exception with a French message, while the decoder itself only
 * returns false and lets its caller word the refusal. Nothing is shared between calls.
 */
#include "platform/UserFiles.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString shownName(const QString &Path)
{
    return QDir::toNativeSeparators(Path);
}

// Whole Ko are rounded down but never below 1, so 500 bytes give "1 Ko"; from 1048576 bytes on,
// one decimal in French form: 1572864 gives "1,5 Mo".
QString sizeText(qint64 Bytes)
{
    const QLocale french(QLocale::French, QLocale::France);
    return Bytes >= 1024 * 1024
               ? french.toString(double(Bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" Mo")
               : QStringLiteral("%1 Ko").arg(std::max<qint64>(1, Bytes / 1024));
}
} // namespace

QByteArray ReadUserFile(const QString &Path, qint64 MaxBytes, bool FollowLinks)
{
    const QByteArray path = QFile::encodeName(Path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (FollowLinks ? 0 : O_NOFOLLOW));
    // Without FollowLinks, a path whose last part is a symbolic link fails here too, with the same
    // message as a missing file.
    if (fd < 0)
        throw Exception(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(shownName(Path)));
    struct stat st {
    };
    // Asked of the open descriptor, not of the path: the file checked is then the one read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Exception(QStringLiteral("%1 n'est pas un fichier ordinaire : il ne peut pas être lu.")
                            .arg(shownName(Path)));
    }
    if (st.st_size > MaxBytes) {
        ::close(fd);
        throw Exception(QStringLiteral("Le fichier %1 est trop volumineux (%2, au plus %3).")
                            .arg(shownName(Path), sizeText(st.st_size), sizeText(MaxBytes)));
    }
    // Back to blocking reads on the regular file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile f;
    // Once this succeeds f owns fd and closes it on every way out, so the throws below have no
    // close of their own.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Exception(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(shownName(Path)));
    }
    // The size may grow while it is read: never more than the bound.
    QByteArray data = f.read(MaxBytes + 1);
    // The one byte asked for beyond the bound tells the cases apart: with MaxBytes 10, a file of
    // 10 bytes passes and 11 bytes read are refused.
    if (data.size() > MaxBytes)
        throw Exception(QStringLiteral("Le fichier %1 est trop volumineux (au plus %2).")
                            .arg(shownName(Path), sizeText(MaxBytes)));
    // A read that fails midway can leave data short; without this test it would pass for the whole
    // content.
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(shownName(Path)));
    return data;
}

bool DecodeUserText(const QByteArray &Data, QString &Text)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype mark = 0;
    if (Data.startsWith("\xEF\xBB\xBF")) {
        mark = 3;
    } else if (Data.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        mark = 2;
    } else if (Data.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        mark = 2;
    }
    // Stateless: a sequence left incomplete at the end counts as an error instead of being kept
    // for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    Text = decoder.decode(QByteArrayView(Data).sliced(mark));
    // A UTF-16 text cut in the middle of a character ends with a lone byte.
    const bool whole = encoding == QStringConverter::Utf8 || (Data.size() - mark) % 2 == 0;
    // The NUL test catches what is valid UTF-8 yet no text: "A" in UTF-16 without its mark is 41
    // 00, which decodes without error.
    return !decoder.hasError() && whole && !Text.contains(QChar(0));
}

QString ReadUserText(const QString &Path, qint64 MaxBytes, bool FollowLinks)
{
    QString text;
    if (!DecodeUserText(ReadUserFile(Path, MaxBytes, FollowLinks), text))
        throw Exception(QStringLiteral("Le fichier %1 n'est pas un fichier texte (UTF-8, ou UTF-16 avec sa "
                                       "marque d'ordre des octets) : il ne peut pas être lu.")
                            .arg(shownName(Path)));
    return text;
}

void WriteUserFile(const QString &Path, const QByteArray &Data)
{
    const QFileInfo info(Path);
    const QString failed = QStringLiteral("Le fichier %1 ne peut pas être enregistré.").arg(shownName(Path));
    // The result is not tested: if the folder is still missing, opening the temporary file below
    // fails and throws.
    QDir().mkpath(info.absolutePath());
    // A new file of our own (created exclusively, never through a link), renamed over the
    // path: rename replaces a link planted there instead of writing where it points.
    QTemporaryFile temp(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    // The flush hands Qt's buffer to the system, which the fsync needs: it only covers what the
    // system already holds.
    if (!temp.open() || temp.write(Data) != Data.size() || !temp.flush())
        throw Exception(failed);
    ::fsync(temp.handle());
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0)
        throw Exception(failed);
    // Only after the rename: until then, each throw lets the destructor delete the temporary file.
    temp.setAutoRemove(false);
}
