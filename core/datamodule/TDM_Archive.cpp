#include "core/datamodule/TDM_Archive.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/ProgressLink.h"
#include "components/qoProgressBar.h"
#include "platform/Exceptions.h"
#include "platform/QuitSignals.h"
#include "platform/Registry.h"
#include "platform/archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace
{

const char *const kArchiveKey = "Software/ZQ/QVK/Archive";
const char *const CopyUnderWayMark = "VORNA_COPY_UNDER_WAY";

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
               ? folder
               : folder + QLatin1Char('/');
}

QString dotDbExt()
{
    return DotDbExt.isEmpty() ? QStringLiteral(".QVB") : DotDbExt;
}

// ---- Progress form -------------------------------------------------------------------
void operationsShow(const QString &Gras, const QString &Simple)
{
    ProgressWrite(Gras, Simple);
    ProgressShow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void operationsBar(int Position)
{
    ProgressBar(Position);
}

void operationsClose()
{
    ProgressClose();
}

// ---- Consistent copy of a live database ------------------------------------------------
// Firebird's backup lock freezes the database file: from BEGIN BACKUP to END BACKUP every
// change goes to a side file (<database>.delta) and is merged back afterwards, so the
// file read in between is whole whatever other connections write.
class BackupLock
{
public:
    BackupLock() : m_name(QStringLiteral("ArchiveLock-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~BackupLock()
    {
        if (m_locked)
            end();
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    BackupLock(const BackupLock &) = delete;
    BackupLock &operator=(const BackupLock &) = delete;

    QString error() const { return m_error; }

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
        QuitSignals::reclaim();
        QSqlQuery q(db);
        // Other workstations see that a copy is under way and leave its backup mode alone.
        if (!q.exec(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', '1') FROM RDB$DATABASE")
                        .arg(QLatin1String(CopyUnderWayMark)))) {
            m_error = serverText(q.lastError());
            return false;
        }
        // A copy killed earlier on another workstation may have left the database frozen.
        endLeftOver(db);
        if (!q.exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"))) {
            m_error = serverText(q.lastError());
            return false;
        }
        m_locked = true;
        return true;
    }

    bool end()
    {
        // A database left frozen keeps growing its side file: try twice, the second time on
        // a fresh attachment.
        for (int attempt = 0; attempt < 2 && m_locked; ++attempt) {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (attempt > 0)
                db.close();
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

    // A copy killed halfway leaves the database frozen for good: its side file grows and
    // every later copy is refused. Ended when no copy is under way on any workstation.
    static bool endLeftOver(QSqlDatabase db)
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")) || !q.next() ||
            q.value(0).toInt() == 0)
            return false;
        if (!q.exec(
                QStringLiteral("SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = '%1' "
                               "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                    .arg(QLatin1String(CopyUnderWayMark))) ||
            !q.next() || q.value(0).toInt() != 0)
            return false;
        return q.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
    }

    // The copy of a frozen file says so in its header page; a copy is a database of its own
    // and must open as a normal one, which is what nbackup's fix-up of a copy does: clear the
    // backup state bits of the header's flags.
    static void unfreezeHeader(QByteArray &chunk, qint64 offset)
    {
        constexpr int kFlagsOffset = 42; // hdr_flags of the header page
        constexpr quint16 kBackupMask = 0x0C00;
        constexpr quint16 kStalled = 0x0400;
        if (offset != 0 || chunk.size() < kFlagsOffset + 2 || static_cast<unsigned char>(chunk.at(0)) != 1)
            return;
        quint16 flags;
        std::memcpy(&flags, chunk.constData() + kFlagsOffset, sizeof flags);
        if ((flags & kBackupMask) != kStalled)
            return;
        flags = static_cast<quint16>(flags & ~kBackupMask);
        std::memcpy(chunk.data() + kFlagsOffset, &flags, sizeof flags);
    }

private:
    static QString serverText(const QSqlError &e)
    {
        const QString t = e.databaseText().trimmed();
        return t.isEmpty() ? e.text().trimmed() : t;
    }

    QString m_name;
    bool m_locked = false;
    QString m_error;
};

} // namespace

QString DateTimeFileStamp(const QDateTime &When)
{
    const QDate d = When.date();
    const QTime t = When.time();
    return ZeroPadInt(d.year(), 4) + QLatin1Char('-') + ZeroPadInt(d.month(), 2) + QLatin1Char('-') +
           ZeroPadInt(d.day(), 2) + QStringLiteral("- ") + ZeroPadInt(t.hour(), 2) + QLatin1Char('.') +
           ZeroPadInt(t.minute(), 2) + QLatin1Char('.') + ZeroPadInt(t.second(), 2);
}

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

void TDM::ArchiverProgress(double Progress)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    operationsBar(static_cast<int>(std::floor(Progress)));
}

namespace
{

bool writeArchive(TDM *dm, const QList<Zip::Input> &inputs, const QString &Destination, QString &error)
{
    try {
        Zip::write(Destination, inputs, ArchivePasswordSetting(), [dm](qint64 done, qint64 total) {
            dm->ArchiverProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total)
                                           : 100.0);
            // A program asked to end stops its copy, which unfreezes the database.
            return !QuitSignals::requested();
        });
        return true;
    } catch (const EAbort &) {
        error = QStringLiteral("La copie a été interrompue.");
    } catch (const Exception &e) {
        error = e.Message;
    }
    return false;
}

void requireFolder(const QString &Destination)
{
    const QFileInfo fi(Destination);
    if (!fi.absoluteDir().exists())
        throw Exception(
            QStringLiteral("Impossible de créer l'archive %1 : le dossier %2 n'existe pas.")
                .arg(QDir::toNativeSeparators(Destination), QDir::toNativeSeparators(fi.absolutePath())));
}

} // namespace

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
    if (inputs.isEmpty()) {
        LastCopyError =
            QStringLiteral("Le fichier %1 est introuvable.").arg(QDir::toNativeSeparators(Source));
        return false;
    }
    return writeArchive(this, inputs, Destination, LastCopyError);
}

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
    if (made.open(QIODevice::ReadWrite))
        made.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
    return true;
}

QString TDM::ArchiveName(const QString &ArchiveFileName)
{
    const QList<Zip::Entry> entries = Zip::list(ArchiveFileName, ArchivePasswordSetting());
    return entries.isEmpty() ? QString() : entries.last().name;
}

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
    const QString entry = ExpectedEntry.isEmpty() ? name : ExpectedEntry;
    const QString folder = withSlash(Destination);
    const QString target = folder + entry;
    // A file that a server or another workstation still has open is never replaced: they
    // would go on writing into the old one, told that every post was saved.
    const QString stem = QFileInfo(entry).completeBaseName();
    const QString ext = entry.mid(stem.size());
    // Looked at only once the copy is known good: looking opens the folder's database, and a
    // folder kept because the copy is bad stays as it was, byte for byte.
    auto refuseWhileInUse = [&] {
        if (!QFileInfo::exists(target))
            return;
        const QString inUse = FolderInUseRefusal(DbServer, folder, stem, ext);
        if (!inUse.isEmpty())
            throw Exception(inUse);
    };

    Zip::ExtractChecks checks;
    // Every database starts with its header page: anything else is refused at the first block.
    checks.inspect = [](qint64 offset, const char *data, qint64 size) {
        if (offset == 0 && (size < 1 || data[0] != 1))
            throw Exception(QStringLiteral("La copie ne contient pas un dossier de ce programme, ou elle est "
                                           "endommagée : elle est refusée."));
    };
    checks.accept = [&](const QString &complete) {
        const QString refusal = CompanyDatabaseRefusal(complete, RequiredDBVersion);
        if (!refusal.isEmpty())
            throw Exception(refusal);
        refuseWhileInUse();
    };
    Zip::extract(
        Source, ArchivePasswordSetting(), name, target,
        [this](qint64 done, qint64 total) {
            ArchiverProgress(total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total)
                                       : 100.0);
            return true;
        },
        checks);
}

bool TDM::Enregistre(const QString &ToWhere)
{
    LastCopyError.clear();
    operationsShow(QStringLiteral("Phase d'enregistrement"), ToWhere);
    struct CloseForm {
        ~CloseForm() { operationsClose(); }
    } closeForm;

    requireFolder(ToWhere);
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
    bool ok = writeArchive(this, {Zip::Input{file, {}, &BackupLock::unfreezeHeader}}, ToWhere, LastCopyError);
    if (!lock.end()) {
        LastCopyError =
            QStringLiteral("La base de données est restée figée après la copie : quittez le programme "
                           "sur tous les postes puis rouvrez le dossier.\r") +
            lock.error();
        ok = false;
    }
    return ok;
}

QString DefaultCopyFolder()
{
    const QString root = NormaliseFolder(QStorageInfo(QCoreApplication::applicationDirPath()).rootPath());
    const QString onVolume = root + QStringLiteral("qolma/");
    if (QFileInfo(onVolume).isDir() ? QFileInfo(onVolume).isWritable() : QFileInfo(root).isWritable())
        return onVolume;
    return NormaliseFolder(QDir::homePath()) + QStringLiteral("qolma/");
}

void RemoveCopyLeftovers()
{
    QStringList folders{DefaultCopyFolder()};
    if (!ExeFolder.isEmpty())
        folders << ExeFolder;
    Registry r;
    if (r.OpenKey(FolderKeyPath(), false)) {
        const QString remembered = r.ReadString(QStringLiteral("SD")).trimmed();
        if (!remembered.isEmpty())
            folders << remembered;
    }
    for (const QString &folder : std::as_const(folders))
        Zip::removeLeftovers(folder);
}

bool EndLeftOverBackup(QSqlDatabase db)
{
    return BackupLock::endLeftOver(db);
}

void TDM::LoadFromArchive(const QString &FromWhere)
{
    RestoreFile(FromWhere, DbFolder, DbName + dotDbExt());
    // TDM::TestMe: connect, check the version and sign in again.
    if (SignInAfterRestore)
        SignInAfterRestore();
}
