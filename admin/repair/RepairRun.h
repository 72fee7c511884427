#pragma once
#include "core/datamodule/Routines.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;

// Brings an old or damaged folder up to the structure of this program: its data is moved
// into a fresh copy of the template database, which then takes the place of the folder's
// file.
//
// The folder's own file is never written until the very end: the run strips and converts
// a working copy of it, fills the new database beside it, checks that the new database
// opens at the current version, and only then puts it in place with one atomic rename. A
// failure at any point leaves the folder's file as it was.
//
// A folder of another computer is reached through its database server only: it is read
// there into the working copy, and the new database is restored there over the old one at
// the end; should that fail, the copy read at the start is restored in its place.
class TRepairRun : public QObject
{
    Q_OBJECT
public:
    explicit TRepairRun(QObject *parent = nullptr);
    ~TRepairRun() override;

    // The folder's database file (default: DbFolder + DbName + ".QVB").
    QString FolderFile;
    // Where the run works and logs: "Temp" and "Errors" below it (default: "qolma/" of the
    // local application data).
    QString WorkRoot;
    // Where the scripts, the copy map and the template stand (default: ExeFolder).
    QString ProgramFolder;
    // The passes of the removal of the old database objects.
    int MaxDropPasses = 8;
    // Shows the statement or table being handled, and the progress (0 to 100; -1 once the
    // tables are copied: the bar goes, the text stays).
    QLabel *Label = nullptr;
    std::function<void(int Percent, const QString &Text)> OnProgress;
    // Called as each phase begins ("copie", "suppression", "conversion", "transfert",
    // "options", "stock", "remplacement", "installation" before the folder is looked at to be
    // replaced; for a folder of another computer also "envoi" once the new database is ready
    // to go to its server, and "installé" once it is there):
    // tests stop the run there.
    static inline std::function<void(const QString &Phase)> PhaseHook;

    // The whole sequence; raises Exception with a French message on failure, after
    // which the folder's file is unchanged.
    void Execute();

    QString LogsFolder() const;
    QString TempFolder() const;
    // Where the folder's file as it stood before the run was kept, beside the folder, once a
    // run on this computer has put the new database in its place (empty otherwise).
    QString KeptFile() const { return m_keptFile; }
    // The name that keeps a folder's file before it is replaced: beside it, dated.
    static QString KeptFileName(const QString &File, const QDateTime &At);
    int OldVersion() const { return m_oldVersion; }

    // The destination column that also receives a source column: "NL" for "NAUTO".
    static QString TransferFieldName(const QString &Source);
    // An INSERT line for the transfer log, the password columns masked.
    static QString RefusedRowLine(const QString &Table, const QStringList &Columns,
                                  const QVariantList &Values);

private:
    void phase(const QString &Name);
    void show(const QString &Text);
    QSqlDatabase openDb(const QString &Name, const QString &File, const QString &Host = QString());
    // DBVERSION of the database at Host:Path, -1 when it does not open.
    int versionOn(const QString &Host, const QString &Path);
    void replaceOnServer(const QString &DestFile, const QString &NewBackup, const QString &OldBackup,
                         const QString &Host, const QString &Path, bool &KeepOldBackup);
    void dropDatabaseObjects(QSqlDatabase &Db);
    void setTriggersActive(QSqlDatabase &Db, bool Active);
    void transferTable(QSqlDatabase &Src, QSqlDatabase &Dst, const QString &SourceText,
                       const QString &DestText, QStringList &Log);
    void fixOptions(QSqlDatabase &Dst);
    void cleanup();

    QStringList m_connections;
    QString m_keptFile;
    int m_oldVersion = 0;
};
