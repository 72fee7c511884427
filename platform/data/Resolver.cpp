/*
 * Turns one changed dataset row into an INSERT, UPDATE or DELETE on its base table, and reads rows
 * back by key. firstTableOfSelect picks the table out of the SELECT text, and assignProviderFlags
 * marks from the server's catalogue which fields can be written, compared or used as a key.
 * writeRow, readRow and readRows depend on those flags and on each field's Origin, so the flags
 * must be set before they are called. Values travel in vectors indexed by field slot, and a failed
 * call fills in a Failure. The catalogue answers are kept in a cache shared by the whole process
 * behind one mutex.
 */
#include "platform/data/Resolver.h"

#include "platform/data/CommittedReads.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QMutex>
#include <QSet>
#include <QSqlQuery>

#include <functional>

namespace
{

// Guards both metaCache and cataloguesRead. It is held only while they are looked up or filled,
// not while a statement runs.
QMutex metaMutex;
// Keyed by server, port, database file and table, as built in tableMeta, so equal table names in
// two databases stay apart.
QHash<QString, SqlTableMeta> metaCache;
// The databases (by server and file) whose whole catalogue of tables and views was read.
QSet<QString> cataloguesRead;

// The column order here is what readCatalogue reads by position, 0 for the field name up to 7 for
// the table name. The text ends after the join so that a further JOIN or a WHERE can be appended.
const char *const ColumnsSelect =
    "SELECT TRIM(RF.RDB$FIELD_NAME), IIF(F.RDB$COMPUTED_SOURCE IS NULL, 0, 1), F.RDB$FIELD_TYPE, "
    "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
    "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), TRIM(RF.RDB$RELATION_NAME) "
    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE ";
// Already has its WHERE, so what is appended must begin with AND or ORDER BY.
const char *const KeySelect =
    "SELECT TRIM(S.RDB$FIELD_NAME), TRIM(C.RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS C "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
    "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ";

// The columns and primary keys the two statements give, by table (Where narrows them, Table its
// value when bound).
QHash<QString, SqlTableMeta> readCatalogue(const QSqlDatabase &db, const QString &ColumnsWhere,
                                           const QString &KeyWhere, const QString &Table)
{
    // Filled by the column statement first. The key statement then only adds to tables found here,
    // so the two cannot be swapped.
    QHash<QString, SqlTableMeta> read;
    // Each row of the statement handed to Row, a refusal raised.
    const auto each = [&db, &Table](const QString &Sql, const std::function<void(const QSqlQuery &)> &Row) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        Statements::Prepare(q, Sql);
        // A null Table means that the Where texts hold no placeholder, as when the whole catalogue
        // is read; otherwise each of the two statements has exactly one.
        if (!Table.isNull())
            q.addBindValue(Table);
        // The lambda returns true to go on to the next row. A failure of the run and one met while
        // fetching both end in RaiseSqlError, so a partly read catalogue is not returned.
        if (!Statements::Exec(q) || !Statements::Fetch(q, [&] {
                Row(q);
                return true;
            }))
            RaiseSqlError(q.lastError());
    };
    each(QLatin1String(ColumnsSelect) + ColumnsWhere, [&read](const QSqlQuery &q) {
        SqlColumnMeta c;
        c.computed = q.value(1).toInt() != 0;
        c.fieldType = q.value(2).toInt();
        c.blobSubType = q.value(3).toInt();
        c.charLength = q.value(4).toInt();
        // The server stores the scale as a negative power of ten: a NUMERIC with two decimals
        // gives -2, kept here as 2.
        c.scale = -q.value(5).toInt();
        c.notNull = q.value(6).toInt() != 0;
        // Column names are stored in upper case, so a lookup has to upper-case its name too, as
        // assignProviderFlags does. The table name keeps its exact case.
        read[q.value(7).toString()].columns.insert(q.value(0).toString().toUpper(), c);
    });
    each(QLatin1String(KeySelect) + KeyWhere, [&read](const QSqlQuery &q) {
        // The key statement also returns tables that the column statement left out; find skips
        // them where operator[] would create entries without columns. The ORDER BY passed by the
        // caller puts the parts of a compound key in key order.
        const auto it = read.find(q.value(1).toString());
        if (it != read.end())
            it->primaryKey << q.value(0).toString();
    });
    // An entry is only created when one of its columns is read, so a table unknown to the server
    // has no entry at all.
    for (SqlTableMeta &m : read)
        m.exists = !m.columns.isEmpty();
    return read;
}

// Gives an identifier the form the catalogue holds: clients becomes CLIENTS, while "Clients" in
// double quotes loses the quotes and keeps its case. A doubled quote inside becomes a single one.
QString stripIdent(const QString &s)
{
    QString t = s.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

// Decides whether a field counts as changed. Null equals only null, so going from null to 0 or to
// an empty non-null text is a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Binary values are compared byte for byte, even when only one side is a byte array.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // The comparison is case-sensitive, so correcting "dupont" to "Dupont" is written.
    return FilterExpression::compare(a, b, false) == 0;
}

// A plain date is left out: it has no fraction of a second and can be compared with an equals
// sign.
bool isTimeValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
}

// Upper bound, itself excluded, of the one-millisecond window that whereClause tests. Call it only
// on values isTimeValue accepts, since what is not a QDateTime is read as a time.
QVariant plusOneMs(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().addMSecs(1);
    return v.toTime().addMSecs(1);
}

// WHERE conditions for the old values of a row.
void whereClause(TUpdateMode mode, const QString &table, const QList<TField *> &fields,
                 const QVector<QVariant> &oldV, const QVector<QVariant> &newV, QStringList *conds,
                 QVariantList *binds)
{
    // Without a usable key the requested mode is dropped for upWhereAll: the other columns
    // together must then designate the row, even if the caller asked for the key only.
    bool hasKey = false;
    for (TField *f : fields)
        if ((f->ProviderFlags() & pfInKey) && !Resolver::columnOf(f, table).isEmpty())
            hasKey = true;
    if (!hasKey)
        mode = upWhereAll;
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        const QString col = Resolver::columnOf(f, table);
        // Fields of another table of a join, and those that are not data fields, have no column
        // here to compare.
        if (col.isEmpty() || f->FieldKind() != fkData)
            continue;
        const bool key = f->ProviderFlags() & pfInKey;
        // A key column is used in every mode, with its old value, so a row whose key is being
        // changed is still found. With upWhereChanged, ID 7 and a name going from A to B, the
        // conditions are ID = 7 and name = A.
        bool use = key;
        if (!use && (f->ProviderFlags() & pfInWhere) && !f->IsBlob()) {
            if (mode == upWhereAll)
                use = true;
            else if (mode == upWhereChanged)
                use = !sameValue(oldV.value(i), newV.value(i));
        } else if (!use && f->IsBlob() && mode != upWhereKeyOnly && (f->ProviderFlags() & pfInUpdate)) {
            // A memo or a picture is compared only where this write changes it: a text typed
            // over one another connection changed meanwhile is reported, never written over,
            // and a row is not held back by a long value nobody here touched.
            use = !sameValue(oldV.value(i), newV.value(i));
        }
        if (!use)
            continue;
        const QVariant v = oldV.value(i);
        const QString q = QuoteIdentifier(col);
        // SQL's = is never true against null, so an old null needs IS NULL. It adds no bind, which
        // keeps binds in step with the question marks.
        if (v.isNull()) {
            *conds << q + QStringLiteral(" IS NULL");
        } else if (isTimeValue(v)) {
            // Values are read to the millisecond; the server may hold a tenth of it.
            *conds << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(q);
            *binds << v << plusOneMs(v);
        } else {
            *conds << q + QStringLiteral(" = ?");
            *binds << v;
        }
    }
}

// The server's refusal of sql, as a failure of the row.
void describe(Resolver::Failure *failure, const QSqlError &error, const QString &sql)
{
    // Sets all four members, so nothing from an earlier failure remains. recordChanged is false
    // because the server refused the statement, unlike a write in writeRow that ran but matched
    // the wrong number of rows.
    failure->message = SqlErrorText(error);
    failure->code = error.nativeErrorCode().toInt();
    failure->sql = sql;
    failure->recordChanged = false;
}

// Prepares sql on q, binds binds and runs it; a refusal is described in failure.
bool runPrepared(QSqlQuery &q, const QString &sql, const QVariantList &binds, Resolver::Failure *failure)
{
    // On success q is left executed, with its rows still to be fetched, which readRows relies on.
    bool ok = Statements::Prepare(q, sql);
    if (ok) {
        for (const QVariant &b : binds)
            q.addBindValue(b);
        ok = Statements::Exec(q);
    }
    if (!ok)
        describe(failure, q.lastError(), sql);
    return ok;
}

// With alone set, the write is first offered to CommittedReads. Done and Refused are final, so a
// refused statement is not tried a second time; only NotHere falls through to Qt Sql. affected may
// be null when the caller does not need the count, as for an insert.
bool runStatement(const QString &conn, const QString &sql, const QVariantList &binds, int *affected,
                  Resolver::Failure *failure, bool alone)
{
    if (alone) {
        QSqlError error;
        switch (CommittedReads::Write(conn, sql, binds, affected, &error)) {
        case CommittedReads::Written::Done:
            return true;
        case CommittedReads::Written::Refused:
            describe(failure, error, sql);
            return false;
        case CommittedReads::Written::NotHere:
            break;
        }
    }
    // Through Qt Sql: in the transaction open on the connection (the caller's, an operator
    // action's), else in one of its own whose commit is looked at.
    QSqlError error;
    if (!Statements::Run(ConnectionByName(conn), sql, binds, &error, affected)) {
        describe(failure, error, sql);
        return false;
    }
    return true;
}

} // namespace

namespace Resolver
{

// Both are emptied together. If cataloguesRead were kept, the whole catalogue would not be read
// again and each table would cost its own two statements.
void clearMetaCache()
{
    QMutexLocker l(&metaMutex);
    metaCache.clear();
    cataloguesRead.clear();
}

// Answers from the cache, then from a read of the whole catalogue, then from a read of this one
// table. The name is matched exactly, so it must have the case the catalogue holds, which is the
// form stripIdent gives.
SqlTableMeta tableMeta(const QString &connectionName, const QString &table)
{
    const QSqlDatabase db = ConnectionByName(connectionName);
    // The program's connections to one folder share what its catalogue says.
    const QString catalogue = db.hostName() + QLatin1Char(':') + QString::number(db.port()) +
                              QLatin1Char('|') + db.databaseName() + QLatin1Char('|');
    const QString key = catalogue + table;
    bool whole = false;
    {
        QMutexLocker l(&metaMutex);
        auto it = metaCache.constFind(key);
        if (it != metaCache.constEnd())
            return *it;
        // The lock ends with this block, before the slow statements. Two threads may therefore
        // both read the same catalogue; the second just stores the entries over the first's.
        whole = !cataloguesRead.contains(catalogue);
    }
    // The first table asked of a folder brings the whole catalogue in two statements: a sign-in
    // opens some forty tables, which would otherwise take two statements each.
    if (whole) {
        const QHash<QString, SqlTableMeta> all =
            readCatalogue(db,
                          QStringLiteral("JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                                         "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
                          QStringLiteral("ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION"), QString());
        QMutexLocker l(&metaMutex);
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            metaCache.insert(catalogue + it.key(), it.value());
        // Marked only once the entries are in and under the same lock, so another thread does not
        // see the catalogue as read while its tables are missing. If readCatalogue raises an
        // error, the mark is not set and the next call tries again.
        cataloguesRead.insert(catalogue);
        const auto found = metaCache.constFind(key);
        if (found != metaCache.constEnd())
            return *found;
    }
    // A system table, or one made since the catalogue was read.
    const SqlTableMeta m =
        readCatalogue(db, QStringLiteral("WHERE RF.RDB$RELATION_NAME = ?"),
                      QStringLiteral("AND C.RDB$RELATION_NAME = ? ORDER BY S.RDB$FIELD_POSITION"), table)
            .value(table);
    // An unknown table is not cached: each later request asks the server again, so a table created
    // in the meantime is found.
    if (m.exists) {
        QMutexLocker l(&metaMutex);
        metaCache.insert(key, m);
    }
    return m;
}

// Scans for the first FROM outside parentheses, texts and comments, and returns the table after
// it, or an empty string when there is none to name. For SELECT A, (SELECT MAX(B) FROM T2) FROM T1
// JOIN T3 it returns T1.
QString firstTableOfSelect(const QString &sql)
{
    const QString s = sql;
    const qsizetype n = s.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        // Jumps to the closing quote, so a FROM inside a text or a quoted name is not seen. A
        // doubled quote, as in 'l''eau', is read as two texts side by side, which skips the same
        // characters.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype e = s.indexOf(c, i + 1);
            if (e < 0)
                return QString();
            i = e;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            if (e < 0)
                return QString();
            i = e;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            if (e < 0)
                return QString();
            // e is at the star, so e + 1 is the slash; the loop's own ++i then moves past it.
            i = e + 1;
            continue;
        }
        // The depth also hides the FROM of a function call, as in EXTRACT(YEAR FROM D). The tests
        // on the characters before and after FROM reject names such as DATE_FROM or FROMAGE.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('F') || c == QLatin1Char('f')) &&
                 s.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
                 (i == 0 || !(s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == QLatin1Char('_'))) &&
                 (i + 4 >= n || !(s.at(i + 4).isLetterOrNumber() || s.at(i + 4) == QLatin1Char('_')))) {
            qsizetype j = i + 4;
            while (j < n && s.at(j).isSpace())
                ++j;
            if (j >= n)
                return QString();
            qsizetype e = j;
            if (s.at(j) == QLatin1Char('"')) {
                e = s.indexOf(QLatin1Char('"'), j + 1);
                if (e < 0)
                    return QString();
                ++e;
            } else {
                while (e < n && (s.at(e).isLetterOrNumber() || s.at(e) == QLatin1Char('_') ||
                                 s.at(e) == QLatin1Char('$')))
                    ++e;
            }
            const QString name = s.mid(j, e - j);
            qsizetype k = e;
            while (k < n && s.at(k).isSpace())
                ++k;
            // A derived table ends here too: in FROM (SELECT ...) no name character is read and
            // the next character is the parenthesis.
            if (k < n && s.at(k) == QLatin1Char('('))
                return QString(); // selectable procedure
            return stripIdent(name);
        }
    }
    return QString();
}

// Name of the field's column if it belongs to table, else empty. The callers take empty to mean
// "not a column of this table". With the origin CLIENTS.NOM, the table clients gives NOM and the
// table VILLES gives an empty string.
QString columnOf(const TField *f, const QString &table)
{
    const QString o = f->Origin();
    const qsizetype dot = o.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || table.isEmpty())
        return QString();
    if (o.left(dot).compare(table, Qt::CaseInsensitive) != 0)
        return QString();
    return o.mid(dot + 1);
}

// Sets the flags of each definition anew, discarding earlier ones. A column of another table, an
// unknown one or a computed one ends with 0, so writeRow leaves it out of its SET and INSERT
// lists.
void assignProviderFlags(QList<TFieldDef> &defs, const QString &connectionName, const QString &table)
{
    SqlTableMeta meta;
    if (!table.isEmpty())
        meta = tableMeta(connectionName, table);
    for (TFieldDef &d : defs) {
        const qsizetype dot = d.Origin.lastIndexOf(QLatin1Char('.'));
        const QString otable = dot >= 0 ? d.Origin.left(dot) : QString();
        const QString col = dot >= 0 ? d.Origin.mid(dot + 1) : QString();
        TProviderFlags flags = 0;
        if (meta.exists && otable.compare(table, Qt::CaseInsensitive) == 0) {
            const auto it = meta.columns.constFind(col.toUpper());
            if (it != meta.columns.constEnd() && !it->computed) {
                flags = pfInUpdate;
                // Memos and blobs can be written but do not get pfInWhere; whereClause has its own
                // rule for them.
                if (d.DataType != ftMemo && d.DataType != ftBlob)
                    flags |= pfInWhere;
                // A view has no primary key constraint, so its fields get no pfInKey and
                // whereClause falls back to comparing all columns.
                if (meta.primaryKey.contains(col, Qt::CaseInsensitive))
                    flags |= pfInKey;
            }
        }
        d.ProviderFlags = flags;
    }
}

// Tells beforehand whether readRow can build a condition for this table: it needs at least one key
// field that is a column of it.
bool hasKey(const QList<TField *> &fields, const QString &table)
{
    for (TField *f : fields)
        if ((f->ProviderFlags() & pfInKey) && !columnOf(f, table).isEmpty())
            return true;
    return false;
}

// Writes one row. oldV and newV are indexed like fields: old values find the row, new ones are
// stored. Returns true when the write was made or there was nothing to write, and false with
// failure filled in.
bool writeRow(TUpdateKind kind, TUpdateMode mode, const QString &conn, const QString &table,
              const QList<TField *> &fields, const QVector<QVariant> &oldV, const QVector<QVariant> &newV,
              Failure *failure, bool alone)
{
    if (table.isEmpty()) {
        failure->message = QStringLiteral("Impossible de déterminer la table à mettre à jour");
        failure->code = 0;
        return false;
    }
    const QString qt = QuoteIdentifier(table);
    QString sql;
    QVariantList binds;
    if (kind == ukInsert) {
        QStringList cols, marks;
        for (int i = 0; i < fields.size(); ++i) {
            TField *f = fields[i];
            const QString col = columnOf(f, table);
            if (col.isEmpty() || f->FieldKind() != fkData || !(f->ProviderFlags() & pfInUpdate))
                continue;
            const QVariant v = newV.value(i);
            if (v.isNull())
                continue; // the column's default applies
            cols << QuoteIdentifier(col);
            marks << QStringLiteral("?");
            binds << v;
        }
        // With every value null there is no column to list, and an empty list is not valid SQL.
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qt);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(qt, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        return runStatement(conn, sql, binds, nullptr, failure, alone);
    }
    QStringList conds;
    QVariantList whereBinds;
    if (kind == ukModify) {
        QStringList sets;
        for (int i = 0; i < fields.size(); ++i) {
            TField *f = fields[i];
            const QString col = columnOf(f, table);
            if (col.isEmpty() || f->FieldKind() != fkData || !(f->ProviderFlags() & pfInUpdate))
                continue;
            // Only changed columns are set, so a change another user made to a different column is
            // not overwritten by the value read earlier.
            if (sameValue(oldV.value(i), newV.value(i)))
                continue;
            sets << QuoteIdentifier(col) + QStringLiteral(" = ?");
            binds << newV.value(i);
        }
        // Nothing to write counts as success. No statement is sent, so whether the row still
        // exists is not checked either.
        if (sets.isEmpty())
            return true;
        whereClause(mode, table, fields, oldV, newV, &conds, &whereBinds);
        sql = QStringLiteral("UPDATE %1 SET %2").arg(qt, sets.join(QLatin1String(", ")));
    } else {
        whereClause(mode, table, fields, oldV, newV, &conds, &whereBinds);
        sql = QStringLiteral("DELETE FROM %1").arg(qt);
    }
    // Without conditions the UPDATE or DELETE would apply to the whole table, so the write is
    // refused before anything is sent.
    if (conds.isEmpty()) {
        failure->message =
            QStringLiteral("Impossible de désigner l'enregistrement à mettre à jour dans %1").arg(table);
        failure->code = 0;
        return false;
    }
    sql += QStringLiteral(" WHERE ") + conds.join(QLatin1String(" AND "));
    // Binds are positional: the SET values must come before those of the WHERE. UPDATE T SET A = ?
    // WHERE ID = ? takes the new A, then the old ID.
    binds += whereBinds;
    // Stays at -1 if no count is filled in, and the test below then takes the write as successful.
    int affected = -1;
    if (!runStatement(conn, sql, binds, &affected, failure, alone))
        return false;
    // Exactly one row is expected. None means that the old values no longer match a row, because
    // it was deleted or a compared column changed since it was read.
    if (affected == 0 || affected > 1) {
        failure->message =
            affected == 0
                ? QStringLiteral("L'enregistrement a été modifié ou supprimé par un autre utilisateur")
                : QStringLiteral("Plusieurs enregistrements correspondent à la modification dans %1")
                      .arg(table);
        failure->code = DBERR_RECORDCHANGED;
        failure->sql = sql;
        failure->recordChanged = true;
        return false;
    }
    return true;
}

// The current row of q as a record indexed by slot (columns in slotOfCol order), each value in its
// field's type; nulls for fields that are not columns.
template <typename Value>
static void fetchedRecord(const Value &value, const QList<TField *> &fields, const QVector<int> &slotOfCol,
                          QVector<QVariant> *out)
{
    // out is reused from row to row, so it is cleared first; a null column is then simply skipped
    // below without keeping the previous row's value.
    out->fill(QVariant(), fields.size());
    for (int c = 0; c < slotOfCol.size(); ++c) {
        TField *f = fields[slotOfCol[c]];
        QVariant v = value(c);
        if (v.isNull())
            continue;
        // A memo may arrive as bytes and is decoded from UTF-8, so that the record holds text.
        // Values of the types not listed here are kept as they were read.
        if (f->DataType() == ftMemo && v.typeId() == QMetaType::QByteArray)
            v = QString::fromUtf8(v.toByteArray());
        else if (f->DataType() == ftBCD)
            v = f->convert(v);
        else if (f->DataType() == ftSmallint || f->DataType() == ftInteger)
            v = v.toInt();
        (*out)[slotOfCol[c]] = v;
    }
}

// Reads the row whose key values are in keyRecord. A row that is gone is not a failure: the result
// is true with *found false and *out untouched. False means that no key is known or the server
// refused.
bool readRow(const QString &conn, const QString &table, const QList<TField *> &fields,
             const QVector<QVariant> &keyRecord, QVector<QVariant> *out, bool *found, Failure *failure)
{
    *found = false;
    QStringList cols, conds;
    QVector<int> slotOfCol;
    QVariantList binds;
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        const QString col = columnOf(f, table);
        if (col.isEmpty() || f->FieldKind() != fkData)
            continue;
        cols << QuoteIdentifier(col);
        // cols and slotOfCol grow together, so column c of the result belongs to slot
        // slotOfCol[c]. If fields 0, 2 and 3 are columns, slotOfCol is 0, 2, 3 and the second
        // column goes to slot 2; slot 1 stays null.
        slotOfCol << i;
        if (f->ProviderFlags() & pfInKey) {
            if (keyRecord.value(i).isNull()) {
                conds << QuoteIdentifier(col) + QStringLiteral(" IS NULL");
            } else {
                conds << QuoteIdentifier(col) + QStringLiteral(" = ?");
                binds << keyRecord.value(i);
            }
        }
    }
    // A key field adds both a column and a condition, so past this test the SELECT list is not
    // empty either.
    if (conds.isEmpty()) {
        failure->message = QStringLiteral("Aucune clé connue pour relire l'enregistrement de %1").arg(table);
        return false;
    }
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(cols.join(QLatin1String(", ")), QuoteIdentifier(table), conds.join(QLatin1String(" AND ")));
    // Read back after every post: kept prepared, each run seeing what is committed now.
    QSqlError error;
    const bool read = CommittedReads::Select(
        conn, sql, binds, int(cols.size()),
        [&](const QVector<QVariant> &Row) {
            *found = true;
            fetchedRecord([&Row](int c) { return Row[c]; }, fields, slotOfCol, out);
            return false;
        },
        &error);
    if (!read) {
        failure->message = SqlErrorText(error);
        failure->code = error.nativeErrorCode().toInt();
        failure->sql = sql;
        failure->recordChanged = false;
        return false;
    }
    return true;
}

// Reads the rows whose keySlot column is among keys and hands each to Row. Rows come in the
// server's order, not that of keys, and a key without a row is passed over in silence. keySlot
// must be a valid index of fields, as columnOf dereferences the field.
bool readRows(const QString &conn, const QString &table, const QList<TField *> &fields, int keySlot,
              const QVariantList &keys, const std::function<void(const QVector<QVariant> &)> &Row,
              Failure *failure)
{
    QStringList cols;
    QVector<int> slotOfCol;
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = columnOf(fields[i], table);
        if (col.isEmpty() || fields[i]->FieldKind() != fkData)
            continue;
        cols << QuoteIdentifier(col);
        slotOfCol << i;
    }
    const QString keyColumn = columnOf(fields.value(keySlot), table);
    if (keyColumn.isEmpty()) {
        failure->message =
            QStringLiteral("Aucune clé connue pour relire les enregistrements de %1").arg(table);
        return false;
    }
    // a few hundred keys a statement: well under the server's limit of a list
    constexpr int Batch = 250;
    // One buffer serves all rows, so Row must copy what it wants to keep beyond its call.
    QVector<QVariant> record;
    // 600 keys make three statements of 250, 250 and 100, mid shortening the last one. With no
    // keys nothing is sent and the result is true. A key repeated in two batches gives its row
    // twice; within one batch, once.
    for (int first = 0; first < keys.size(); first += Batch) {
        const QVariantList part = keys.mid(first, Batch);
        QStringList marks;
        marks.reserve(part.size());
        for (int i = 0; i < part.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                                .arg(cols.join(QLatin1String(", ")), QuoteIdentifier(table),
                                     QuoteIdentifier(keyColumn), marks.join(QLatin1Char(',')));
        QSqlQuery q(ConnectionByName(conn));
        q.setForwardOnly(true);
        // A failure in a later batch stops the reading, but the rows of the earlier batches have
        // already been given to Row.
        if (!runPrepared(q, sql, part, failure))
            return false;
        const bool read = Statements::Fetch(q, [&] {
            fetchedRecord([&q](int c) { return q.value(c); }, fields, slotOfCol, &record);
            Row(record);
            return true;
        });
        // An error can also come while rows are being fetched, after the statement itself ran, so
        // it is tested apart from runPrepared.
        if (!read) {
            failure->message = SqlErrorText(q.lastError());
            failure->code = q.lastError().nativeErrorCode().toInt();
            failure->sql = sql;
            return false;
        }
    }
    return true;
}

} // namespace Resolver
