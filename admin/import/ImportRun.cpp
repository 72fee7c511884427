/*
 * Copies products, third parties, documents and payments from a second Firebird database into the
 * one behind DM, matching references by label or text code because the two folders number their
 * rows differently. OpenSource() must succeed first; Execute() then empties the maps of the
 * previous run, opens a batch and hands over to run(), which takes the chosen parts in a fixed
 * order. Source rows come through sourceRows() or forEachSourceRow(), the Create methods find or
 * insert what those rows refer to, and insertRow() writes the translated row. m_labels, m_tiers
 * and m_products map source codes to destination keys for the length of a run. endDocument()
 * commits between whole documents, and an exception rolls back the current batch only.
 */
#include "admin/import/ImportRun.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>

namespace
{

// Stands for "no row" in several reference columns, beside 0. newKey() draws below it, so a
// created row can never be mistaken for it.
constexpr int None = 2147483647;

// The server's own message is preferred; the general text of the Qt error is used only when the
// driver gives none.
QString serverText(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// Builds the log line of a statement, not SQL to run: the values follow as a trailing comment,
// e.g. "... WHERE CODE=?  -- 12". The statement itself is executed with bound values.
QString bound(const QString &Sql, const QVariantList &Binds)
{
    QStringList values;
    for (const QVariant &v : Binds)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return values.isEmpty() ? Sql : Sql + QStringLiteral("  -- ") + values.join(QStringLiteral(", "));
}

// Shared by the refusals of OpenSource() and by Execute() when no source is open.
const QString BadSource = QStringLiteral("Base de données incorrecte.");

} // namespace

// A reference translated by its label (see findOrCreate).
struct TImportRun::Label {
    // The four arguments are what every reference must decide; the options below keep their
    // defaults unless a Create method changes them before calling findOrCreate().
    Label(const QString &T, const QString &C, const QHash<int, int> &F, int N)
        : Table(T), Column(C), Fixed(F), NoneResult(N)
    {
    }
    QString Table;
    QString Column;
    QHash<int, int> Fixed; // source codes answered without any lookup
    int NoneResult = None; // no source row, or a label that cannot be read
    // A null label, or one made of spaces, gives NoneResult instead of a row without a name.
    bool BlankIsNone = false;
    // The label is trimmed before it is searched for and before it is written, so " Gros " finds
    // or creates "Gros".
    bool Trim = false;
    // How a created row gets its key: drawn at random, one above the highest, or the source's own
    // code when the destination has it free.
    enum { RandomKey, MaxPlusOne, SourceKey } Key = RandomKey;
    // Only CODE and the label are written; the other columns of the source row are left to the
    // destination's defaults.
    bool OnlyLabel = false;
    std::function<void(QHash<QString, QVariant> &Set, const QSqlRecord &Row)> Translate;
};

TImportRun::TImportRun(QObject *parent) : QObject(parent) {}

// The working log file goes with the object, so SaveLog() has to be called before this point.
TImportRun::~TImportRun()
{
    m_destStatements.clear();
    CloseSource();
    if (m_logFile.isOpen()) {
        m_logFile.close();
        m_logFile.remove();
    }
}

// Looks the connection up by name each time and keeps no handle, since a handle kept alive would
// hinder removeDatabase() in CloseSource().
QSqlDatabase TImportRun::Source() const
{
    // The false argument stops Qt from opening a closed connection here, which lets Execute() test
    // isOpen() for real.
    return QSqlDatabase::database(m_connection, false);
}

void TImportRun::progress(const QString &Label, int Position, int Maximum)
{
    if (OnProgress)
        OnProgress(Label, Position, Maximum);
    // Lets the window repaint during a long run while clicks and keys stay queued, so the user
    // cannot start another action in the middle of the import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Returns false for a blank name or an unknown extension, and throws once a file of an accepted
// kind turns out to be unusable. A database file is opened in place; an archive is first unpacked
// into TempFolder.
bool TImportRun::OpenSource(const QString &FileName)
{
    const QString name = FileName.trimmed();
    if (name.isEmpty())
        return false;
    // The suffix is put in upper case, so the comparison with the known extensions does not depend
    // on how the user's file is written.
    const QString ext = QLatin1Char('.') + QFileInfo(name).suffix().toUpper();
    QString file = name;
    if (ext == DotDbExt) {
        // Used as it stands.
    } else if (ext == QLatin1Char('.') + CopyExt) {
        if (!DM)
            throw Exception(BadSource);
        QString entry;
        try {
            entry = DM->ArchiveName(name);
        } catch (const Exception &) {
            throw Exception(
                QStringLiteral("Le type d'archive que vous tentez de récuppérer n'est pas valide."));
        }
        if (entry.isEmpty())
            throw Exception(
                QStringLiteral("L'archive depuis laquelle vous tentez de récuppérer les données ne "
                               "contient pas d'éléments valides"));
        // The entry name is joined to TempFolder below, so it must be a bare database file name:
        // one that carries a folder is refused.
        if (!entry.endsWith(DotDbExt) || entry.contains(QLatin1Char('/')) ||
            entry.contains(QLatin1Char('\\')))
            throw Exception(
                QStringLiteral("Le type d'archive que vous tentez de récuppérer n'est pas valide."));
        if (TempFolder.isEmpty())
            TempFolder = LocalAppDataFolder() + QStringLiteral("qolma/Temp/");
        QDir().mkpath(TempFolder);
        try {
            DM->RestoreFile(name, TempFolder, entry);
        } catch (const Exception &e) {
            // The reason given by the restore is added after the general message, on its own line.
            throw Exception(BadSource + QLatin1Char('\r') + e.Message);
        }
        file = QDir(TempFolder).filePath(entry);
        m_unpacked = file;
    } else {
        return false;
    }

    CloseSource();
    // A fresh connection name for each opening keeps it apart from the program's own connection
    // and from earlier ones.
    m_connection = QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::Id128);
    const DatabaseLogin login = DatabaseLoginSetting();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connection);
    db.setDatabaseName(FirebirdDatabasePath(file));
    db.setUserName(login.user);
    db.setPassword(login.password);
    // The character set has to be in the connect options before open(), because Firebird fixes it
    // when the connection is attached.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") +
                         (ServerCharSet.isEmpty() ? QStringLiteral("UNICODE_FSS") : ServerCharSet));
    // The file test comes first, so no connection is attempted on a path that does not exist.
    if (!QFileInfo(file).isFile() || !db.open())
        throw Exception(BadSource);
    // A database of this program at this version, holding every table the import reads.
    QSqlQuery v(db);
    if (!v.exec(QStringLiteral("SELECT FIRST 1 DBVERSION FROM ENTREPRISE")) || !v.next())
        throw Exception(BadSource);
    const int version = v.value(0).toInt();
    // Only the exact version is accepted, older or newer being refused alike: insertRow() pairs
    // columns by name and converts nothing between versions.
    if (version != TDM::RequiredDBVersion)
        throw Exception(QStringLiteral("La source de données a été créée par une autre version du programme "
                                       "(version %1) : elle ne peut pas être importée.")
                            .arg(version));
    static const char *const tables[] = {"PRODUITS",  "CLIENTS", "BL",         "DETAILBL",     "BE",
                                         "DETAILSBR", "BEI",     "DETAILSBEI", "REGLEMENT_C",  "DETAILS_C",
                                         "LOTS",      "FAMILLE", "CODEBARRE",  "PRIXPRODUITS", "TPRIX"};
    // record() comes back empty for a table the connection does not know, which makes it a test of
    // existence.
    for (const char *t : tables)
        if (db.record(QString::fromLatin1(t)).isEmpty())
            throw Exception(BadSource);
    return true;
}

void TImportRun::CloseSource()
{
    // Prepared statements hold on to the connection, so they go before it is closed and removed.
    m_sourceStatements.clear();
    if (m_connection.isEmpty())
        return;
    {
        // The handle lives in its own block: it must be destroyed before removeDatabase(), which
        // otherwise finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    if (!m_unpacked.isEmpty())
        QFile::remove(m_unpacked);
    m_unpacked.clear();
}

// ---- Reading and writing ------------------------------------------------------------------

void TImportRun::log(const QString &Line)
{
    // The whole log goes to its working file; the run keeps only the latest lines, so that a
    // year of documents does not grow the program's memory.
    if (!m_logFile.isOpen()) {
        if (TempFolder.isEmpty())
            TempFolder = LocalAppDataFolder() + QStringLiteral("qolma/Temp/");
        QDir().mkpath(TempFolder);
        m_logFile.setFileName(QDir(TempFolder)
                                  .filePath(QStringLiteral("UI-") +
                                            QUuid::createUuid().toString(QUuid::Id128) +
                                            QStringLiteral(".txt")));
        // If the file cannot be opened the import goes on: the line still reaches Log, and the
        // next call tries again under a new name.
        m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (m_logFile.isOpen()) {
        m_logFile.write(Line.toUtf8());
        m_logFile.write("\n");
    }
    Log << Line;
    // Trimming waits until the list holds twice the wanted size, then drops to that size. With a
    // limit of K, the line that makes 2K + 1 cuts the list to K, so the cost of the erase is
    // spread over K + 1 lines.
    if (Log.size() > 2 * KeptLogLines)
        Log.erase(Log.begin(), Log.end() - KeptLogLines);
}

// Copies the whole working file, not the shortened Log list. Without a working file the result is
// an empty file and still counts as success.
bool TImportRun::SaveLog(const QString &FileName)
{
    QFile out(FileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (m_logFile.isOpen()) {
        // The file is read back through a second handle, which would miss lines still waiting in
        // the write buffer.
        m_logFile.flush();
        QFile in(m_logFile.fileName());
        if (in.open(QIODevice::ReadOnly))
            while (!in.atEnd())
                out.write(in.read(1 << 20));
    }
    // A write that failed during the copy, on a full disk for instance, is reported here.
    return out.error() == QFileDevice::NoError;
}

// Returns a prepared query from the cache, keyed by the SQL text, so values must be bound and not
// written into the text. The reference points into the cache: callers bind, execute and finish
// with it before anything else asks for a statement.
QSqlQuery &TImportRun::statement(bool Destination, const QString &Sql)
{
    // A statement is prepared once for the run, or once for the batch of documents on the
    // destination (a statement belongs to the transaction it was prepared in).
    QHash<QString, QSqlQuery> &cache = Destination ? m_destStatements : m_sourceStatements;
    // Outside a batch a statement commits on its own, and a kept one would go on reading the
    // folder as it was when it was prepared.
    if (Destination && !m_inBatch)
        cache.clear();
    auto it = cache.find(Sql);
    if (it == cache.end()) {
        QSqlQuery q(Destination ? DM->SQLCon() : Source());
        // Rows are read once from first to last, so the driver need not keep the ones already
        // passed.
        q.setForwardOnly(true);
        if (!q.prepare(Sql))
            throw Exception(serverText(q.lastError()));
        it = cache.insert(Sql, q);
    }
    return it.value();
}

// Reads the complete result into memory before returning. The cached statement is then free again,
// and the caller's loop may safely lead to the same SQL being run.
QList<QSqlRecord> TImportRun::sourceRows(const QString &Sql, const QVariantList &Binds)
{
    log(bound(Sql, Binds));
    QSqlQuery &q = statement(false, Sql);
    for (int i = 0; i < Binds.size(); ++i)
        q.bindValue(i, Binds[i]);
    if (!q.exec())
        throw Exception(serverText(q.lastError()));
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    // finish() closes the cursor but keeps the statement prepared for the next call.
    q.finish();
    return rows;
}

void TImportRun::forEachSourceRow(const QString &Sql, const QVariantList &Binds, const QString &Label,
                                  const std::function<void(const QSqlRecord &Row)> &Each)
{
    // Read as they come: a year of documents is never held in memory at once.
    int total = 0;
    {
        // The same query is counted first to give the progress a maximum, which takes the same
        // bound values a second time.
        const QSqlRecord n = sourceRow(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(Sql), Binds);
        total = n.isEmpty() ? 0 : n.value(0).toInt();
    }
    log(bound(Sql, Binds));
    // A query of its own, outside the cache: it stays open while Each runs, and Each reads other
    // source rows through cached statements.
    QSqlQuery q(Source());
    q.setForwardOnly(true);
    if (!q.prepare(Sql))
        throw Exception(serverText(q.lastError()));
    for (int i = 0; i < Binds.size(); ++i)
        q.bindValue(i, Binds[i]);
    if (!q.exec())
        throw Exception(serverText(q.lastError()));
    int done = 0;
    while (q.next()) {
        // The count was taken by a separate query, so qMax() keeps the maximum from falling below
        // the position if more rows arrive than were counted.
        progress(Label, ++done, qMax(total, done));
        Each(q.record());
    }
}

// Gives an empty record when nothing matches, which callers test with isEmpty(). All matching rows
// are fetched, so it suits searches by key.
QSqlRecord TImportRun::sourceRow(const QString &Sql, const QVariantList &Binds)
{
    const QList<QSqlRecord> rows = sourceRows(Sql, Binds);
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. Callers
// searching for a key rely on isValid() to tell "not found" from a value.
QVariant TImportRun::destValue(const QString &Sql, const QVariantList &Binds)
{
    log(bound(Sql, Binds));
    QSqlQuery &q = statement(true, Sql);
    for (int i = 0; i < Binds.size(); ++i)
        q.bindValue(i, Binds[i]);
    if (!q.exec())
        throw Exception(serverText(q.lastError()));
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}

void TImportRun::destExec(const QString &Sql, const QVariantList &Binds)
{
    log(bound(Sql, Binds));
    QSqlQuery &q = statement(true, Sql);
    for (int i = 0; i < Binds.size(); ++i)
        q.bindValue(i, Binds[i]);
    if (!q.exec())
        throw Exception(serverText(q.lastError()));
    q.finish();
}

// Column lists are asked of the server once per table. Unlike the key maps, Execute() does not
// clear them, since they describe the structure and not the data.
QSqlRecord TImportRun::destRecord(const QString &Table)
{
    auto it = m_records.find(Table);
    if (it == m_records.end())
        it = m_records.insert(Table, DM->SQLCon().record(Table));
    return it.value();
}

// If the transaction cannot be started m_inBatch is false: statement() then keeps no destination
// statement and endDocument() has nothing to commit.
void TImportRun::beginBatch()
{
    m_destStatements.clear();
    m_inBatch = DM->SQLCon().transaction();
    m_batchDocuments = 0;
}

// Called after each product, third party, document or payment that was handled. With
// DocumentsPerBatch = N, the first N - 1 calls only count and the Nth commits and opens the next
// batch; Last commits whatever has been gathered, however little.
void TImportRun::endDocument(bool Last)
{
    // Documents are written whole, a batch at a time: a run stopped by an error leaves no
    // document without some of its lines (a document found again is never completed).
    if (!m_inBatch || (++m_batchDocuments < DocumentsPerBatch && !Last))
        return;
    m_destStatements.clear();
    // m_inBatch is still true when the commit fails, so the exception leads Execute() to
    // abandonBatch() and its rollback.
    if (!DM->SQLCon().commit())
        throw Exception(serverText(DM->SQLCon().lastError()));
    m_inBatch = false;
    if (!Last)
        beginBatch();
}

void TImportRun::abandonBatch()
{
    m_destStatements.clear();
    if (m_inBatch)
        DM->SQLCon().rollback();
    m_inBatch = false;
    // What the batch created is gone with it.
    m_products.clear();
    // A key kept here would point to a row that the rollback removed.
    m_tiers.clear();
    m_labels.clear();
}

// Finds the columns Firebird calculates itself, as it refuses an INSERT that names one of them.
// The answer is kept per table.
QSet<QString> TImportRun::computedColumns(const QString &Table)
{
    if (m_computed.contains(Table))
        return m_computed.value(Table);
    QSet<QString> out;
    QSqlQuery c(DM->SQLCon());
    c.prepare(
        QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS A, RDB$FIELDS B "
                       "WHERE A.RDB$FIELD_SOURCE=B.RDB$FIELD_NAME AND B.RDB$COMPUTED_SOURCE IS NOT NULL "
                       "AND A.RDB$RELATION_NAME=?"));
    // The system tables store unquoted names in upper case, so Table has to be given that way.
    c.addBindValue(Table);
    if (c.exec())
        while (c.next())
            out.insert(c.value(0).toString().trimmed());
    m_computed.insert(Table, out);
    return out;
}

// Writes one row from the columns the destination has. A value in Set wins over the source row,
// and a column named in Skip, or computed, is left out. For example, Set {CODE: 7} with a source
// row CODE=3, REF='A' and a null D gives INSERT (CODE, REF) VALUES (7, 'A').
void TImportRun::insertRow(const QString &Table, const QSqlRecord &Src, const QHash<QString, QVariant> &Set,
                           const QSet<QString> &Skip)
{
    const QSqlRecord dest = destRecord(Table);
    const QSet<QString> computed = computedColumns(Table);
    QStringList columns, marks;
    QVariantList values;
    for (int i = 0; i < dest.count(); ++i) {
        // Names are compared in upper case, so the keys of Set and Skip must be written in upper
        // case.
        const QString c = dest.fieldName(i).toUpper();
        if (computed.contains(c) || Skip.contains(c))
            continue;
        QVariant v;
        // A null in Set is written as NULL, whereas a null in the source is left out so that the
        // column's default applies. Callers put an empty QVariant in Set when the column must
        // really be null.
        if (Set.contains(c))
            v = Set.value(c);
        else if (Src.contains(c) && !Src.value(c).isNull())
            v = Src.value(c);
        else
            continue;
        columns << c;
        marks << QStringLiteral("?");
        values << v;
    }
    destExec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(Table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values);
}

// Draws keys until one is free in the destination. The check runs inside the current batch, so
// keys given to rows not yet committed are seen too.
int TImportRun::newKey(const QString &Table, const QString &KeyColumn)
{
    for (;;) {
        // The upper bound is exclusive, so the key lies from 1 to None - 2 and can be neither 0
        // nor None, the two values used for "no row".
        const int key = int(QRandomGenerator::global()->bounded(1, None - 1));
        if (!destValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(Table, KeyColumn), {key})
                 .toInt())
            return key;
    }
}

// ---- Matching by label ----------------------------------------------------------------------

int TImportRun::findOrCreate(const Label &L, const QVariant &Code)
{
    if (Code.isNull())
        return L.NoneResult;
    const int code = Code.toInt();
    // Fixed codes are answered before the map and before any query: they mean the same in both
    // folders, whatever label the rows carry.
    if (L.Fixed.contains(code))
        return L.Fixed.value(code);
    // A label once matched is not looked up again during the run.
    QHash<int, int> &known = m_labels[L.Table + QLatin1Char('.') + L.Column];
    if (const auto it = known.constFind(code); it != known.cend())
        return it.value();
    const int result = matchLabel(L, code);
    known.insert(code, result);
    return result;
}

// Reads the source row, searches the destination for its label and creates the row if there is
// none. A row already there is used as it is; nothing in it is updated.
int TImportRun::matchLabel(const Label &L, int code)
{
    const QSqlRecord row = sourceRow(QStringLiteral("SELECT * FROM %1 WHERE CODE=?").arg(L.Table), {code});
    if (row.isEmpty())
        return L.NoneResult;
    QVariant label = row.value(L.Column);
    if (L.Trim && !label.isNull())
        label = label.toString().trimmed();
    if (L.BlankIsNone && (label.isNull() || label.toString().trimmed().isEmpty()))
        return L.NoneResult;
    // IS NOT DISTINCT FROM also matches null with null. With a plain "=", a null label would never
    // be found and a new row would be created for it in each run.
    const QVariant found = destValue(
        QStringLiteral("SELECT FIRST 1 CODE FROM %1 WHERE %2 IS NOT DISTINCT FROM ?").arg(L.Table, L.Column),
        {label});
    if (found.isValid())
        return found.toInt();
    int key = 0;
    switch (L.Key) {
    case Label::RandomKey:
        key = newKey(L.Table);
        break;
    case Label::MaxPlusOne:
        // With codes 1, 2 and 5 in the table the new one is 6; an empty table starts at 1.
        key = destValue(QStringLiteral("SELECT COALESCE(MAX(CODE), 0) + 1 FROM %1").arg(L.Table)).toInt();
        break;
    case Label::SourceKey:
        // The source's code is kept if no destination row uses it, otherwise a random one is
        // drawn.
        key = destValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE=?").arg(L.Table), {code}).toInt()
                  ? newKey(L.Table)
                  : code;
        break;
    }
    QHash<QString, QVariant> set{{QStringLiteral("CODE"), key}, {L.Column, label}};
    // Runs before the insert because it replaces codes of the source row with destination keys,
    // creating the rows they refer to when needed.
    if (L.Translate)
        L.Translate(set, row);
    insertRow(L.Table, L.OnlyLabel ? QSqlRecord() : row, set);
    return key;
}

namespace
{
// The translations that third parties and groups share.
void translateTiers(TImportRun *R, QHash<QString, QVariant> &Set, const QSqlRecord &Row)
{
    // Both callers share this although their tables may differ: a column the row does not have is
    // passed over, and a null one is left for insertRow() to omit.
    const auto translate = [&](const char *column, auto fn) {
        const QString c = QString::fromLatin1(column);
        if (Row.contains(c) && !Row.value(c).isNull())
            Set.insert(c, (R->*fn)(Row.value(c)));
    };
    translate("DECOUPAGE", &TImportRun::CreateDECOUPAGE);
    translate("ACTIVITY", &TImportRun::CreateSECTEUR);
    translate("REGION", &TImportRun::CreateREGION);
    translate("FAMILLE", &TImportRun::CreateFT);
}
} // namespace

// Answers null with 0 and passes 0 and None through unchanged; other codes are matched once per
// run. Products, documents, charges and payments all come here for their third parties, so they
// agree on the key.
int TImportRun::CreateTiers(const QVariant &Code)
{
    if (Code.isNull())
        return 0;
    const int code = Code.toInt();
    if (code == 0 || code == None)
        return code;
    if (const auto it = m_tiers.constFind(code); it != m_tiers.cend())
        return it.value();
    const int result = matchTiers(code);
    m_tiers.insert(code, result);
    return result;
}

// Returns 0 when the source has no such row. FRCLT must be equal as well as the text code or name,
// so the same name under another FRCLT is a different third party.
int TImportRun::matchTiers(int code)
{
    const QSqlRecord row = sourceRow(QStringLiteral("SELECT * FROM CLIENTS WHERE CODE=?"), {code});
    if (row.isEmpty())
        return 0;
    // Text codes identify a third party; numbered folders leave them empty, where the name does.
    const bool byName = row.value(QStringLiteral("PRINCIPAL")).toString().trimmed().isEmpty();
    const QVariant found = destValue(
        byName ? QStringLiteral(
                     "SELECT FIRST 1 CODE FROM CLIENTS WHERE FRCLT=? AND RSOUNOM IS NOT DISTINCT FROM ?")
               : QStringLiteral("SELECT FIRST 1 CODE FROM CLIENTS WHERE FRCLT=? AND PRINCIPAL=?"),
        {row.value(QStringLiteral("FRCLT")),
         row.value(byName ? QStringLiteral("RSOUNOM") : QStringLiteral("PRINCIPAL"))});
    if (found.isValid())
        return found.toInt();
    // The row starts with MOUVEMENT at 0 instead of the source's value. The references are
    // translated next, so that no source code is written as if it were a destination key.
    QHash<QString, QVariant> set{{QStringLiteral("CODE"), newKey(QStringLiteral("CLIENTS"))},
                                 {QStringLiteral("MOUVEMENT"), 0}};
    translateTiers(this, set, row);
    if (!row.value(QStringLiteral("GROUPE")).isNull())
        set.insert(QStringLiteral("GROUPE"), CreateGroupe(row.value(QStringLiteral("GROUPE"))));
    if (!row.value(QStringLiteral("PRIX")).isNull())
        set.insert(QStringLiteral("PRIX"), CreatePRIX(row.value(QStringLiteral("PRIX"))));
    insertRow(QStringLiteral("CLIENTS"), row, set);
    return set.value(QStringLiteral("CODE")).toInt();
}

// A group carries references of its own, translated as for a third party. A null code, or one
// without a source row, gives 0.
int TImportRun::CreateGroupe(const QVariant &Code)
{
    Label l(QStringLiteral("GROUPES"), QStringLiteral("PRINCIPAL"), {{0, 0}, {None, None}}, 0);
    l.Translate = [this](QHash<QString, QVariant> &Set, const QSqlRecord &Row) {
        translateTiers(this, Set, Row);
    };
    return findOrCreate(l, Code);
}

int TImportRun::CreateREGION(const QVariant &Code)
{
    return findOrCreate(Label(QStringLiteral("REGIONS"), QStringLiteral("REGION"), {{0, 0}, {None, None}}, 0),
                        Code);
}

// None is not a fixed code here: it is looked up like any other and becomes 0 when the source has
// no row for it.
int TImportRun::CreateSECTEUR(const QVariant &Code)
{
    return findOrCreate(Label(QStringLiteral("SECTEURS"), QStringLiteral("SECTEUR"), {{0, 0}}, 0), Code);
}

// Trimmed and blank labels are handled because the match is on the exact text; a code without a
// usable label gives None.
int TImportRun::CreateFT(const QVariant &Code)
{
    Label l(QStringLiteral("FT"), QStringLiteral("LIBELLE"), {{None, None}}, None);
    l.Trim = l.BlankIsNone = l.OnlyLabel = true;
    return findOrCreate(l, Code);
}

// Both 0 and None mean no brand and come out as None, so the destination gets a single form.
int TImportRun::CreateMarque(const QVariant &Code)
{
    Label l(QStringLiteral("MARQUES"), QStringLiteral("MARQUE"), {{0, None}, {None, None}}, None);
    l.BlankIsNone = true;
    return findOrCreate(l, Code);
}

// Code 1 is the same in both folders without comparing labels, and it is also the answer for a
// null, unknown or unnamed one.
int TImportRun::CreateCAISSE(const QVariant &Code)
{
    Label l(QStringLiteral("CAISSES"), QStringLiteral("LIBELLE"), {{1, 1}}, 1);
    l.BlankIsNone = true;
    return findOrCreate(l, Code);
}

// No code is fixed, so even 1 is matched by its label; 1 is only the fallback when there is no row
// or no label.
int TImportRun::CreateMP(const QVariant &Code)
{
    Label l(QStringLiteral("MP"), QStringLiteral("MPAIEMENT"), {}, 1);
    l.BlankIsNone = true;
    return findOrCreate(l, Code);
}

// New tariffs are numbered upwards. With a highest destination code of 3, two unknown tariffs
// become 4 and 5 in the order they are met, which is why CreateAllPrices() reads them sorted.
int TImportRun::CreatePRIX(const QVariant &Code)
{
    Label l(QStringLiteral("TPRIX"), QStringLiteral("LIBELLE"), {{1, 1}}, 1);
    l.BlankIsNone = true;
    l.Key = Label::MaxPlusOne;
    return findOrCreate(l, Code);
}

// Blank labels are not treated as none here: a row with an empty label is matched or created like
// the others.
int TImportRun::CreateTIC(const QVariant &Code)
{
    Label l(QStringLiteral("TIC"), QStringLiteral("LIBELLE"), {{0, 0}}, 0);
    return findOrCreate(l, Code);
}

// Returns a QVariant so that a null charge stays null; findOrCreate() would turn it into 0.
QVariant TImportRun::CreateCHARGE(const QVariant &Code)
{
    if (Code.isNull())
        return {};
    Label l(QStringLiteral("CHARGES"), QStringLiteral("REF"), {}, 0);
    l.Key = Label::SourceKey;
    l.Translate = [this](QHash<QString, QVariant> &Set, const QSqlRecord &Row) {
        if (!Row.value(QStringLiteral("TTIC")).isNull())
            Set.insert(QStringLiteral("TTIC"), CreateTIC(Row.value(QStringLiteral("TTIC"))));
    };
    return findOrCreate(l, Code);
}

// A null code gives None. CreateLOT() needs null to remain null and so tests for it before
// calling.
int TImportRun::CreateTaille(const QVariant &Code)
{
    Label l(QStringLiteral("TAILLE"), QStringLiteral("LIBELLE"), {{None, None}}, None);
    l.BlankIsNone = l.OnlyLabel = true;
    return findOrCreate(l, Code);
}

int TImportRun::CreateCouleur(const QVariant &Code)
{
    Label l(QStringLiteral("COULEURS"), QStringLiteral("COULEUR"), {{None, None}}, None);
    l.BlankIsNone = l.OnlyLabel = true;
    return findOrCreate(l, Code);
}

// Families form a tree, so a label alone does not identify one. The path is read from the leaf to
// the root, then followed from the root down in the destination, creating the levels that are
// missing.
int TImportRun::CreateFamille(const QVariant &Code)
{
    // No family, or none: none. (An unnamed family would otherwise be made for it.)
    if (Code.isNull() || Code.toInt() == 0 || Code.toInt() == None)
        return None;
    QStringList chain; // from the leaf up
    int code = Code.toInt();
    // The limit of 64 levels ends the walk if MASTER links form a loop.
    for (int depth = 0; code != 0 && depth < 64; ++depth) {
        const QSqlRecord row =
            sourceRow(QStringLiteral("SELECT MASTER, LIBELLE FROM FAMILLE WHERE CODE=?"), {code});
        // A parent missing from the source ends the path; the last family read is then treated as
        // a root.
        if (row.isEmpty())
            break;
        chain << row.value(0 + 1).toString();
        code = row.value(0).toInt();
    }
    if (chain.isEmpty())
        return None;
    // Example: family 12 "Rouge" under 5 "Vins" gives the chain [Rouge, Vins]. "Vins" is searched
    // for under 0, then "Rouge" under the key found for "Vins", and that last key is returned.
    int parent = 0;
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        const QVariant found = destValue(
            QStringLiteral(
                "SELECT FIRST 1 CODE FROM FAMILLE WHERE MASTER=? AND LIBELLE IS NOT DISTINCT FROM ?"),
            {parent, chain[i]});
        if (found.isValid()) {
            parent = found.toInt();
            continue;
        }
        const int key = newKey(QStringLiteral("FAMILLE"));
        destExec(QStringLiteral("INSERT INTO FAMILLE (CODE, MASTER, LIBELLE) VALUES (?, ?, ?)"),
                 {key, parent, chain[i]});
        // Nothing can exist yet below a family just created, so the remaining levels are created
        // as well.
        parent = key;
    }
    return parent;
}

// Follows the same path up and down as CreateFamille(), but NATURE must match too at each level. 0
// and None pass through, and a code unknown to the source gives 0 because the chain stays empty.
int TImportRun::CreateDECOUPAGE(const QVariant &Code)
{
    if (Code.isNull())
        return 0;
    int code = Code.toInt();
    if (code == 0 || code == None)
        return code;
    QList<QPair<QString, QVariant>> chain;
    for (int depth = 0; code != 0 && depth < 64; ++depth) {
        const QSqlRecord row =
            sourceRow(QStringLiteral("SELECT PARENT, DECOUPAGE, NATURE FROM DECOUPAGE WHERE CODE=?"), {code});
        if (row.isEmpty())
            break;
        chain << qMakePair(row.value(1).toString(), row.value(2));
        code = row.value(0).toInt();
    }
    int parent = 0;
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        const QVariant found =
            destValue(QStringLiteral("SELECT FIRST 1 CODE FROM DECOUPAGE WHERE PARENT=? AND DECOUPAGE IS NOT "
                                     "DISTINCT FROM ? AND NATURE IS NOT DISTINCT FROM ?"),
                      {parent, chain[i].first, chain[i].second});
        if (found.isValid()) {
            parent = found.toInt();
            continue;
        }
        const int key = newKey(QStringLiteral("DECOUPAGE"));
        destExec(
            QStringLiteral("INSERT INTO DECOUPAGE (CODE, NATURE, PARENT, DECOUPAGE) VALUES (?, ?, ?, ?)"),
            {key, chain[i].second, parent, chain[i].first});
        parent = key;
    }
    return parent;
}

// A product is recognised by REF and NATURE together: the same REF with another NATURE is another
// product.
QVariant TImportRun::destProduct(const QVariant &Ref, const QVariant &Nature)
{
    return destValue(
        QStringLiteral("SELECT FIRST 1 CODE FROM PRODUITS WHERE NATURE IN (0, 1, 2, 3) AND REF IS NOT "
                       "DISTINCT FROM ? AND NATURE IS NOT DISTINCT FROM ?"),
        {Ref, Nature});
}

// The light way to a product's key, for document lines and lots: one found in the destination is
// not altered, and only a missing one goes through CreatePRODUIT() with its options.
int TImportRun::productKey(int Code)
{
    if (m_products.contains(Code))
        return m_products.value(Code);
    const QSqlRecord p = sourceRow(QStringLiteral("SELECT REF, NATURE FROM PRODUITS WHERE CODE=?"), {Code});
    if (p.isEmpty()) {
        // A code the source does not know is recorded as its own key, so the query is not repeated
        // for each line that uses it.
        m_products.insert(Code, Code);
        return Code;
    }
    const QVariant found = destProduct(p.value(0), p.value(1));
    if (!found.isValid())
        return CreatePRODUIT(Code);
    // An entry in this map also makes CreatePRODUIT() return at once without applying the options.
    // run() therefore imports products before the documents that come through here.
    m_products.insert(Code, found.toInt());
    return found.toInt();
}

// Takes the product's code in the source, not its destination key. Returns 0 for a null or zero
// lot and for one the source does not hold; otherwise it finds a lot with the same attributes or
// creates it.
int TImportRun::CreateLOT(const QVariant &Product, const QVariant &Lot)
{
    if (Lot.isNull() || Lot.toInt() == 0)
        return 0;
    const QSqlRecord lot =
        sourceRow(QStringLiteral("SELECT * FROM LOTS WHERE PRODUIT=? AND LOT=?"), {Product, Lot});
    if (lot.isEmpty())
        return 0;
    // The product's key only: its options run once, from the product itself.
    const bool known =
        sourceRow(QStringLiteral("SELECT CODE FROM PRODUITS WHERE CODE=?"), {Product}).isEmpty() == false;
    const int product = known ? productKey(Product.toInt()) : 0;
    // A lot without a colour must stay null, because null is what the search below compares;
    // CreateCouleur() would answer None.
    const QVariant colour = lot.value(QStringLiteral("COULEUR")).isNull()
                                ? QVariant()
                                : QVariant(CreateCouleur(lot.value(QStringLiteral("COULEUR"))));
    const QVariant size = lot.value(QStringLiteral("TAILLE")).isNull()
                              ? QVariant()
                              : QVariant(CreateTaille(lot.value(QStringLiteral("TAILLE"))));
    const QVariant found = destValue(
        QStringLiteral("SELECT FIRST 1 LOT FROM LOTS WHERE PRODUIT=? AND CMP IS NOT DISTINCT FROM ? "
                       "AND COULEUR IS NOT DISTINCT FROM ? AND TAILLE IS NOT DISTINCT FROM ? "
                       "AND NUMERO IS NOT DISTINCT FROM ? AND EXTENSION IS NOT DISTINCT FROM ?"),
        {product, lot.value(QStringLiteral("CMP")), colour, size, lot.value(QStringLiteral("NUMERO")),
         lot.value(QStringLiteral("EXTENSION"))});
    if (found.isValid())
        return found.toInt();
    // Lots are numbered within their product: one that has lots 1, 2 and 4 gets 5, and the first
    // lot of a product is 1.
    const int key =
        destValue(QStringLiteral("SELECT COALESCE(MAX(LOT), 0) + 1 FROM LOTS WHERE PRODUIT=?"), {product})
            .toInt();
    // The quantities start at 0 instead of taking the source's figures.
    insertRow(QStringLiteral("LOTS"), lot,
              {{QStringLiteral("PRODUIT"), product},
               {QStringLiteral("LOT"), key},
               {QStringLiteral("COULEUR"), colour},
               {QStringLiteral("TAILLE"), size},
               {QStringLiteral("STOCK"), 0},
               {QStringLiteral("EXTERIEUR"), 0}});
    return key;
}

// Finds or creates the product, then applies the chosen options to it. The map lets this happen
// once per product and run; a code missing from the source is returned unchanged.
int TImportRun::CreatePRODUIT(int Code)
{
    if (m_products.contains(Code))
        return m_products.value(Code);
    const QSqlRecord p = sourceRow(QStringLiteral("SELECT * FROM PRODUITS WHERE CODE=?"), {Code});
    if (p.isEmpty())
        return Code;
    const QVariant found = destProduct(p.value(QStringLiteral("REF")), p.value(QStringLiteral("NATURE")));
    int dest = 0;
    if (!found.isValid()) {
        dest = newKey(QStringLiteral("PRODUITS"));
        // Stock, average cost and outside quantity start from 0 and PRIX_REF is written as null,
        // so the source's figures do not come along.
        QHash<QString, QVariant> set{
            {QStringLiteral("CODE"), dest},
            {QStringLiteral("FAMILLE"), CreateFamille(p.value(QStringLiteral("FAMILLE")))},
            {QStringLiteral("STOCK"), 0},
            {QStringLiteral("CMUP"), 0},
            {QStringLiteral("QTE_EXT"), 0},
            {QStringLiteral("PRIX_REF"), QVariant()},
            {QStringLiteral("TAILLE"), CreateTaille(p.value(QStringLiteral("TAILLE")))},
            {QStringLiteral("COULEUR"), CreateCouleur(p.value(QStringLiteral("COULEUR")))}};
        if (!p.value(QStringLiteral("MARQUE")).isNull())
            set.insert(QStringLiteral("MARQUE"), CreateMarque(p.value(QStringLiteral("MARQUE"))));
        if (!p.value(QStringLiteral("DEPOT")).isNull())
            set.insert(QStringLiteral("DEPOT"), CreateTiers(p.value(QStringLiteral("DEPOT"))));
        if (!p.value(QStringLiteral("TTIC")).isNull())
            set.insert(QStringLiteral("TTIC"), CreateTIC(p.value(QStringLiteral("TTIC"))));
        insertRow(QStringLiteral("PRODUITS"), p, set, {QStringLiteral("SC")});
    } else {
        dest = found.toInt();
        if (Opt.Designation) {
            const QVariant d = destValue(QStringLiteral("SELECT D FROM PRODUITS WHERE CODE=?"), {dest});
            // The update is sent only when the text differs, which leaves unchanged rows
            // untouched.
            if (d != p.value(QStringLiteral("D")))
                destExec(QStringLiteral("UPDATE PRODUITS SET D=? WHERE CODE=?"),
                         {p.value(QStringLiteral("D")), dest});
        }
    }
    // Recorded before the options run, since CreateLOT() below comes back through productKey()
    // with this same code.
    m_products.insert(Code, dest);

    if (Opt.Prix) {
        if (Opt.OldPrices)
            try {
                // If the deletion is refused the old prices stay, and the test in the loop keeps
                // them from being duplicated.
                destExec(QStringLiteral("DELETE FROM PRIXPRODUITS WHERE PRODUIT=?"), {dest});
            } catch (const Exception &) {
            }
        for (const QSqlRecord &price :
             sourceRows(QStringLiteral("SELECT * FROM PRIXPRODUITS WHERE PRODUIT=?"), {Code})) {
            const int tarif = CreatePRIX(price.value(QStringLiteral("TARIF")));
            // One price per tariff: without OldPrices the destination's price wins, and when two
            // source tariffs share a label the first one read is kept.
            if (destValue(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE PRODUIT=? AND TARIF=?"),
                          {dest, tarif})
                    .toInt())
                continue;
            insertRow(QStringLiteral("PRIXPRODUITS"), price,
                      {{QStringLiteral("TARIF"), tarif}, {QStringLiteral("PRODUIT"), dest}});
        }
    }
    // The search covers all products, so a barcode already given to another one is neither moved
    // nor repeated.
    if (Opt.CodeBarre)
        for (const QSqlRecord &cb :
             sourceRows(QStringLiteral("SELECT CODEBARRE FROM CODEBARRE WHERE PRODUIT=?"), {Code}))
            if (!destValue(QStringLiteral("SELECT COUNT(*) FROM CODEBARRE WHERE CODEBARRE=?"), {cb.value(0)})
                     .toInt())
                destExec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES (?, ?)"),
                         {cb.value(0), dest});
    if (Opt.Formules) {
        const QList<QSqlRecord> formulas =
            sourceRows(QStringLiteral("SELECT * FROM LESFORMULES WHERE PC=? AND HIDDEN=0"), {Code});
        // The formulas are replaced, not merged. The deletion also runs when the source has none
        // to show, and the product then ends without any.
        destExec(QStringLiteral("DELETE FROM LESFORMULES WHERE PC=?"), {dest});
        for (const QSqlRecord &f : formulas)
            insertRow(QStringLiteral("LESFORMULES"), f, {{QStringLiteral("PC"), dest}});
    }
    // Opens each lot with a zero quantity at the source's cost. A product and lot that already
    // have an initial stock row keep it.
    if (Opt.PMP)
        for (const QSqlRecord &l :
             sourceRows(QStringLiteral("SELECT CMUP, LOT FROM LOTS WHERE PRODUIT=?"), {Code})) {
            const int lot = CreateLOT(Code, l.value(1));
            if (destValue(QStringLiteral("SELECT COUNT(*) FROM STOCKINITIAL WHERE PRODUIT=? AND LOT=?"),
                          {dest, lot})
                    .toInt())
                continue;
            destExec(QStringLiteral("INSERT INTO STOCKINITIAL (PRODUIT, PRIX, QTE, LOT) VALUES (?, ?, 0, ?)"),
                     {dest, l.value(0), lot});
        }
    return dest;
}

// Creates the tariffs in the order of their source codes before anything else needs one; otherwise
// their numbers would depend on which product or customer was read first.
void TImportRun::CreateAllPrices()
{
    if (m_pricesCreated)
        return;
    for (const QSqlRecord &t : sourceRows(QStringLiteral("SELECT CODE FROM TPRIX ORDER BY CODE")))
        CreatePRIX(t.value(0));
    m_pricesCreated = true;
}

// Gives the next number to use, not the highest one: 1 for a customer without payments, 8 after a
// highest of 7.
int TImportRun::MaxRG(int Customer)
{
    return destValue(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM REGLEMENT_C WHERE TIERS=?"),
                     {Customer})
        .toInt();
}

// ---- The run -----------------------------------------------------------------------------------

void TImportRun::importFileSatellites(int Code)
{
    // Import files keep their code in the destination, so BEI is copied as it stands in these
    // rows.
    for (const QSqlRecord &r : sourceRows(QStringLiteral("SELECT * FROM TAUXIMPORT WHERE BEI=?"), {Code}))
        insertRow(QStringLiteral("TAUXIMPORT"), r, {});
    for (const QSqlRecord &r : sourceRows(QStringLiteral("SELECT * FROM CHARGESBE WHERE BEI=?"), {Code})) {
        QHash<QString, QVariant> set;
        if (!r.value(QStringLiteral("CHARGE")).isNull())
            set.insert(QStringLiteral("CHARGE"), CreateCHARGE(r.value(QStringLiteral("CHARGE"))));
        if (!r.value(QStringLiteral("FOURNISSEUR")).isNull())
            set.insert(QStringLiteral("FOURNISSEUR"), CreateTiers(r.value(QStringLiteral("FOURNISSEUR"))));
        // The line keeps its number when it is free and gets a new one only on a collision.
        if (destValue(QStringLiteral("SELECT COUNT(*) FROM CHARGESBE WHERE LINE=?"),
                      {r.value(QStringLiteral("LINE"))})
                .toInt())
            set.insert(QStringLiteral("LINE"), newKey(QStringLiteral("CHARGESBE"), QStringLiteral("LINE")));
        insertRow(QStringLiteral("CHARGESBE"), r, set);
    }
    // These rows are updated and never inserted: only those the destination already has for this
    // BEI and NUMERO take the source's values.
    for (const QSqlRecord &r : sourceRows(QStringLiteral("SELECT * FROM D10 WHERE BEI=?"), {Code})) {
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < r.count(); ++i) {
            const QString c = r.fieldName(i).toUpper();
            // The two key columns belong to the WHERE clause, and a column the destination lacks
            // would make the statement fail.
            if (c == QLatin1String("BEI") || c == QLatin1String("NUMERO") ||
                !destRecord(QStringLiteral("D10")).contains(c))
                continue;
            sets << c + QStringLiteral("=?");
            values << r.value(i);
        }
        // Placeholders are filled by position, so the two keys come after the values of the SET
        // list.
        values << Code << r.value(QStringLiteral("NUMERO"));
        if (!sets.isEmpty())
            destExec(QStringLiteral("UPDATE D10 SET %1 WHERE BEI=? AND NUMERO=?")
                         .arg(sets.join(QStringLiteral(", "))),
                     values);
    }
}

void TImportRun::importDocuments(int Kind)
{
    struct DocKind {
        const char *Label, *Table, *Where, *Lines, *LineKey;
        QStringList HeaderRefs; // "COLUMN:T|M|B" third party, payment method, brand
        QSet<QString> LineSkip;
        QStringList LineTiers;
    };
    // Kind is an index into this list. The order must match the calls in run() and the tests for 1
    // and 2 further down.
    static const QList<DocKind> kinds = {
        {"BL",
         "BL",
         "DETAIL IN (0, 1)",
         "DETAILBL",
         "BL",
         {"CLIENT:T", "MP:M", "MARQUE:B"},
         {"PRIXHT", "QX"},
         {"ORIGINE"}},
        {"Entrées",
         "BE",
         "CMP IN (0, 4)",
         "DETAILSBR",
         "NBON",
         {"FOURNISSEUR:T", "MP:M", "DESTINATION:T"},
         {"PRIXHT"},
         {"DESTINATION"}},
        {"Dossiers d'importation", "BEI", nullptr, "DETAILSBEI", "BEI", {"FOURNISSEUR:T", "MP:M"}, {}, {}},
        {"Factures",
         "BL",
         "DETAIL > 6",
         "DETAILBL",
         "BL",
         {"CLIENT:T", "MP:M", "MARQUE:B"},
         {"PRIXHT", "QX"},
         {"ORIGINE"}},
    };
    const DocKind &k = kinds[Kind];
    const QString label = QString::fromUtf8(k.Label);
    const QString table = QString::fromLatin1(k.Table);
    // The whole of the end day: a document keeps its time of day.
    QString where = QStringLiteral("OPDATE >= ? AND OPDATE < ?");
    // The parentheses keep a condition that contains OR from escaping the date limits.
    if (k.Where)
        where = QStringLiteral("(%1) AND %2").arg(QString::fromLatin1(k.Where), where);
    // QTime() stands for midnight here, so with Fin on 31 January the upper limit is 1 February
    // 00:00 and a document of the 31st at 18:30 is included.
    forEachSourceRow(
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where),
        {QDateTime(Debut, QTime()), QDateTime(Fin.addDays(1), QTime())}, label, [&](const QSqlRecord &head) {
            const QVariant code = head.value(QStringLiteral("CODE"));
            // Documents keep their source code, so one already present is skipped whole, lines
            // included. This makes it possible to run the import again over the same period.
            if (destValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE=?").arg(table), {code}).toInt())
                return;
            QHash<QString, QVariant> set;
            for (const QString &ref : k.HeaderRefs) {
                const QString column = ref.section(QLatin1Char(':'), 0, 0);
                const QChar how = ref.section(QLatin1Char(':'), 1, 1).at(0);
                if (!head.contains(column) || head.value(column).isNull())
                    continue;
                const QVariant v = head.value(column);
                // The letter after the colon chooses the translation; a letter other than T or M
                // is taken as a brand.
                set.insert(column, how == QLatin1Char('T')   ? CreateTiers(v)
                                   : how == QLatin1Char('M') ? CreateMP(v)
                                                             : CreateMarque(v));
            }
            // The header is written before its lines, which refer to it through the unchanged
            // code.
            insertRow(table, head, set, {QStringLiteral("TTC")});
            const QString lines = QString::fromLatin1(k.Lines);
            for (const QSqlRecord &line : sourceRows(
                     QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(lines, QString::fromLatin1(k.LineKey)),
                     {code})) {
                QHash<QString, QVariant> ls;
                // Set to null explicitly so that the source's value is not copied into the line.
                if (line.contains(QStringLiteral("NOMENCLATURE")))
                    ls.insert(QStringLiteral("NOMENCLATURE"), QVariant());
                if (Kind == 1)
                    ls.insert(QStringLiteral("MOUVEMENT"), 0);
                for (const QString &c : k.LineTiers)
                    if (!line.value(c).isNull())
                        ls.insert(c, CreateTiers(line.value(c)));
                // A product the source does not know keeps its code.
                const QVariant product = line.value(QStringLiteral("PRODUIT"));
                if (!product.isNull())
                    ls.insert(QStringLiteral("PRODUIT"), productKey(product.toInt()));
                // CreateLOT() reads the source's lots, so it is given the product code from the
                // source line and not the translated key in ls.
                if (line.contains(QStringLiteral("LOT")))
                    ls.insert(QStringLiteral("LOT"), CreateLOT(product, line.value(QStringLiteral("LOT"))));
                insertRow(lines, line, ls, k.LineSkip);
            }
            // Rates, charges and customs lines of an import file come with the file only.
            if (Kind == 2)
                importFileSatellites(code.toInt());
            // Counted only once the header, lines and satellites are written, so a commit cannot
            // fall inside a document. The source cursor is on another connection and stays open
            // through it.
            endDocument();
        });
}

void TImportRun::importPayments()
{
    forEachSourceRow(
        QStringLiteral("SELECT * FROM REGLEMENT_C WHERE OPDATE >= ? AND OPDATE < ?"),
        {QDateTime(Debut, QTime()), QDateTime(Fin.addDays(1), QTime())}, QStringLiteral("Règlements"),
        [&](const QSqlRecord &p) {
            const QVariant code = p.value(QStringLiteral("CODE"));
            // A payment is known by its key, like a document: imported once.
            if (destValue(QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C WHERE CODE=?"), {code}).toInt())
                return;
            // Both columns are set even when the source is null: the third party becomes 0 and the
            // cash register 1.
            insertRow(QStringLiteral("REGLEMENT_C"), p,
                      {{QStringLiteral("TIERS"), CreateTiers(p.value(QStringLiteral("TIERS")))},
                       {QStringLiteral("CAISSE"), CreateCAISSE(p.value(QStringLiteral("CAISSE")))}});
            for (const QSqlRecord &a :
                 sourceRows(QStringLiteral("SELECT * FROM DETAILS_C WHERE CODE=?"), {code})) {
                // Firebird undoes a failed statement on its own, so the payment and the rest of
                // the batch remain in the transaction.
                try {
                    insertRow(QStringLiteral("DETAILS_C"), a, {});
                } catch (const Exception &) {
                    // A refused allocation is passed over.
                }
            }
            endDocument();
        });
}

// Needs an open source and DM's connection. Batches committed before an error stay in the
// destination; the documents in them are recognised by their code in a later run and skipped.
void TImportRun::Execute()
{
    Log.clear();
    // Each run starts a new working file, so a log not yet saved with SaveLog() is lost here.
    if (m_logFile.isOpen()) {
        m_logFile.close();
        m_logFile.remove();
    }
    m_pricesCreated = false;
    // Keys from an earlier run may belong to another source or to rows deleted since.
    m_products.clear();
    m_tiers.clear();
    m_labels.clear();
    if (!Source().isOpen())
        throw Exception(BadSource);
    beginBatch();
    try {
        run();
        // Commits the last, incomplete batch. It stays inside the try block so that a failed
        // commit is rolled back as well.
        endDocument(true);
    } catch (...) {
        abandonBatch();
        // The exception goes on to the caller, which is the only sign of failure; the success
        // message below is then not reached.
        throw;
    }
    progress(QStringLiteral("Terminé avec succès"), 1, 1);
}

void TImportRun::run()
{
    // Customers and suppliers carry a PRIX reference too, so the tariffs must be in place for them
    // as for the product prices.
    if ((Opt.Produits && Opt.Prix) || Opt.Clients || Opt.Fournisseurs)
        CreateAllPrices();
    if (Opt.Produits) {
        const QList<QSqlRecord> products =
            sourceRows(QStringLiteral("SELECT CODE, REF, NATURE FROM PRODUITS"));
        for (int i = 0; i < products.size(); ++i) {
            progress(QStringLiteral("Produits"), i + 1, int(products.size()));
            const int nature = products[i].value(2).toInt();
            // Other natures are not imported from the list; they still come in through
            // productKey() when a document line uses them.
            if (nature != 0 && nature != 1)
                continue;
            const int dest = CreatePRODUIT(products[i].value(0).toInt());
            log(QStringLiteral("%1   %2").arg(dest).arg(products[i].value(1).toString()));
            endDocument();
        }
    }
    const auto tiers = [this](const QString &label, const QString &kinds) {
        // The codes are read into memory first, so no source cursor stays open while the third
        // parties are created.
        const QList<QSqlRecord> rows =
            sourceRows(QStringLiteral("SELECT CODE FROM CLIENTS WHERE FRCLT IN (%1)").arg(kinds));
        for (int i = 0; i < rows.size(); ++i) {
            progress(label, i + 1, int(rows.size()));
            CreateTiers(rows[i].value(0));
            endDocument();
        }
    };
    if (Opt.Clients)
        tiers(QStringLiteral("Clients"), QStringLiteral("0, 1"));
    // FRCLT 0 is in both lists. When both options are chosen, the second pass finds those rows in
    // m_tiers and creates nothing twice.
    if (Opt.Fournisseurs)
        tiers(QStringLiteral("Fournisseurs"), QStringLiteral("0, -1"));
    if (Opt.Livraisons)
        importDocuments(0);
    if (Opt.Entrees)
        importDocuments(1);
    if (Opt.DossiersImport)
        importDocuments(2);
    if (Opt.Factures)
        importDocuments(3);
    if (Opt.Reglements)
        importPayments();
}
