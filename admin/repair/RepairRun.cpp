/*
 * Rebuilds a folder's database by moving its rows into a fresh copy of the template database, then
 * puts the result in the folder's place. Execute drives it on working copies: it strips and
 * converts the old copy, transfers the tables listed in Files.fr, adjusts the option flags,
 * recalculates the stock, checks the version and only then replaces the folder, by a rename on
 * this computer or by gbak through a server. A row the new database refuses is logged and skipped,
 * whereas most other failures raise an Exception that Execute turns into a cleanup and one
 * message. Connections are registered by name in m_connections, and cleanup closes them all at
 * once, so no routine may still need one when it is called.
 */
#include "admin/repair/RepairRun.h"

#include "core/datamodule/FolderCheck.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SqlScript.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/Traitement.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cstdio>
#include "platform/data/Statements.h"

namespace
{

// Prefers the server's own text; when the driver gives none, the general Qt error text is used, so
// a message is not left blank.
QString serverText(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// Makes a delimited SQL identifier. The catalogue pads names with blanks, hence the trim, and an
// inner quote is doubled: AB"C becomes "AB""C". A delimited name is case-sensitive, so callers
// must pass it in the catalogue's spelling.
QString quoted(const QString &Name)
{
    QString n = Name.trimmed();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The table a side of the copy map reads: its text up to the first blank, upper-cased.
QString tableOf(const QString &Text)
{
    // "Clients where CODE>0" gives "CLIENTS". Upper case is needed because Firebird stores
    // undelimited names that way and the result is later compared with the catalogue and delimited
    // by quoted.
    const QString t = Text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return (blank < 0 ? t : t.left(blank)).toUpper();
}

// A definition in a transaction of its own, rolled back when refused: a refused statement
// must not keep its locks while the next ones wait for them.
bool runDdl(QSqlDatabase &Db, const QString &Sql, QString *Error = nullptr)
{
    if (!Db.transaction()) {
        if (Error)
            *Error = serverText(Db.lastError());
        return false;
    }
    // The inner block destroys the query before the transaction ends, so that no open statement is
    // left on it at the commit or rollback.
    bool ok = false;
    {
        QSqlQuery q(Db);
        ok = q.exec(Sql);
        if (!ok && Error)
            *Error = serverText(q.lastError());
    }
    QSqlError commitError;
    // Firebird carries out part of a definition only at the commit, so a statement that executed
    // can still be refused here; it is then rolled back like one refused at once.
    if (ok)
        ok = Statements::Commit(Db, &commitError);
    if (!ok)
        Db.rollback();
    // The commit's error is used only when the execution left no text, so callers pass an empty
    // string in Error.
    if (!ok && Error && Error->isEmpty())
        *Error = serverText(commitError);
    return ok;
}

// The names a catalogue query lists for Table, trimmed.
QStringList namesOf(QSqlDatabase &Db, const QString &Sql, const QString &Table)
{
    // Sql must hold exactly one placeholder, for the table name, and select the wanted name as its
    // first column. A refused query throws rather than returning an empty list, which would read
    // as "none found".
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    q.prepare(Sql);
    q.addBindValue(Table);
    if (!q.exec())
        throw Exception(serverText(q.lastError()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

// Tells RefusedRowLine which values to mask in the transfer log; the comparison ignores case.
bool isPasswordColumn(const QString &Column)
{
    const QString c = Column.toUpper();
    return c == QLatin1String("MOTDEPASSE") || c == QLatin1String("P2");
}

// Writes a value as SQL text for the log of refused rows; the transfer itself binds its values.
// Date-times keep only their date, so 03/05/2024 14:20 is written as 03/05/2024, and byte arrays
// are read as UTF-8 text.
QString sqlLiteral(const QVariant &V)
{
    if (V.isNull() || !V.isValid())
        return QStringLiteral("NULL");
    switch (V.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToSql(V.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return V.toString();
    case QMetaType::QDate:
        return DateToSql(V.toDate());
    case QMetaType::QDateTime:
        return DateToSql(V.toDateTime().date());
    case QMetaType::QByteArray:
        return SqlQuote(QString::fromUtf8(V.toByteArray()));
    default:
        return SqlQuote(V.toString());
    }
}

// Firebird's own backup tool, through the database client: a folder of another computer is
// read and written through its server. The login goes through the environment, never on
// the command line where any user of the computer could read it.
void runGbak(const QStringList &Arguments, const QString &Failure)
{
    // The search path is tried first, then two usual system folders, which a program started from
    // the desktop may not have in its path.
    QString program = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("gbak"),
                                                 {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    if (program.isEmpty())
        throw Exception(QStringLiteral("L'outil de sauvegarde de Firebird (gbak) est introuvable.\rPensez à "
                                       "réinstaller le programme"));
    const DatabaseLogin login = DatabaseLoginSetting();
    // Starts from the current environment so that gbak keeps the path and library settings; the
    // two variables added are those Firebird's tools read when no login is given as an argument.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), login.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    QProcess gbak;
    gbak.setProcessEnvironment(env);
    // Errors and normal output are merged, so the single readAll below also holds gbak's reason
    // for failing.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(program, Arguments);
    if (!gbak.waitForStarted())
        throw Exception(Failure + QStringLiteral("\rL'outil de sauvegarde de Firebird ne démarre pas."));
    // Long on a large folder: the window keeps repainting meanwhile.
    while (!gbak.waitForFinished(100))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A crash and a non-zero exit code both count as failure. The output is decoded in the
    // system's local encoding and appended to the caller's sentence.
    if (gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0)
        throw Exception(Failure + QLatin1Char('\r') + QString::fromLocal8Bit(gbak.readAll()).trimmed());
}

} // namespace

TRepairRun::TRepairRun(QObject *parent) : QObject(parent) {}

// Closes what a run may have left open; after a finished run the list is already empty and nothing
// happens.
TRepairRun::~TRepairRun()
{
    cleanup();
}

// WorkRoot must end with a slash for this and TempFolder to be right; Execute fills it in and adds
// the slash before using either.
QString TRepairRun::LogsFolder() const
{
    return WorkRoot + QStringLiteral("Errors/");
}

QString TRepairRun::TempFolder() const
{
    return WorkRoot + QStringLiteral("Temp/");
}

// Gives the destination name of a source column: "NAuto" becomes "NL", while "Prix" becomes
// "PRIX".
QString TRepairRun::TransferFieldName(const QString &Source)
{
    return Source.compare(QLatin1String("nauto"), Qt::CaseInsensitive) == 0 ? QStringLiteral("NL")
                                                                            : Source.toUpper();
}

// Builds the statement that would insert a refused row, for the log. Password columns are written
// as '***' unless null, so the log still shows that a null was the value refused. A list of values
// shorter than the columns is completed with NULL, since value(i) gives an invalid variant beyond
// its end.
QString TRepairRun::RefusedRowLine(const QString &Table, const QStringList &Columns,
                                   const QVariantList &Values)
{
    QStringList values;
    for (int i = 0; i < Columns.size(); ++i)
        values << (isPasswordColumn(Columns[i]) && !Values.value(i).isNull() ? QStringLiteral("'***'")
                                                                             : sqlLiteral(Values.value(i)));
    // The three-argument form of arg replaces all the markers in one pass, so a value that itself
    // contains "%2" stays as it is.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
        .arg(Table, Columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void TRepairRun::phase(const QString &Name)
{
    if (PhaseHook)
        PhaseHook(Name);
}

// Works without a label too. User input is held back while events are processed, so the window
// repaints but no click can start something else in the middle of a step.
void TRepairRun::show(const QString &Text)
{
    if (Label)
        Label->setText(Text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QSqlDatabase TRepairRun::openDb(const QString &Name, const QString &File, const QString &Host)
{
    // Embedded (or through the folder's server), with the workstation's database login:
    // never a login written here.
    const DatabaseLogin login = DatabaseLoginSetting();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Name);
    // Registered before the open is tried, so that cleanup also removes a connection that failed
    // to open. Name must not be in use already: addDatabase would replace the connection of that
    // name.
    m_connections << Name;
    db.setHostName(Host);
    db.setDatabaseName(File);
    db.setUserName(login.user);
    db.setPassword(login.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") +
                         (ServerCharSet.isEmpty() ? QStringLiteral("UNICODE_FSS") : ServerCharSet));
    if (!db.open())
        throw Exception(QStringLiteral("La base de données « %1 » ne peut pas être ouverte.\r%2")
                            .arg(QFileInfo(File).fileName(), serverText(db.lastError())));
    return db;
}

// Closes and removes every registered connection. The inner block lets the local handle go before
// removeDatabase, which requires that no copy is left; callers must likewise release their own
// QSqlDatabase and QSqlQuery objects first. The false argument avoids opening a closed connection
// just to close it. A second call finds an empty list.
void TRepairRun::cleanup()
{
    for (const QString &name : std::as_const(m_connections)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    m_connections.clear();
}

// Strips triggers, procedures, views and key constraints from a database while leaving its tables
// and rows. Execute calls it on the working copy of the old database only; the new one needs its
// keys to refuse bad rows.
void TRepairRun::dropDatabaseObjects(QSqlDatabase &Db)
{
    struct Kind {
        const char *Catalogue;
        const char *Statement; // %1 first column, %2 second
    };
    // The order matters: triggers go first because they may use the procedures, and "FOREIGN KEY"
    // sorts before "UNIQUE", so references go before the keys they point to, and primary keys come
    // last. In the dependency tests an object's use of itself is not counted, so a recursive
    // procedure can still be dropped.
    static const Kind kinds[] = {
        {"SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0", "DROP TRIGGER %1"},
        // Only what nothing else uses: a drop the server refuses leaves the object held in
        // its cache, and a later drop of it would wait for ever.
        {"SELECT P.RDB$PROCEDURE_NAME FROM RDB$PROCEDURES P WHERE P.RDB$SYSTEM_FLAG=0 AND NOT EXISTS "
         "(SELECT 1 FROM RDB$DEPENDENCIES D WHERE D.RDB$DEPENDED_ON_NAME=P.RDB$PROCEDURE_NAME "
         "AND D.RDB$DEPENDENT_NAME<>P.RDB$PROCEDURE_NAME)",
         "DROP PROCEDURE %1"},
        {"SELECT DISTINCT V.RDB$VIEW_NAME FROM RDB$VIEW_RELATIONS V WHERE NOT EXISTS "
         "(SELECT 1 FROM RDB$DEPENDENCIES D WHERE D.RDB$DEPENDED_ON_NAME=V.RDB$VIEW_NAME "
         "AND D.RDB$DEPENDENT_NAME<>V.RDB$VIEW_NAME)",
         "DROP VIEW %1"},
        {"SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
         "WHERE RDB$CONSTRAINT_TYPE IN ('FOREIGN KEY', 'UNIQUE') ORDER BY RDB$CONSTRAINT_TYPE",
         "ALTER TABLE %1 DROP CONSTRAINT %2"},
        {"SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
         "WHERE RDB$CONSTRAINT_TYPE='PRIMARY KEY'",
         "ALTER TABLE %1 DROP CONSTRAINT %2"},
    };
    // A drop may wait for another one (a procedure used by a trigger): passes repeat while
    // they free something, and never more than MaxDropPasses.
    for (int pass = 0; pass < MaxDropPasses; ++pass) {
        bool dropped = false;
        for (const Kind &k : kinds) {
            // A fresh attachment for each kind: a refused drop leaves the object in this
            // attachment's cache, where a later drop of it would wait for ever.
            Db.close();
            if (!Db.open())
                throw Exception(serverText(Db.lastError()));
            // The names are gathered and the query closed before the first drop, so no catalogue
            // cursor is open while the definitions change.
            QStringList statements;
            {
                QSqlQuery q(Db);
                q.setForwardOnly(true);
                if (!q.exec(QString::fromLatin1(k.Catalogue)))
                    throw Exception(serverText(q.lastError()));
                while (q.next()) {
                    QString statement = QString::fromLatin1(k.Statement);
                    statement.replace(QStringLiteral("%1"), quoted(q.value(0).toString()));
                    statement.replace(QStringLiteral("%2"), quoted(q.value(1).toString()));
                    statements << statement;
                }
            }
            for (const QString &s : std::as_const(statements)) {
                show(s);
                // A refusal is not an error here: the object is left for a later pass, and only a
                // success asks for another one.
                if (runDdl(Db, s))
                    dropped = true;
            }
        }
        // Each pass drops what the previous one freed; a pass that removed nothing ends it.
        if (!dropped)
            return;
    }
}

// Selects just the triggers in the opposite state, so switching off lists those whose inactive
// flag is 0 or null, and switching on those at 1. Unlike dropDatabaseObjects it stops at the first
// refusal, because a transfer with some triggers still active would alter the copied figures.
void TRepairRun::setTriggersActive(QSqlDatabase &Db, bool Active)
{
    QStringList names;
    {
        QSqlQuery q(Db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG=0 "
                                   "AND COALESCE(RDB$TRIGGER_INACTIVE, 0)=%1")
                        .arg(Active ? 1 : 0)))
            throw Exception(serverText(q.lastError()));
        while (q.next())
            names << q.value(0).toString();
    }
    for (const QString &n : std::as_const(names)) {
        QString error;
        if (!runDdl(Db,
                    QStringLiteral("ALTER TRIGGER %1 %2")
                        .arg(quoted(n), Active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")),
                    &error))
            throw Exception(error);
    }
}

// Copies one line of the map. SourceText goes unchanged after FROM and may carry a condition;
// DestText is reduced to its table name. A missing destination table or an unreadable source is
// logged and skipped, so the other tables still go through, while a failed commit or index change
// throws and ends the run.
void TRepairRun::transferTable(QSqlDatabase &Src, QSqlDatabase &Dst, const QString &SourceText,
                               const QString &DestText, QStringList &Log)
{
    const QString destTable = tableOf(DestText);
    Log << QStringLiteral(">> ") + SourceText.toUpper();
    // Computed columns are worked out by the server and cannot be written, so they must stay out
    // of the INSERT.
    QSet<QString> computed;
    for (const QString &c :
         namesOf(Dst,
                 QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS A, RDB$FIELDS B "
                                "WHERE (A.RDB$FIELD_SOURCE=B.RDB$FIELD_NAME) AND "
                                "(B.RDB$COMPUTED_SOURCE IS NOT NULL) AND (A.RDB$RELATION_NAME=?)"),
                 destTable))
        computed.insert(c.toUpper());
    const QSqlRecord dest = Dst.record(destTable);
    if (dest.isEmpty()) {
        Log << QStringLiteral("La table %1 n'existe pas dans le nouveau dossier.").arg(destTable);
        return;
    }
    // Only used to show progress; if the count fails it stays 0 and the progress reads 100.
    int total = 0;
    {
        QSqlQuery n(Src);
        if (n.exec(QStringLiteral("SELECT COUNT(*) FROM ") + SourceText) && n.next())
            total = n.value(0).toInt();
    }
    QSqlQuery src(Src);
    src.setForwardOnly(true);
    if (!src.exec(QStringLiteral("SELECT * FROM ") + SourceText)) {
        Log << serverText(src.lastError());
        return;
    }
    show(QStringLiteral("Traitement de \r") + SourceText);

    // Destination column -> source column; a writable column of the same name, or the one
    // TransferFieldName names.
    const QSqlRecord source = src.record();
    // Three parallel lists: entry c holds the destination column, the position it is read from in
    // the source row, and the type its value is bound as.
    QStringList columns;
    QList<int> from;
    QList<QMetaType> types;
    for (int i = 0; i < source.count(); ++i) {
        const QString name = source.fieldName(i).trimmed().toUpper();
        // A column normally yields the same name twice, which changes nothing. NAUTO yields NAUTO
        // and NL, and fills whichever of them the destination has, or both.
        for (const QString &target : {name, TransferFieldName(name)}) {
            const int d = dest.indexOf(target);
            if (d < 0 || computed.contains(target))
                continue;
            // A column may appear once only in an INSERT, so a later source column takes over the
            // earlier one's place: with NL at position 1 and NAUTO at position 4, NL ends up
            // reading position 4.
            const qsizetype at = columns.indexOf(target);
            if (at >= 0) {
                from[at] = i;
                continue;
            }
            columns << target;
            from << i;
            types << dest.field(d).metaType();
        }
    }
    if (columns.isEmpty())
        return;
    QStringList marks, quotedColumns;
    for (const QString &c : std::as_const(columns)) {
        marks << QStringLiteral("?");
        quotedColumns << quoted(c);
    }
    // The table's plain indexes are built once after the copy rather than kept up to date
    // row after row; its keys and unique indexes stay active, so that a row they refuse is
    // refused (and logged) on its own.
    const QStringList plainIndexes =
        namesOf(Dst,
                QStringLiteral("SELECT I.RDB$INDEX_NAME FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME=? "
                               "AND COALESCE(I.RDB$SYSTEM_FLAG, 0)=0 AND COALESCE(I.RDB$UNIQUE_FLAG, 0)=0 "
                               "AND COALESCE(I.RDB$INDEX_INACTIVE, 0)=0 AND NOT EXISTS (SELECT 1 FROM "
                               "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME=I.RDB$INDEX_NAME)"),
                destTable);
    // The list was read while these indexes were active, and the same list serves to switch them
    // back on, so an index already inactive in the new database is left alone.
    const auto setIndexes = [&](bool Active) {
        for (const QString &index : std::as_const(plainIndexes)) {
            QString error;
            if (!runDdl(
                    Dst,
                    QStringLiteral("ALTER INDEX %1 %2")
                        .arg(quoted(index), Active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")),
                    &error))
                throw Exception(error);
        }
    };
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(destTable), quotedColumns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    // A statement belongs to the transaction it was prepared in: each batch prepares it anew.
    QSqlQuery ins(Dst);
    const auto begin = [&] {
        if (!Dst.transaction())
            throw Exception(serverText(Dst.lastError()));
        ins = QSqlQuery(Dst);
        if (!ins.prepare(insert))
            throw Exception(serverText(ins.lastError()));
    };
    // Has to run before begin: each index change opens a transaction of its own, and the
    // connection can hold only one at a time.
    setIndexes(false);
    // A table whose INSERT cannot be prepared is logged and skipped; its transaction is rolled
    // back first so that the indexes can be switched on again.
    try {
        begin();
    } catch (const Exception &e) {
        Dst.rollback();
        Log << e.Message;
        setIndexes(true);
        return;
    }
    int count = 0;
    QVariantList values;
    while (src.next()) {
        ++count;
        values.clear();
        for (int c = 0; c < columns.size(); ++c) {
            QVariant v = src.value(from[c]);
            const QMetaType t = types[c];
            // A null is bound with the destination's type. For text columns, bytes are decoded as
            // UTF-8 and a value of blanks only becomes null, but any other text keeps its blanks:
            // " AB " is copied as it is.
            if (v.isNull()) {
                v = QVariant(t);
            } else if (t.id() == QMetaType::QString) {
                const QString text =
                    v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
                v = text.trimmed().isEmpty() ? QVariant(t) : QVariant(text);
            }
            values << v;
            ins.bindValue(c, v);
        }
        // The server's reason and the full row go to the log, and the copy continues with the next
        // row.
        if (!ins.exec())
            Log << serverText(ins.lastError()) << RefusedRowLine(destTable, columns, values);
        // After 1000 rows of 2500 the batch is committed, a new one begun and 1000 * 100 / 2500 =
        // 40 reported. The statement is finished first because it belongs to the transaction being
        // closed.
        if (count % 1000 == 0) {
            // Committed in batches: the server keeps no growing transaction.
            ins.finish();
            if (!Dst.commit())
                throw Exception(serverText(Dst.lastError()));
            begin();
            if (OnProgress)
                OnProgress(total > 0 ? qRound(count * 100.0 / total) : 100,
                           QStringLiteral("%1/%2").arg(count).arg(total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    ins.finish();
    // Commits the rows since the last full batch. It must come before the indexes are switched on,
    // which needs the connection free of a transaction.
    if (!Dst.commit())
        throw Exception(serverText(Dst.lastError()));
    setIndexes(true);
    if (OnProgress)
        OnProgress(100, QStringLiteral("%1/%2").arg(count).arg(total));
}

// Adjusts the option bits carried over from the old folder, according to the version in the copied
// ENTREPRISE row. The tests are independent, so version 30 goes through all four and version 65
// only through the last; bits 3 and 8 are cleared for every version. Without an ENTREPRISE row
// nothing is done.
void TRepairRun::fixOptions(QSqlDatabase &Dst)
{
    int version = 0, typegest = 0;
    QVariant code;
    {
        QSqlQuery q(Dst);
        if (!q.exec(QStringLiteral("SELECT FIRST 1 CODE, DBVERSION, TYPEGEST FROM ENTREPRISE")))
            throw Exception(serverText(q.lastError()));
        if (!q.next())
            return;
        code = q.value(0);
        version = q.value(1).toInt();
        typegest = q.value(2).toInt();
    }
    TFlagArray flags = IntToBits(typegest);
    const auto exec = [&Dst](const QString &sql) {
        QSqlQuery q(Dst);
        if (!q.exec(sql))
            throw Exception(serverText(q.lastError()));
    };
    if (version < 32)
        for (int f : {0, 1, 2, 10, 17, 30})
            flags[f] = false;
    if (version < 39) {
        // The option is carried over to the COMMERCIAUX rows before its bit is cleared; the other
        // way round, the setting would be lost.
        if (flags[14])
            exec(QStringLiteral("UPDATE COMMERCIAUX SET TLIVRAISONS=1"));
        flags[14] = false;
    }
    if (version < 60)
        flags[12] = false;
    if (version < 70 && flags[13]) {
        flags[13] = false;
        DBVersion = TDM::RequiredDBVersion;
        const QString file = ProgramFolder + QStringLiteral("70.fr");
        if (QFileInfo::exists(file))
            RunSqlScript(Label, Dst, file, LogsFolder() + QStringLiteral("70.txt"));
    }
    flags[3] = false;
    flags[8] = false;
    // Writes back to the very row that was read, found by its CODE.
    QSqlQuery u(Dst);
    u.prepare(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=? WHERE CODE=?"));
    u.addBindValue(BitsToInt(flags));
    u.addBindValue(code);
    if (!u.exec())
        throw Exception(serverText(u.lastError()));
}

// Reads the version of the database at Host and Path, or gives -1 when it cannot be opened or
// read, so callers compare instead of catching. It ends with cleanup, which closes all registered
// connections and not just its own; no other may be in use at that moment.
int TRepairRun::versionOn(const QString &Host, const QString &Path)
{
    const QString name = QStringLiteral("repair-look-") + QUuid::createUuid().toString(QUuid::Id128);
    int version = -1;
    try {
        QSqlDatabase db = openDb(name, Path, Host);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT FIRST 1 DBVERSION FROM ENTREPRISE")) && q.next())
            version = q.value(0).toInt();
    } catch (const Exception &) {
    }
    cleanup();
    return version;
}

void TRepairRun::replaceOnServer(const QString &DestFile, const QString &NewBackup, const QString &OldBackup,
                                 const QString &Host, const QString &Path, bool &KeepOldBackup)
{
    // Firebird's form for a database behind a server: host "srv" and path "/data/x.fdb" give
    // "srv:/data/x.fdb".
    const QString spec = Host + QLatin1Char(':') + Path;
    // The server cannot rename a file for us: the new database is restored over the old one,
    // and the copy read at the start puts the old one back should that fail.
    runGbak({QStringLiteral("-b"), QStringLiteral("-g"), DestFile, NewBackup},
            QStringLiteral("Le nouveau dossier n'a pas pu être préparé pour le serveur."));
    phase(QStringLiteral("envoi"));
    // The -rep option lets gbak write over an existing database, which -c alone refuses. Success
    // is not taken from gbak alone: the database must also open on the server and show the
    // required version, and a result of -1 counts as a failure.
    try {
        runGbak({QStringLiteral("-c"), QStringLiteral("-rep"), NewBackup, spec},
                QStringLiteral("Le nouveau dossier n'a pas pu être installé sur le serveur %1.").arg(Host));
        phase(QStringLiteral("installé"));
        if (versionOn(Host, Path) != TDM::RequiredDBVersion)
            throw Exception(
                QStringLiteral("Le nouveau dossier n'a pas pu être vérifié sur le serveur %1.").arg(Host));
    } catch (const Exception &e) {
        // Refused before it began (a workstation came back): the old database is still there.
        if (versionOn(Host, Path) == m_oldVersion)
            throw;
        try {
            runGbak({QStringLiteral("-c"), QStringLiteral("-rep"), OldBackup, spec},
                    QStringLiteral("L'ancien dossier n'a pas pu être remis sur le serveur."));
        } catch (const Exception &again) {
            // Tells Execute's failure path to leave the backup on disk: at this point it is the
            // copy the user is pointed to for getting the old folder back.
            KeepOldBackup = true;
            throw Exception(
                e.Message + QLatin1Char('\r') + again.Message +
                QStringLiteral("\rSa copie est conservée dans %1").arg(QDir::toNativeSeparators(OldBackup)));
        }
        throw Exception(e.Message + QStringLiteral("\rL'ancien dossier a été remis en place."));
    }
}

// "/data/Cafe.QVB" at 14:05:09 on 3 May 2024 gives
// "/data/Cafe-avant-reparation-20240503-140509.QVB". Two calls within the same second give the
// same name; QFile::copy then refuses to overwrite the first copy.
QString TRepairRun::KeptFileName(const QString &File, const QDateTime &At)
{
    const QFileInfo info(File);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral("-avant-reparation-") + At.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QLatin1Char('.') + info.suffix();
}

void TRepairRun::Execute()
{
    // Filled again only once the folder's file has really been replaced, so a failed run reports
    // no kept file.
    m_keptFile.clear();
    const QString file = FolderFile.isEmpty() ? DbFolder + DbName + DotDbExt : FolderFile;
    // A folder of another computer is reached through its server only: read there into a
    // copy of this computer, and the new database written back there at the end.
    const DatabaseTarget target =
        FolderFile.isEmpty() ? ResolveDatabaseTarget(DbServer, DbFolder, DbName, DotDbExt) : DatabaseTarget{};
    const bool remote = !target.host.isEmpty();
    const QString remoteSpec = target.host + QLatin1Char(':') + target.path;
    if (WorkRoot.isEmpty())
        WorkRoot = LocalAppDataFolder() + QStringLiteral("qolma/");
    if (ProgramFolder.isEmpty())
        ProgramFolder = ExeFolder;
    if (!WorkRoot.endsWith(QLatin1Char('/')))
        WorkRoot += QLatin1Char('/');
    const QFileInfo info(file);
    const QString srcCopy = TempFolder() + info.completeBaseName() + QStringLiteral("-ancien") + DotDbExt;
    const QString destFile = TempFolder() + info.completeBaseName() + DotDbExt;
    // Placed beside the folder's file, not in the temporary folder: the final rename must stay
    // within one file system.
    const QString replacement = file + QStringLiteral(".nouveau");
    const QString oldBackup = TempFolder() + info.completeBaseName() + QStringLiteral("-ancien.fbk");
    const QString newBackup = TempFolder() + info.completeBaseName() + QStringLiteral(".fbk");
    bool keepOldBackup = false;
    QString kept;
    try {
        FirebirdClientPath();
        if (!remote && !info.exists())
            throw Exception(QStringLiteral("Le fichier du dossier est introuvable :\r%1").arg(file));
        if (!remote) {
            // The folder's file as it stands (damaged, perhaps) is kept beside it before anything
            // reads it: whatever the run cannot carry over is still there to be looked at.
            kept = KeptFileName(file, QDateTime::currentDateTime());
            // The name is cleared on failure because the handler below deletes whatever it names,
            // and the file in the way may not belong to this run.
            if (!QFile::copy(file, kept)) {
                kept.clear();
                throw Exception(
                    QStringLiteral("Impossible de garder une copie du dossier à côté de lui, dans %1")
                        .arg(info.absolutePath()));
            }
        }
        QDir().mkpath(LogsFolder());
        QDir().mkpath(TempFolder());
        // Leftovers of an earlier run must go first: neither QFile::copy nor gbak -c writes over
        // an existing file.
        for (const QString &f : {srcCopy, destFile, oldBackup, newBackup})
            QFile::remove(f);

        show(QStringLiteral("Extraction de la base originale"));
        ShowOperation(QStringLiteral("Extraction de la base originale"),
                      QStringLiteral("Extraction en cours ..."));
        phase(QStringLiteral("copie"));
        if (remote) {
            // Read only, without collecting old row versions: the folder stays as it was.
            runGbak({QStringLiteral("-b"), QStringLiteral("-g"), remoteSpec, oldBackup},
                    QStringLiteral("Le dossier n'a pas pu être lu sur le serveur %1.").arg(target.host));
            runGbak({QStringLiteral("-c"), oldBackup, srcCopy},
                    QStringLiteral("Impossible de copier le dossier dans %1").arg(TempFolder()));
        } else if (!QFile::copy(file, srcCopy)) {
            throw Exception(QStringLiteral("Impossible de copier le dossier dans %1").arg(TempFolder()));
        } else if (!CompleteCutCopy(srcCopy, CheckFolderFile(srcCopy))) {
            // A file cut short: its copy is made whole with empty pages, so that what was kept
            // is read; the tables that lost pages say so in the transfer log.
            throw Exception(
                QStringLiteral("Impossible de compléter la copie du dossier dans %1").arg(TempFolder()));
        }
        // The plain template is preferred; failing that, it is unpacked from the compressed copy,
        // which needs the data module, and renamed to the working name.
        const QString templateFile = ProgramFolder + QStringLiteral("QVK.QVB");
        if (QFileInfo::exists(templateFile)) {
            if (!QFile::copy(templateFile, destFile))
                throw Exception(QStringLiteral(
                    "Il n'est pas possible de compléter l'opération. BD en cours d'utilisation."));
        } else if (DM && QFileInfo::exists(ProgramFolder + CopyTempExt)) {
            DM->RestoreFile(ProgramFolder + CopyTempExt, TempFolder());
            if (!QFile::rename(TempFolder() + QStringLiteral("QVK.QVB"), destFile))
                throw Exception(QStringLiteral(
                    "Il n'est pas possible de compléter l'opération. BD en cours d'utilisation."));
        } else {
            throw Exception(
                QStringLiteral("Le modèle de dossier est introuvable.\rPensez à réinstaller le programme"));
        }
        // QFile::copy also copies the permissions, so a read-only template or folder file would
        // give a working copy that cannot be written.
        for (const QString &f : {srcCopy, destFile})
            QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
        CloseOperation();

        const QString tag = QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase src = openDb(QStringLiteral("repair-src-") + tag, srcCopy);
        QSqlDatabase dst = openDb(QStringLiteral("repair-dst-") + tag, destFile);
        // Stays 1 when the query fails or finds no row, and then no client code rule is applied. A
        // null NCLIENT counts as 0 and gets the rule after the transfer.
        int nclient = 1;
        {
            QSqlQuery q(src);
            if (q.exec(QStringLiteral("SELECT FIRST 1 DBVERSION, NCLIENT FROM ENTREPRISE")) && q.next()) {
                m_oldVersion = q.value(0).toInt();
                nclient = q.value(1).isNull() ? 0 : q.value(1).toInt();
            }
        }
        // The conversion scripts and the transfer run with the global version set to the old
        // folder's; it is raised to the required one before Procédures.fr.
        DBVersion = m_oldVersion;

        phase(QStringLiteral("suppression"));
        dropDatabaseObjects(src);
        phase(QStringLiteral("conversion"));
        // Scripts are optional: one that does not exist in the program folder is skipped without a
        // message.
        const auto script = [this](QSqlDatabase &db, const char *name, const char *log) {
            const QString f = ProgramFolder + QString::fromUtf8(name);
            if (QFileInfo::exists(f))
                RunSqlScript(Label, db, f, LogsFolder() + QString::fromLatin1(log));
        };
        script(src, "Màj.fr", "Conversions.txt");
        dropDatabaseObjects(src);
        show(QStringLiteral("Traitement en cours ..."));
        script(src, "VX.fr", "VX.txt");
        // The copied rows carry their own totals and stock: the new database's triggers
        // stay off while they arrive.
        setTriggersActive(dst, false);
        script(dst, "Supp.fr", "Completed.txt");

        phase(QStringLiteral("transfert"));
        QStringList log;
        QFile map(ProgramFolder + QStringLiteral("Files.fr"));
        if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Exception(QStringLiteral("Le fichier « Files.fr » est introuvable."));
        const QStringList entries = QString::fromUtf8(map.readAll()).split(QLatin1Char('\n'));
        // Each useful line reads "source;destination", cut at the first semicolon: "Clients where
        // CODE>0;CLIENTS" copies the chosen rows into CLIENTS. Blank lines, lines starting with
        // "--" and lines without a semicolon are ignored. Tables are copied in file order with the
        // new database's keys active, so a table must come after those its foreign keys refer to.
        for (const QString &line : entries) {
            const qsizetype semi = line.indexOf(QLatin1Char(';'));
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--")) || semi < 0)
                continue;
            transferTable(src, dst, line.left(semi).trimmed(), line.mid(semi + 1).trimmed(), log);
        }
        QFile transfer(LogsFolder() + QStringLiteral("Transfert.txt"));
        // The run goes on even if the log cannot be written.
        if (transfer.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            transfer.write(log.join(QLatin1Char('\n')).toUtf8());
        transfer.close();
        if (OnProgress)
            OnProgress(-1, QStringLiteral("..."));
        // Only after the last row has arrived: from here on, the changes made by procedures and
        // scripts fire the triggers as usual.
        setTriggersActive(dst, true);
        if (nclient == 0) {
            QSqlQuery q(dst);
            if (!q.exec(QStringLiteral("EXECUTE PROCEDURE SET_CLIENT_CODE_RULE(1)")))
                throw Exception(serverText(q.lastError()));
        }

        phase(QStringLiteral("options"));
        fixOptions(dst);

        phase(QStringLiteral("stock"));
        show(QStringLiteral("Recalcul des valeurs de stock ..."));
        DBVersion = TDM::RequiredDBVersion;
        script(dst, "Procédures.fr", "Finish.txt");
        {
            QSqlQuery q(dst);
            if (!q.exec(QStringLiteral("EXECUTE PROCEDURE STOCK_RECALC_ALL")))
                throw Exception(serverText(q.lastError()));
            q.finish();
            QSqlQuery v(dst);
            // Stamped after the recalculation has succeeded; the check made before the replacement
            // looks for exactly this version.
            if (!v.exec(QStringLiteral("UPDATE ENTREPRISE SET DBVERSION=%1").arg(TDM::RequiredDBVersion)))
                throw Exception(serverText(v.lastError()));
        }
        // These two handles would otherwise still refer to the connections that cleanup removes.
        src = QSqlDatabase();
        dst = QSqlDatabase();
        cleanup();

        // Phase A: the new database is made ready beside the folder's file.
        show(QStringLiteral("Phase de transtion : Phase A"));
        ShowOperation(QStringLiteral("Sauvegarde du nouveau dossier"),
                      QStringLiteral("Sauvegarde en cours ..."));
        phase(QStringLiteral("remplacement"));
        {
            // The new database must open at the current version before it replaces anything.
            QSqlDatabase check = openDb(QStringLiteral("repair-check-") + tag, destFile);
            QSqlQuery q(check);
            if (!q.exec(QStringLiteral("SELECT FIRST 1 DBVERSION FROM ENTREPRISE")) || !q.next() ||
                q.value(0).toInt() != TDM::RequiredDBVersion)
                throw Exception(QStringLiteral("Le nouveau dossier n'a pas pu être vérifié."));
        }
        cleanup();
        // Phase B: the new database takes the folder's place.
        show(QStringLiteral("Phase de transtion : Phase B"));
        ShowOperation(QStringLiteral("Installtion du nouveau dossier"),
                      QStringLiteral("Remplacement de l'ancien dossier en cours ..."));
        phase(QStringLiteral("installation"));
        // Looked at only now: even a look attaches to the file, which must stay untouched
        // by any run that stops earlier. A workstation that came back meanwhile keeps it.
        const QString busy =
            remote ? FolderInUseRefusal(DbServer, DbFolder, DbName, DotDbExt)
                   : FolderInUseRefusal(QString(), info.absolutePath() + QLatin1Char('/'),
                                        info.completeBaseName(), QLatin1Char('.') + info.suffix());
        // A non-empty text is the reason the folder cannot be taken over, and is added to the
        // message.
        if (!busy.isEmpty())
            throw Exception(
                QStringLiteral(
                    "Il n'est pas possible de compléter l'opération. BD en cours d'utilisation.\r") +
                busy);
        if (remote) {
            // The server path ends here without a kept file; its old copy was oldBackup, removed
            // once the new database has been verified.
            replaceOnServer(destFile, newBackup, oldBackup, target.host, target.path, keepOldBackup);
            for (const QString &f : {srcCopy, destFile, oldBackup, newBackup})
                QFile::remove(f);
            CloseOperation();
            return;
        }
        QFile::remove(replacement);
        if (!QFile::copy(destFile, replacement))
            throw Exception(
                QStringLiteral("Impossible d'écrire le nouveau dossier dans %1").arg(info.absolutePath()));
        // On POSIX systems rename puts the new file in place of the old one in a single step, so
        // the folder's name points to a complete database before and after, and a failure leaves
        // the old file where it was.
        if (std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) != 0)
            throw Exception(QStringLiteral("Impossible de remplacer le fichier du dossier."));
        m_keptFile = kept;
        for (const QString &f : {srcCopy, destFile, oldBackup, newBackup})
            QFile::remove(f);
        CloseOperation();
    } catch (const Exception &e) {
        CloseOperation();
        // The handles declared in the try block are already destroyed here, so the connections can
        // be removed and the files they held deleted.
        cleanup();
        QFile::remove(replacement);
        // The folder's file stays as it was: its copy is not needed.
        if (!kept.isEmpty())
            QFile::remove(kept);
        for (const QString &f : {srcCopy, destFile, newBackup})
            QFile::remove(f);
        // Kept only when replaceOnServer could not put the old database back; the message then no
        // longer claims that the folder is unchanged.
        if (!keepOldBackup)
            QFile::remove(oldBackup);
        throw Exception(
            (keepOldBackup
                 ? QStringLiteral("La mise à jour du dossier a échoué.\r")
                 : QStringLiteral(
                       "La mise à jour du dossier a échoué ; le dossier est resté tel qu'il était.\r")) +
            e.Message);
    }
}
