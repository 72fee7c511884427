/*
 * Writes and restores password-protected compressed copies of files and of the open database.
 * Enregistre freezes the database with a BackupLock, has writeArchive compress the file and then
 * releases the lock; SaveFile compresses ordinary files without a lock. RestoreFile checks an
 * archive completely before it extracts anything, and LoadFromArchive signs in again afterwards.
 * Failures come back in two ways: copy errors as false with the text in LastCopyError, a missing
 * destination folder or a refused restore as an exception. Progress reaches the user through the
 * optional Operations form.
 */
#include "core/TDM_Archive.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Routines.h"
#include "core/TDM.h"
#include "core/Traitement.h"
#include "components/qoProgressBar.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace
{

const char *const kArchiveKey = "Software/ZQ/QVK/Archive";

// Either separator is accepted as an ending, so "D:\Data\" is kept and "D:\Data" becomes
// "D:\Data/", which Qt's file classes also take.
QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
               ? folder
               : folder + QLatin1Char('/');
}

// DotDbExt is empty until InitFileKinds has run; the fallback keeps file names whole before that.
QString dotDbExt()
{
    return DotDbExt.isEmpty() ? QStringLiteral(".QVB") : DotDbExt;
}

// ---- Progress form -------------------------------------------------------------------
// The progress form `Operations` (absent in tests and before start-up has created it).
void operationsShow(const QString &Gras, const QString &Simple)
{
    if (Operations) {
        Operations->Ecrire(Gras, Simple);
        Operations->show();
    }
    // The work that follows keeps this thread busy, so waiting events are handled now to let the
    // form paint.
    QCoreApplication::processEvents();
}

void operationsBar(int Position)
{
    if (!Operations)
        return;
    Operations->Progress->show();
    Operations->Progress->setPosition(Position);
}

void operationsClose()
{
    if (Operations)
        Operations->close();
}

// ---- Consistent copy of a live database ------------------------------------------------
// Firebird's backup lock freezes the database file: from BEGIN BACKUP to END BACKUP every
// change goes to a side file (<database>.delta) and is merged back afterwards, so the
// file read in between is whole whatever other connections write.
class BackupLock
{
public:
    // A fresh unique name keeps this connection apart from the others: Qt replaces an existing
    // connection when the same name is added again.
    BackupLock() : m_name(QStringLiteral("ArchiveLock-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    // Last resort for a lock still held, for instance when an exception passes through the copy.
    // Unfreezing comes first because it needs the connection that is removed below.
    ~BackupLock()
    {
        if (m_locked)
            end();
        {
            // This handle must be gone before removeDatabase runs, as Qt warns of a connection
            // still in use otherwise; the inner block ends its life in time.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    BackupLock(const BackupLock &) = delete;
    BackupLock &operator=(const BackupLock &) = delete;

    QString error() const { return m_error; }

    // On failure m_locked stays false, so neither end() nor the destructor tries to unfreeze a
    // database that was not frozen here. The reason is then in error().
    bool begin()
    {
        const DatabaseTarget target = ResolveDatabaseTarget(DbServer, DbFolder, DbName, dotDbExt());
        const DatabaseLogin login = DatabaseLoginSetting();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setHostName(target.host);
        db.setDatabaseName(target.path);
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + ServerCharSet);
        if (!db.open()) {
            m_error = serverText(db.lastError());
            return false;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"))) {
            m_error = serverText(q.lastError());
            return false;
        }
        m_locked = true;
        return true;
    }

    // Returns true at once when no lock is held, so a second call does no harm.
    bool end()
    {
        // A database left frozen keeps growing its side file: try twice, the second time on
        // a fresh attachment.
        for (int attempt = 0; attempt < 2 && m_locked; ++attempt) {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (attempt > 0)
                db.close();
            // On the first attempt the attachment left open by begin() is reused; on the second it
            // was just closed, so this opens a new one.
            if (!db.isOpen() && !db.open()) {
                m_error = serverText(db.lastError());
                continue;
            }
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("ALTER DATABASE END BACKUP")))
                m_locked = false;
            else
                m_error = serverText(q.lastError());
        }
        return !m_locked;
    }

    // The copy of a frozen file says so in its header page; a copy is a database of its own
    // and must open as a normal one, which is what nbackup's fix-up of a copy does: clear the
    // backup state bits of the header's flags.
    static void unfreezeHeader(QByteArray &chunk, qint64 offset)
    {
        constexpr int kFlagsOffset = 42; // hdr_flags of the header page
        constexpr quint16 kBackupMask = 0x0C00;
        constexpr quint16 kStalled = 0x0400;
        // Only the chunk that starts the file can hold the header, and it must reach past the two
        // flag bytes, so at least 44 bytes. Other data passes through unchanged.
        if (offset != 0 || chunk.size() < kFlagsOffset + 2 || static_cast<unsigned char>(chunk.at(0)) != 1)
            return;
        quint16 flags;
        // Copied byte by byte because the position in the buffer need not be aligned for a 16-bit
        // read.
        std::memcpy(&flags, chunk.constData() + kFlagsOffset, sizeof flags);
        // Both state bits are compared, not just one: 0x0402 gives 0x0400 and is treated, while a
        // header with 0x0800 or 0x0C00 in these bits is left as it is.
        if ((flags & kBackupMask) != kStalled)
            return;
        // Other flags are kept: 0x0402 becomes 0x0002.
        flags = static_cast<quint16>(flags & ~kBackupMask);
        std::memcpy(chunk.data() + kFlagsOffset, &flags, sizeof flags);
    }

private:
    // Prefers the database's own message and falls back on Qt's general text when that is blank.
    static QString serverText(const QSqlError &e)
    {
        const QString t = e.databaseText().trimmed();
        return t.isEmpty() ? e.text().trimmed() : t;
    }

    QString m_name;
    // True from a successful BEGIN BACKUP until a successful END BACKUP; the destructor and end()
    // act on it alone.
    bool m_locked = false;
    QString m_error;
};

} // namespace

// Fields run from year to second with leading zeros, so sorting the names as text also sorts them
// by time.
QString DateTimeFileStamp(const QDateTime &When)
{
    const QDate d = When.date();
    const QTime t = When.time();
    return ZeroPadInt(d.year(), 4) + QLatin1Char('-') + ZeroPadInt(d.month(), 2) + QLatin1Char('-') +
           ZeroPadInt(d.day(), 2) + QStringLiteral("- ") + ZeroPadInt(t.hour(), 2) + QLatin1Char('.') +
           ZeroPadInt(t.minute(), 2) + QLatin1Char('.') + ZeroPadInt(t.second(), 2);
}

// An empty stored value counts as no setting, so the default applies. Writing, listing and
// extracting all ask here, and a changed setting therefore no longer matches archives made under
// the former one.
QString ArchivePasswordSetting()
{
    Registry r;
    if (r.OpenKey(QString::fromLatin1(kArchiveKey), false) && r.ValueExists(QStringLiteral("Password"))) {
        const QString value = r.ReadString(QStringLiteral("Password"));
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("BlueTulip846205937");
}

// Handles waiting events so that the window keeps painting; handlers can therefore run in the
// middle of a copy or restore. The percentage is rounded down, so 99.9 shows as 99.
void TDM::ArchiverProgress(double Progress)
{
    QCoreApplication::processEvents();
    operationsBar(static_cast<int>(std::floor(Progress)));
}

namespace
{

// Turns the archive writer's exceptions into false plus a text in `error`, with a message of its
// own for an abort. Exceptions of other types pass through to the caller.
bool writeArchive(TDM *dm, const QList<Zip::Input> &inputs, const QString &Destination, QString &error)
{
    try {
        Zip::write(Destination, inputs, ArchivePasswordSetting(), [dm](qint64 done, qint64 total) {
            // 512 of 2048 bytes gives 25. A total of zero reports 100, which avoids a division by
            // zero.
            dm->ArchiverProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total)
                                           : 100.0);
            return true;
        });
        return true;
    } catch (const EAbort &) {
        error = QStringLiteral("La copie a été interrompue.");
    } catch (const Exception &e) {
        error = e.Message;
    }
    return false;
}

// Tests the parent folder, not the archive itself, which need not exist yet. It throws, so callers
// of the copy methods must expect an exception besides a false result.
void requireFolder(const QString &Destination)
{
    const QFileInfo fi(Destination);
    if (!fi.absoluteDir().exists())
        throw Exception(
            QStringLiteral("Impossible de créer l'archive %1 : le dossier %2 n'existe pas.")
                .arg(QDir::toNativeSeparators(Destination), QDir::toNativeSeparators(fi.absolutePath())));
}

} // namespace

// Source may be one file or a pattern such as "*.txt". A pattern applies to the file name only and
// does not descend into subfolders.
bool TDM::SaveFile(const QString &Source, const QString &Destination)
{
    LastCopyError.clear();
    requireFolder(Destination);
    const QFileInfo src(Source);
    QList<Zip::Input> inputs;
    if (src.fileName().contains(QLatin1Char('*')) || src.fileName().contains(QLatin1Char('?'))) {
        const QDir dir = src.absoluteDir();
        for (const QString &name :
             dir.entryList({src.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            inputs << Zip::Input{dir.filePath(name), {}, {}};
    } else if (src.isFile()) {
        inputs << Zip::Input{src.absoluteFilePath(), {}, {}};
    }
    // Covers both a missing file and a pattern without a match, so an archive without entries is
    // not written.
    if (inputs.isEmpty()) {
        LastCopyError =
            QStringLiteral("Le fichier %1 est introuvable.").arg(QDir::toNativeSeparators(Source));
        return false;
    }
    return writeArchive(this, inputs, Destination, LastCopyError);
}

// Skips the work when the archive carries the source's modification time and holds exactly one
// entry with the source's name and size. This relies on the time stamp set at the end; a pattern
// is no single file, so it is compressed at each call.
bool TDM::SaveFileWhenChanged(const QString &Source, const QString &Destination)
{
    const QFileInfo src(Source), dst(Destination);
    if (src.isFile() && dst.isFile() && dst.lastModified() == src.lastModified()) {
        try {
            const QList<Zip::Entry> entries = Zip::list(Destination, ArchivePasswordSetting());
            if (entries.size() == 1 && entries.first().name == src.fileName() &&
                entries.first().size == src.size())
                return true;
        } catch (const Exception &) {
            // Unreadable, or made with another password: made again below.
        }
    }
    if (!SaveFile(Source, Destination))
        return false;
    QFile made(Destination);
    // Opened for reading and writing because setting a time needs an open file, and write-only
    // mode would empty it. If the stamp cannot be set the copy still counts as made, and the next
    // call makes it again.
    if (made.open(QIODevice::ReadWrite))
        made.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    return true;
}

// Gives an empty string for an archive without entries; errors from reading the archive pass to
// the caller.
QString TDM::ArchiveName(const QString &ArchiveFileName)
{
    const QList<Zip::Entry> entries = Zip::list(ArchiveFileName, ArchivePasswordSetting());
    return entries.isEmpty() ? QString() : entries.last().name;
}

// Each refusal is thrown before the extraction starts, so a rejected archive leaves the
// destination as it was. An empty ExpectedEntry accepts whatever name the single database entry
// has.
void TDM::RestoreFile(const QString &Source, const QString &Destination, const QString &ExpectedEntry)
{
    const QList<Zip::Entry> entries = Zip::list(Source, ArchivePasswordSetting());
    if (entries.isEmpty())
        throw Exception(
            QStringLiteral("L'archive que vous tentez de récuppérer ne contient pas d'éléments valides"));
    // A copy holds the folder's database and nothing else: an archive of several files is
    // not one of ours, and none of its files is written.
    if (entries.size() > 1)
        throw Exception(QStringLiteral("L'archive %1 contient plusieurs fichiers : ce n'est pas une copie de "
                                       "dossier, elle est refusée.")
                            .arg(QDir::toNativeSeparators(Source)));
    const QString name = entries.first().name;
    if (!name.endsWith(dotDbExt(), Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Le type d'archive que vous tentez de récuppérer n'est pas valide."));
    if (!ExpectedEntry.isEmpty() && name.compare(ExpectedEntry, Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("L'archive %1 ne contient pas le dossier %2.")
                            .arg(QDir::toNativeSeparators(Source), ExpectedEntry));
    if (!QFileInfo(Destination).isDir())
        throw Exception(
            QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(Destination)));
    // The expected spelling wins over the archive's: names are compared without case, so an entry
    // "demo.qvb" is written as "Demo.QVB" when that is the name asked for.
    const QString target = withSlash(Destination) + (ExpectedEntry.isEmpty() ? name : ExpectedEntry);
    Zip::extract(Source, ArchivePasswordSetting(), name, target, [this](qint64 done, qint64 total) {
        ArchiverProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0);
        return true;
    });
}

bool TDM::Enregistre(const QString &ToWhere)
{
    LastCopyError.clear();
    operationsShow(QStringLiteral("Phase d'enregistrement"), ToWhere);
    // Closes the progress form on each way out, including the exception of requireFolder. It is
    // declared before the lock, so the lock is destroyed first.
    struct CloseForm {
        ~CloseForm() { operationsClose(); }
    } closeForm;

    requireFolder(ToWhere);
    // DbFolder is joined as it stands and must already end with a separator.
    const QString file = DbFolder + DbName + dotDbExt();
    if (!QFileInfo(file).isFile()) {
        LastCopyError = QStringLiteral("Le fichier %1 est introuvable.").arg(QDir::toNativeSeparators(file));
        return false;
    }
    BackupLock lock;
    if (!lock.begin()) {
        LastCopyError =
            QStringLiteral("La base de données n'a pas pu être figée pour la copie ; aucune copie n'a "
                           "été faite.\r") +
            lock.error();
        return false;
    }
    // unfreezeHeader goes along with the input so that the header is changed in the copy while the
    // live file stays untouched.
    bool ok = writeArchive(this, {Zip::Input{file, {}, &BackupLock::unfreezeHeader}}, ToWhere, LastCopyError);
    // Called openly rather than left to the destructor, because a failure has to be reported. It
    // overrides a successful copy: the archive may exist and the result is still false.
    if (!lock.end()) {
        LastCopyError =
            QStringLiteral("La base de données est restée figée après la copie : quittez le programme "
                           "sur tous les postes puis rouvrez le dossier.\r") +
            lock.error();
        ok = false;
    }
    return ok;
}

void TDM::LoadFromArchive(const QString &FromWhere)
{
    // The expected name ties the archive to the open folder: with DbName "Demo" and ".QVB", only
    // an entry "Demo.QVB" is accepted. A refusal throws, so the sign-in below is not reached.
    RestoreFile(FromWhere, DbFolder, DbName + dotDbExt());
    // TDM::TestMe: connect, check the version and sign in again.
    if (SignInAfterRestore)
        SignInAfterRestore();
}
