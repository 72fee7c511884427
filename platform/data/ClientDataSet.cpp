/*
 * Holds a table's rows in memory and keeps the user's changes in a log until they are written,
 * undone or accepted. InternalOpen picks the source: a memory table, a query read in packets, or
 * another dataset copied whole. Source columns are mapped to field slots through m_sourceSlots,
 * and query rows pass through readProviderRow or come in a block read from the list's end. In that
 * case a gap stays between the start and the end, described by m_gapAt, m_gapEdge and m_endRead,
 * and closed on demand. Posting and deleting mark rows and append to m_log; ApplyUpdates turns the
 * log into statements and settles refused rows. Files store the rows together with their log, so
 * pending changes survive a save and a load.
 */
#include "platform/data/ClientDataSet.h"

#include <QPointer>

#include "platform/data/FilterExpression.h"
#include "platform/data/Resolver.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <algorithm>

#include <QDataStream>
#include <QSet>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>

namespace
{

// Eight separate characters with no terminating zero, so sizeof gives exactly the number of bytes
// that SaveToStream writes and LoadFromStream compares.
const char FileMagic[8] = {'V', 'O', 'R', 'N', 'A', 'D', 'S', '\x1a'};
// LoadFromStream accepts this number alone. A change in the order, width or meaning of what is
// written needs a new number, otherwise older files would be read with their bytes shifted.
constexpr quint16 FileVersion = 1;

// Writes one presence byte, then a payload whose form depends on the field type; a null is the
// single byte 0 with nothing after it. Dates go as Julian days and times as milliseconds since
// midnight, so 01:00:00 is stored as 3600000. The payload carries no type of its own: readValue
// has to be given the same field type to read the same bytes back.
void writeValue(QDataStream &s, TFieldType t, const QVariant &v)
{
    const bool null = v.isNull() || !v.isValid();
    s << quint8(null ? 0 : 1);
    if (null)
        return;
    switch (t) {
    case ftString:
    case ftMemo:
        s << v.toString();
        break;
    // The three integer types share one 64-bit form in the file; readValue brings the two smaller
    // ones back to int.
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        s << qint64(v.toLongLong());
        break;
    case ftFloat:
    case ftBCD:
        s << v.toDouble();
        break;
    case ftBoolean:
        s << v.toBool();
        break;
    case ftDate:
        s << qint64(v.toDate().toJulianDay());
        break;
    case ftTime:
        s << qint32(v.toTime().msecsSinceStartOfDay());
        break;
    // Date and time of day are two separate numbers without zone or offset. Reading builds a local
    // time from them, so the clock time shown is the one that was saved.
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        s << qint64(dt.date().toJulianDay()) << qint32(dt.time().msecsSinceStartOfDay());
        break;
    }
    case ftBlob:
    case ftUnknown:
        s << v.toByteArray();
        break;
    }
}

// Must take exactly the bytes writeValue put down for the same type, since one byte more or less
// would shift everything that follows. Reading past the end leaves the presence byte at 0 and
// gives a null, so a truncated stream shows in the stream's status, which LoadFromStream tests,
// and not here.
QVariant readValue(QDataStream &s, TFieldType t)
{
    quint8 present = 0;
    s >> present;
    if (!present)
        return QVariant();
    switch (t) {
    case ftString:
    case ftMemo: {
        QString x;
        s >> x;
        return x;
    }
    case ftSmallint:
    case ftInteger: {
        qint64 x = 0;
        s >> x;
        return int(x);
    }
    case ftLargeint: {
        qint64 x = 0;
        s >> x;
        return qlonglong(x);
    }
    case ftFloat:
    case ftBCD: {
        double x = 0;
        s >> x;
        return x;
    }
    case ftBoolean: {
        bool x = false;
        s >> x;
        return x;
    }
    case ftDate: {
        qint64 j = 0;
        s >> j;
        return QDate::fromJulianDay(j);
    }
    case ftTime: {
        qint32 ms = 0;
        s >> ms;
        return QTime::fromMSecsSinceStartOfDay(ms);
    }
    case ftDateTime: {
        qint64 j = 0;
        qint32 ms = 0;
        s >> j >> ms;
        return QDateTime(QDate::fromJulianDay(j), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case ftBlob:
    case ftUnknown:
        break;
    }
    QByteArray b;
    s >> b;
    return b;
}

// Two nulls are the same, while a null and a value differ, even when the value is 0. Byte arrays
// are compared as bytes as soon as one side is one; other values go through the comparison that
// filters use, so both agree on what is equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return FilterExpression::compare(a, b, false) == 0;
}

} // namespace

TDataSetProvider::TDataSetProvider(QObject *owner) : QObject(owner) {}

// A table named explicitly wins and is put in upper case; otherwise the source query tells its
// own. The result is empty when the source is not a query and no table was set.
QString TDataSetProvider::tableName() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable.toUpper();
    if (auto *q = qobject_cast<TSQLQuery *>(m_dataSet.data()))
        return q->sourceTableName();
    return QString();
}

QString TDataSetProvider::connectionName() const
{
    if (auto *q = qobject_cast<TSQLQuery *>(m_dataSet.data()))
        return q->ConnectionName();
    return QString();
}

// Works the result out again at each call, by going through the rows shown, so it follows edits
// and filters with no cache to invalidate. An aggregate that is detached or switched off, by
// itself or through its dataset, gives a null rather than an error.
QVariant TAggregate::Value() const
{
    if (!DataSet || !Active || !DataSet->AggregatesActive)
        return QVariant();
    return DataSet->aggregateValue(Expression);
}

// ---------------------------------------------------------------------------------------

TClientDataSet::TClientDataSet(QObject *owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::requireProvider() const
{
    if (!m_provider || !m_provider->DataSet())
        throw EDatabaseError(
            QStringLiteral("%1 : fournisseur de données ou paquet de données manquant").arg(Name()));
}

namespace
{
// Contents of a data file on their way from LoadFromStream to InternalOpen. Columns stand in the
// file's order, not yet in field slots. values, origs and status run in parallel, one element per
// row, and a log entry names its row by that same index. An empty vector in origs means the row
// has no original values.
struct PendingMemory {
    QList<TFieldDef> defs;
    std::vector<QVector<QVariant>> values;
    std::vector<QVector<QVariant>> origs;
    std::vector<quint8> status;
    struct Log {
        int row;
        quint8 kind;
        quint8 statusBefore;
        QVector<QVariant> before;
    };
    std::vector<Log> log;
};
// Open takes no argument, so this is how InternalOpen receives the loaded rows. It points to a
// local variable of LoadFromStream and must be null again before that method ends, also when Open
// throws. Being per thread, it keeps a load in one thread out of an opening in another.
thread_local PendingMemory *pendingMemory = nullptr;
} // namespace

// Chooses between three ways of filling the store. A memory table takes its fields and perhaps its
// rows from what is already at hand; a query is described, bound and read either from its end or
// in order; another kind of dataset is read whole and copied. Binding comes before the first row
// in each case, because rows are stored by slot.
void TClientDataSet::InternalOpen()
{
    m_log.clear();
    m_keySlotsValid = false;
    if (m_memory || !m_provider) {
        // Without a provider this throws, so what follows in this block runs for memory tables
        // alone.
        if (!m_memory)
            requireProvider();
        QList<TFieldDef> defs;
        if (pendingMemory) {
            defs = pendingMemory->defs;
        } else if (!FieldDefs().isEmpty()) {
            defs = FieldDefs();
        } else {
            // With neither a loaded file nor definitions, the existing fields supply them.
            // Calculated and other non-data fields are left out, as they hold nothing to store.
            for (TField *f : Fields())
                if (f->FieldKind() == fkData) {
                    TFieldDef d;
                    d.Name = f->FieldName();
                    d.DataType = f->DataType();
                    d.Size = f->Size();
                    d.Required = f->Required();
                    d.Scale = f->Scale();
                    d.ProviderFlags = f->ProviderFlags();
                    defs << d;
                }
        }
        if (defs.isEmpty())
            throw EDatabaseError(QStringLiteral("%1 : aucune définition de champ").arg(Name()));
        // slotList[i] is the place in Fields() of definition i, or -1 when no field takes it.
        // Copies from file or source order into a row go through it, which is why each tests for a
        // negative slot.
        const QVector<int> slotList = bindFields(defs);
        for (int i = 0; i < defs.size(); ++i)
            if (slotList[i] >= 0) {
                TField *f = Fields()[slotList[i]];
                f->setProviderFlags(defs[i].ProviderFlags);
                if (defs[i].Required)
                    f->setRequired(true);
                // A scale already set on the field wins over the one in the definition.
                if (defs[i].Scale && !f->Scale())
                    f->setScale(defs[i].Scale);
            }
        m_sourceSlots = slotList;
        if (pendingMemory) {
            const int n = int(pendingMemory->values.size());
            // Translates row numbers of the file into indexes of the store, so that the log
            // entries read below point at the rows just added.
            std::vector<int> rowOf(size_t(n), -1);
            for (int r = 0; r < n; ++r) {
                QVector<QVariant> v(slotCount());
                QVector<QVariant> o;
                for (int c = 0; c < defs.size(); ++c)
                    if (slotList[c] >= 0)
                        v[slotList[c]] = pendingMemory->values[size_t(r)].value(c);
                if (!pendingMemory->origs[size_t(r)].isEmpty()) {
                    o.resize(slotCount());
                    for (int c = 0; c < defs.size(); ++c)
                        if (slotList[c] >= 0)
                            o[slotList[c]] = pendingMemory->origs[size_t(r)].value(c);
                }
                Row row;
                row.v = std::move(v);
                row.orig = std::move(o);
                row.status = pendingMemory->status[size_t(r)];
                rows().push_back(std::move(row));
                rowOf[size_t(r)] = int(rows().size()) - 1;
            }
            for (const auto &l : pendingMemory->log) {
                LogEntry e;
                // A row number outside the loaded rows drops the entry: later code uses it
                // directly as an index into rows().
                e.row = l.row >= 0 && l.row < n ? rowOf[size_t(l.row)] : -1;
                if (e.row < 0)
                    continue;
                e.kind = TUpdateKind(l.kind);
                e.statusBefore = l.statusBefore;
                if (!l.before.isEmpty()) {
                    e.before.resize(slotCount());
                    for (int c = 0; c < defs.size(); ++c)
                        if (slotList[c] >= 0)
                            e.before[slotList[c]] = l.before.value(c);
                }
                m_log.push_back(std::move(e));
            }
        }
        setFetchComplete(true);
        return;
    }
    requireProvider();
    beforeProviderOpen();
    // The hook just run could have changed the provider or its source, so both are tested again
    // before they are used.
    requireProvider();
    TDataSet *src = m_provider->DataSet();
    if (src == this)
        throw EDatabaseError(QStringLiteral("Références de fournisseurs circulaires non autorisées"));
    QList<TFieldDef> defs;
    const QString table = m_provider->tableName();
    m_openAtEnd = false;
    // Reading from the end is tried first and only when OpenAtEnd asked for it. A refusal from
    // openFromEnd falls through to the ordinary opening below.
    if (auto *q = qobject_cast<TSQLQuery *>(src); q && m_atEndAsked && !m_openEmpty) {
        m_applied = false;
        if (openFromEnd(q, table))
            return;
    }
    if (auto *q = qobject_cast<TSQLQuery *>(src)) {
        m_applied = false;
        // An opening asked by OpenEmpty reuses the last description when both the query object and
        // its SQL text are the same, which spares the query's opening. With m_providerOpen false,
        // fetchFromProvider below finds nothing to read and marks the list complete.
        if (m_openEmpty && m_describedBy == q && m_describedSql == q->SQL() && !m_describedDefs.isEmpty()) {
            defs = m_describedDefs;
            m_providerOpen = false;
        } else {
            // A negative packet size stays -1, for no limit, and 0 is raised to 1. With a size of
            // 0 the query is still opened and described, but fetchFromProvider(0) reads no row
            // yet.
            q->openForProvider(m_packetRecords < 0 ? -1 : qMax(1, m_packetRecords));
            defs = describedBy(q, table);
        }
    } else {
        // A source that is not a query has no cursor to read on demand: it is read to its end
        // here, and its rows are copied further down.
        if (!src->Active())
            src->Open();
        src->FetchAll();
        for (TField *f : src->Fields()) {
            TFieldDef d;
            d.Name = f->FieldName();
            d.DataType = f->DataType();
            d.Size = f->Size();
            d.Scale = f->Scale();
            d.Required = f->Required();
            d.Origin = f->Origin();
            d.ReadOnly = f->ReadOnly() && f->FieldKind() == fkData;
            d.ProviderFlags = f->ProviderFlags();
            defs << d;
        }
    }
    const QVector<int> slotList = bindSource(defs);
    if (qobject_cast<TSQLQuery *>(src)) {
        setFetchComplete(false);
        fetchFromProvider(m_packetRecords);
    } else {
        for (int r = 0; r < src->RecordCount(); ++r) {
            QVector<QVariant> v(slotCount());
            for (int c = 0; c < defs.size(); ++c)
                if (slotList[c] >= 0)
                    v[slotList[c]] = src->valueAt(r, src->Fields()[c]);
            appendRow(std::move(v));
        }
        setFetchComplete(true);
    }
}

// Takes the opened query's columns, adds the provider flags and remembers the result with the
// query and its SQL text. InternalOpen and ownOrder compare these two before relying on the
// description again.
QList<TFieldDef> TClientDataSet::describedBy(TSQLQuery *q, const QString &table)
{
    QList<TFieldDef> defs = q->sourceFieldDefs();
    try {
        Resolver::assignProviderFlags(defs, q->ConnectionName(), table);
    } catch (...) {
        // The query is already open but m_providerOpen is not yet set, so InternalClose would not
        // close this cursor: it has to be done here before the error goes on.
        q->closeProviderCursor();
        throw;
    }
    m_providerOpen = true;
    m_describedDefs = defs;
    m_describedBy = q;
    m_describedSql = q->SQL();
    return defs;
}

// Gives the fields what the source says of its columns and records the column-to-slot map that
// later reads and server searches use. Read-only and required are only switched on here, so a
// restriction set on the field itself is not lifted by a source that lacks it.
QVector<int> TClientDataSet::bindSource(const QList<TFieldDef> &defs)
{
    const QVector<int> slotList = bindFields(defs);
    for (int i = 0; i < defs.size(); ++i) {
        if (slotList[i] < 0)
            continue;
        TField *f = Fields()[slotList[i]];
        f->setProviderFlags(defs[i].ProviderFlags);
        if (defs[i].ReadOnly)
            f->setReadOnly(true);
        if (defs[i].Required)
            f->setRequired(true);
    }
    m_sourceSlots = slotList;
    return slotList;
}

void TClientDataSet::OpenAtEnd()
{
    if (Active())
        return;
    // A request, not a promise: InternalOpen may still read in order. The guard clears the flag
    // also when Open throws, so that a later plain Open does not start from the end.
    m_atEndAsked = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_atEndAsked};
    Open();
}

bool TClientDataSet::FilterWordsOnServer(const QString &Field, const QStringList &Words)
{
    // True means the server now applies the words and the list shows the result; false leaves the
    // caller to filter in another way. When neither the condition nor the local filter changes
    // anything, the list is kept without another reading.
    TSQLQuery *q = sourceQuery();
    // Only a list read from its end gains by it; closing it would drop pending changes.
    if (!q || !Active() || !m_openAtEnd || m_memory || ChangeCount() > 0)
        return false;
    CheckBrowseMode();
    bool changed = false;
    if (!q->setWordsCondition(Field, Words, &changed))
        return false;
    if (!changed && !Filtered())
        return true;
    Close();
    // Has to come before the list is opened again: openFromEnd refuses a filtered dataset, and the
    // rows would then be read in order.
    setFiltered(false);
    OpenAtEnd();
    Last();
    return true;
}

bool TClientDataSet::OrderOnServer(const QStringList &Fields)
{
    // Works like FilterWordsOnServer but leaves a local filter on. With one, openFromEnd declines
    // and the reopened list is read in the ordinary way before Last moves to its end.
    TSQLQuery *q = sourceQuery();
    // As for the words: only a list read from its end gains by it.
    if (!q || !Active() || !m_openAtEnd || m_memory || ChangeCount() > 0)
        return false;
    CheckBrowseMode();
    bool changed = false;
    if (!q->setOrderColumns(Fields, &changed))
        return false;
    if (!changed)
        return true;
    Close();
    OpenAtEnd();
    Last();
    return true;
}

// Moves a row from the source's column order to slot order. With m_sourceSlots {2, -1, 0} and a
// row {A, B, C}, slot 2 gets A, slot 0 gets C and B is dropped; slot 1, fed by no column, stays
// null. A row shorter than the map fills what it can.
QVector<QVariant> TClientDataSet::bySlot(const QVector<QVariant> &raw) const
{
    QVector<QVariant> v(slotCount());
    for (int c = 0; c < int(m_sourceSlots.size()) && c < raw.size(); ++c)
        if (m_sourceSlots[c] >= 0)
            v[m_sourceSlots[c]] = raw[c];
    return v;
}

// Reads the last rows of the query in one block, the last row first, and leaves the others for
// later. False means nothing was bound or stored, so InternalOpen can go on with the normal route.
bool TClientDataSet::openFromEnd(TSQLQuery *q, const QString &table)
{
    // A filter or an order applied here would mix the end's rows with those not read yet, and a
    // list read without packets, or not on demand, has no later reading to fill the gap.
    if (m_memory || m_packetRecords < 0 || !FetchOnDemand || Filtered() || OnFilterRecord ||
        !IndexFieldNames().isEmpty() || !IndexName().isEmpty())
        return false;
    // A small packet is raised: a size of 30 reads 100 rows from the end, a size of 250 reads 250.
    // Fewer rows than asked for then means the whole list was received.
    const int tail = qMax(100, m_packetRecords);
    std::vector<QVector<QVariant>> end;
    if (!q->openForProviderFromEnd(tail, end))
        return false;
    // Also sets m_providerOpen, so the case of a complete list below has to clear it afterwards.
    bindSource(describedBy(q, table));
    m_openAtEnd = true;
    m_openedAtEnd = true;
    if (int(end.size()) < tail) {
        // The whole list: nothing is left to read in order.
        m_providerOpen = false;
        q->closeProviderCursor();
        setFetchComplete(true);
    } else {
        // The gap begins at index 0, as no row of the start is read. m_endRead counts rows from
        // the list's end, and the edge is the earliest of them, hence the last of a block
        // delivered backwards.
        setFetchComplete(false);
        m_gapAt = 0;
        m_endRead = int(end.size());
        m_gapEdge = bySlot(end.back());
    }
    // Walks the block in reverse, so that the store holds the rows in the list's own order.
    for (auto it = end.rbegin(); it != end.rend(); ++it)
        appendRow(bySlot(*it));
    return true;
}

void TClientDataSet::OpenEmpty()
{
    if (Active())
        return;
    m_openEmpty = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_openEmpty};
    Open();
}

TSQLQuery *TClientDataSet::sourceQuery() const
{
    return m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr;
}

// Reads the cursor's next row into v, arranged by slot. False means the end was reached, and the
// cursor is then already closed and the list marked complete, so callers must test m_providerOpen
// before closing it themselves.
bool TClientDataSet::readProviderRow(TSQLQuery *q, QVector<QVariant> &v, int hint)
{
    const int cols = int(m_sourceSlots.size());
    // When column c goes to slot c throughout and no slot is left over, the row is read straight
    // into v, without a second vector per row.
    bool identity = cols == slotCount();
    for (int c = 0; identity && c < cols; ++c)
        identity = m_sourceSlots[c] == c;
    v = QVector<QVariant>(slotCount());
    bool more;
    try {
        if (identity) {
            more = q->fetchRawRow(v, hint);
        } else {
            QVector<QVariant> raw(cols);
            more = q->fetchRawRow(raw, hint);
            if (more)
                for (int c = 0; c < cols; ++c)
                    if (m_sourceSlots[c] >= 0)
                        v[m_sourceSlots[c]] = raw[c];
        }
    } catch (...) {
        // After a failed read the cursor is not asked again: the list counts as complete with the
        // rows it has, and the caller receives the error.
        m_providerOpen = false;
        setFetchComplete(true);
        throw;
    }
    if (!more) {
        m_providerOpen = false;
        m_readAhead.clear();
        q->closeProviderCursor(); // and its search on the server, with their transactions
        setFetchComplete(true);
    }
    return more;
}

// Adds up to count rows in the source's order, or the rest when count is negative. Rows skipped
// because the store already has them do not count: with count 50 and 3 of them skipped, 53 rows
// are read and 50 added.
void TClientDataSet::fetchFromProvider(int count)
{
    auto *q = sourceQuery();
    if (!q || !m_providerOpen) {
        setFetchComplete(true);
        return;
    }
    // Once rows were written from here, the cursor may still deliver one of them, for example a
    // record posted before the reading got to its place. Their keys are then gathered so that the
    // row is not added twice; before the first write this work is spared.
    const QVector<int> ks = m_applied ? keySlots() : QVector<int>();
    QSet<QString> kept;
    const auto keyText = [&ks](const QVector<QVariant> &v) {
        QString t;
        // The separator keeps composite keys apart: without it, "1" with "23" and "12" with "3"
        // would both read "123".
        for (int s : ks)
            t += v.value(s).toString() + QChar(0x1f);
        return t;
    };
    if (!ks.isEmpty())
        for (const Row &r : rows())
            if (!r.dead)
                kept.insert(keyText(r.v));
    const auto isKeptKey = [&](const QVector<QVariant> &v) { return kept.contains(keyText(v)); };
    int added = 0;
    QVector<QVariant> v;
    while (count < 0 || added < count) {
        if (!readProviderRow(q, v, count < 0 ? -1 : count - added))
            break;
        if (!m_readAhead.empty() && isReadAhead(v))
            continue;
        if (m_applied && !ks.isEmpty() && isKeptKey(v))
            continue;
        appendRow(std::move(v));
        ++added;
    }
}

// Tells whether two rows stand for the same record: by the key fields, or by the source columns
// when there is no key. Two nulls match. The gap code relies on it to recognise the edge and the
// place where both ends meet.
bool TClientDataSet::sameRecord(const QVector<QVariant> &a, const QVector<QVariant> &b) const
{
    QVector<int> slotList = keySlots();
    if (slotList.isEmpty())
        for (const int s : m_sourceSlots)
            if (s >= 0)
                slotList << s;
    for (const int s : std::as_const(slotList)) {
        const QVariant &x = a.value(s), &y = b.value(s);
        if (x.isNull() != y.isNull() || (!x.isNull() && !sameValue(x, y)))
            return false;
    }
    // With nothing to compare, the loop found no difference; answering true would make unrelated
    // rows equal.
    return !slotList.isEmpty();
}

bool TClientDataSet::InternalLast()
{
    if (m_gapAt >= 0)
        return true; // the end is read already
    // Only a plain list read in packets, as read: no row written, searched ahead, filtered
    // or ordered here, so that the rows kept are those of the query's order.
    auto *q = sourceQuery();
    // m_gapAt serves both as an index into the store and as a position in the view, so the two
    // must agree for the rows before the gap. The size comparison refuses a store where dead or
    // hidden rows would set them apart.
    if (!q || m_memory || !m_providerOpen || m_packetRecords < 0 || !FetchOnDemand || m_applied ||
        !m_readAhead.empty() || ChangeCount() > 0 || Filtered() || OnFilterRecord ||
        !IndexFieldNames().isEmpty() || !IndexName().isEmpty() || State() != dsBrowse ||
        view().size() != qsizetype(std::as_const(*this).rows().size()))
        return false;
    const int tail = qMax(100, m_packetRecords);
    std::vector<QVector<QVariant>> end;
    if (!q->readFromEnd(1, tail, end))
        return false;
    // A short list, or an end that reaches the rows read in order: the rest is read in order.
    if (int(end.size()) < tail)
        return false;
    std::vector<QVector<QVariant>> values;
    values.reserve(end.size());
    for (const QVector<QVariant> &raw : end) {
        QVector<QVariant> v(slotCount());
        for (int c = 0; c < int(m_sourceSlots.size()) && c < raw.size(); ++c)
            if (m_sourceSlots[c] >= 0)
                v[m_sourceSlots[c]] = raw[c];
        values.push_back(std::move(v));
    }
    const std::vector<Row> &read = std::as_const(*this).rows();
    // With 80 rows read of a list of 150 and a tail of 100, the end brings rows 51 to 150 and
    // meets row 80: no gap would remain, so the ordinary reading finishes the list.
    if (!read.empty())
        for (const QVector<QVariant> &v : values)
            if (sameRecord(v, read.back().v))
                return false;
    // Must be taken before the end is appended: the number of rows read in order is the index
    // where the end's first row will stand.
    m_gapAt = int(read.size());
    m_endRead = int(values.size());
    m_gapEdge = values.back();
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        appendRow(std::move(*it));
    return true;
}

// Extends the end upwards, packet by packet, until count more rows are in or the list is whole.
// Positions are counted from the list's end, 1 being the last row. False means the rows could not
// be fetched this way, and the gap is then still open.
bool TClientDataSet::InternalReadBeforeGap(int count)
{
    auto *q = sourceQuery();
    if (m_gapAt < 0 || !q || !m_providerOpen)
        return false;
    const int packet = qMax(100, m_packetRecords);
    // Rows written or deleted meanwhile near the end (this list's own new documents, another
    // workstation's) move the server's rows: each read starts a few rows back and goes on
    // after the edge found again.
    constexpr int Slack = 16;
    while (count > 0 && m_gapAt >= 0) {
        // With 100 rows of the end read and a packet of 100, this asks for positions 84 to 216,
        // that is 133 rows. The edge is expected at index 16, and the 116 rows after it are new.
        const int from = qMax(1, m_endRead - Slack);
        const int to = m_endRead + packet + Slack;
        std::vector<QVector<QVariant>> raw;
        if (!q->readFromEnd(from, to, raw))
            return false;
        qsizetype edge = -1;
        std::vector<QVector<QVariant>> older;
        for (qsizetype i = 0; i < qsizetype(raw.size()); ++i) {
            QVector<QVariant> v(slotCount());
            for (int c = 0; c < int(m_sourceSlots.size()) && c < raw[size_t(i)].size(); ++c)
                if (m_sourceSlots[c] >= 0)
                    v[m_sourceSlots[c]] = raw[size_t(i)][c];
            if (edge >= 0)
                older.push_back(std::move(v));
            else if (sameRecord(v, m_gapEdge))
                edge = i;
        }
        if (edge < 0)
            return false; // the edge is gone: the gap is read in order instead
        // Fewer rows than the range asked for means the first row of the list was reached.
        const bool listStart = qint64(raw.size()) < qint64(to) - from + 1;
        // The rows read in order come once the ends meet: only those after them are new.
        bool meet = false;
        // The block runs backwards, so the row at i is the last one read in order and those after
        // it are known as well: cutting at i keeps exactly the rows between both parts.
        if (m_gapAt > 0) {
            const QVector<QVariant> &lastInOrder = std::as_const(*this).rows()[size_t(m_gapAt - 1)].v;
            for (size_t i = 0; i < older.size() && !meet; ++i)
                if (sameRecord(older[i], lastInOrder)) {
                    older.resize(i);
                    meet = true;
                }
        }
        // Counted from where the edge stands now, which corrects for rows added or deleted
        // meanwhile. In the example above, 84 + 16 + 116 gives 216; had three rows been added at
        // the end, the edge would be at index 19 with 113 rows after it, and the sum would again
        // be 216.
        m_endRead = from + int(edge) + int(older.size());
        const int got = int(older.size());
        if (!older.empty())
            m_gapEdge = older.back();
        std::reverse(older.begin(), older.end());
        placeBeforeGap(std::move(older));
        if (meet || listStart) {
            // The list is whole: nothing is left to read in order.
            m_gapAt = -1;
            m_providerOpen = false;
            m_readAhead.clear();
            q->closeProviderCursor();
            setFetchComplete(true);
            break;
        }
        // Without a new row the next turn would ask for the same range again, so the loop is left
        // here.
        if (got == 0)
            return false;
        count -= got;
    }
    return true;
}

void TClientDataSet::InternalReadStart()
{
    // Reads a first packet for the top of a list that was opened from its end. When rows of the
    // start are there already, or the cursor is closed, the whole gap is closed instead.
    auto *q = sourceQuery();
    if (m_gapAt != 0 || !q || !m_providerOpen) {
        InternalCloseGap();
        return;
    }
    const int packet = qMax(100, m_packetRecords);
    std::vector<QVector<QVariant>> start;
    bool edgeMet = false;
    QVector<QVariant> v;
    while (int(start.size()) < packet && m_providerOpen) {
        if (!readProviderRow(q, v, packet))
            break;
        // The edge is the first row of the end and already stored, so it stops the reading and is
        // not added again.
        if (sameRecord(v, m_gapEdge)) {
            edgeMet = true;
            break;
        }
        start.push_back(std::move(v));
    }
    const int n = int(start.size());
    if (n > 0) {
        // Room is made first and then filled, which moves the end's rows up by n. The gap now
        // begins after the n rows read.
        insertRowsAt(0, n, Row());
        for (int i = 0; i < n; ++i)
            rows()[size_t(i)].v = std::move(start[size_t(i)]);
    }
    m_gapAt = n;
    if (edgeMet || !m_providerOpen) {
        // The ends meet: the list is whole.
        m_gapAt = -1;
        // readProviderRow has already closed the cursor when it reached the end of the query; it
        // is still open only when the edge stopped the reading.
        if (m_providerOpen) {
            m_providerOpen = false;
            m_readAhead.clear();
            q->closeProviderCursor();
        }
        setFetchComplete(true);
    }
}

// Reads in order from where the cursor stands up to the edge, puts those rows into the gap and
// marks the list complete. Does nothing without a gap, so callers may use it freely before an
// operation that needs the rows between.
void TClientDataSet::InternalCloseGap()
{
    if (m_gapAt < 0)
        return;
    auto *q = sourceQuery();
    std::vector<QVector<QVariant>> middle;
    bool edgeMet = false;
    QVector<QVariant> v;
    while (q && m_providerOpen && !edgeMet) {
        if (!readProviderRow(q, v, 5000))
            break;
        if (sameRecord(v, m_gapEdge))
            edgeMet = true;
        else
            middle.push_back(std::move(v));
    }
    // With the edge gone the cursor runs to the end of the query and delivers the end's rows
    // again. Comparing each with the rows after the gap is slow on a long list, but it happens in
    // this case alone.
    if (!edgeMet && !middle.empty()) {
        // The edge is gone (deleted meanwhile): rows the end already holds are not put twice.
        const std::vector<Row> &read = std::as_const(*this).rows();
        std::erase_if(middle, [&](const QVector<QVariant> &m) {
            for (size_t r = size_t(m_gapAt); r < read.size(); ++r)
                if (!read[r].dead && sameRecord(m, read[r].v))
                    return true;
            return false;
        });
    }
    placeBeforeGap(std::move(middle));
    m_gapAt = -1;
    m_gapEdge.clear();
    if (m_providerOpen) {
        m_providerOpen = false;
        m_readAhead.clear();
        if (q)
            q->closeProviderCursor();
    }
    setFetchComplete(true);
}

// Recognises a row that a server search had already added ahead of the reading, by comparing the
// source columns. The match is removed from m_readAhead, so one search hides one row: a second
// identical row of the source is still added.
bool TClientDataSet::isReadAhead(const QVector<QVariant> &values)
{
    for (auto it = m_readAhead.begin(); it != m_readAhead.end(); ++it) {
        bool same = true;
        for (int c = 0; same && c < int(m_sourceSlots.size()); ++c) {
            const int slot = m_sourceSlots[c];
            same =
                slot < 0 || (values[slot].isNull() == it->at(slot).isNull() && values[slot] == it->at(slot));
        }
        if (same) {
            m_readAhead.erase(it);
            return true;
        }
    }
    return false;
}

// Finds the first row whose text begins with the prefix without reading the list up to it.
// srUnsupported tells the caller to search in memory; srNotFound is the server's own answer.
// Pending changes and filters exclude it, because the server does not know them and could return a
// row that does not belong here.
TDataSet::TSeekResult TClientDataSet::SeekPrefixOnServer(const QString &fieldName, const QString &prefix)
{
    auto *q = m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr;
    if (!Active() || IsFetchComplete() || m_memory || !m_providerOpen || !q || State() != dsBrowse ||
        Filtered() || OnFilterRecord || ChangeCount() > 0 || prefix.isEmpty() || m_gapAt >= 0)
        return srUnsupported;
    TField *f = FindField(fieldName);
    if (!f || f->FieldKind() != fkData || !f->IsText())
        return srUnsupported;
    const int slot = int(Fields().indexOf(f));
    // Turns the field's slot back into a source column, since the server has to be given the
    // source's column name, which may differ from the field's.
    const qsizetype column = m_sourceSlots.indexOf(slot);
    if (column < 0)
        return srUnsupported;
    qsizetype pos = -1;
    const TSeekResult found = findOnServer(
        [&](QVector<QVariant> &raw) {
            return q->selectFirstWithPrefix(q->sourceFieldDefs().at(column).Name, prefix, raw);
        },
        pos);
    if (found != srFound)
        return found;
    // The position is set by hand, so the scroll events and the change notice are raised here, in
    // the order of an ordinary move.
    fire(BeforeScroll);
    m_cur = int(pos);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
    return srFound;
}

// Runs a server search and makes sure its row is in the store. A row not held yet is appended and
// noted in m_readAhead, which lets fetchFromProvider skip it when the cursor reaches it. pos is a
// position in the view, not an index into the store.
TDataSet::TSeekResult TClientDataSet::findOnServer(const std::function<bool(QVector<QVariant> &)> &select,
                                                   qsizetype &pos)
{
    QVector<QVariant> raw;
    try {
        if (!select(raw))
            return srNotFound;
    } catch (const EDatabaseError &) {
        return srUnsupported; // a source the server cannot wrap: searched in memory
    }
    QVector<QVariant> v(slotCount());
    for (int c = 0; c < int(m_sourceSlots.size()) && c < raw.size(); ++c)
        if (m_sourceSlots[c] >= 0)
            v[m_sourceSlots[c]] = raw[c];
    // Already read, or found by an earlier search: that row.
    int found = -1;
    for (int r = 0; r < int(rows().size()) && found < 0; ++r) {
        const Row &row = rows()[size_t(r)];
        if (row.dead || row.status == usDeleted)
            continue;
        bool same = true;
        for (int c = 0; same && c < int(m_sourceSlots.size()); ++c) {
            const int s = m_sourceSlots[c];
            same = s < 0 || (row.v[s].isNull() == v[s].isNull() && row.v[s] == v[s]);
        }
        if (same)
            found = r;
    }
    if (found < 0) {
        m_readAhead.push_back(v);
        found = appendRow(std::move(v));
    }
    // A row that is stored but not shown has no position to move to, so the search is reported as
    // unsupported.
    pos = view().indexOf(found);
    return pos < 0 ? srUnsupported : srFound;
}

TDataSet::TSeekResult TClientDataSet::LocateOnServer(const QString &keyFields, const QVariant &keyValues,
                                                     TLocateOptions options, int &pos)
{
    // Looks among the rows shown first and asks the server only when none matches. Besides the
    // conditions of a prefix search, the list must have no order, local or of the query, because a
    // found row is appended out of its turn.
    auto *q = m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr;
    if (!Active() || IsFetchComplete() || m_memory || !m_providerOpen || !q || State() != dsBrowse ||
        Filtered() || OnFilterRecord || ChangeCount() > 0 || !IndexFieldNames().isEmpty() ||
        !IndexName().isEmpty() || q->HasOwnOrder())
        return srUnsupported;
    QVector<int> slotList;
    QList<TField *> fields;
    QVariantList values;
    if (!locateKeys(keyFields, keyValues, options, slotList, fields, values))
        return srNotFound;
    // Each searched field a column of the source: the server can compare it.
    QStringList columns;
    for (int i = 0; i < fields.size(); ++i) {
        const qsizetype column = m_sourceSlots.indexOf(slotList[i]);
        if (fields[i]->FieldKind() != fkData || column < 0)
            return srUnsupported;
        columns << q->sourceFieldDefs().at(column).Name;
    }
    // Only a list that has no order of its own: the row the server finds first is the
    // first match as well as any, and a row added ahead of the reading breaks no order. The
    // rows read come first: one of them that matches is the match.
    for (qsizetype p = 0; p < view().size(); ++p)
        if (matchLocate(view()[p], slotList, values, options)) {
            pos = int(p);
            return srFound;
        }
    qsizetype found = -1;
    const TSeekResult result = findOnServer(
        [&](QVector<QVariant> &raw) { return q->selectFirstMatch(columns, values, options, raw); }, found);
    pos = int(found);
    return result;
}

bool TClientDataSet::LookupOnServer(const QString &keyField, const QVariant &keyValue,
                                    const QString &resultField, QVariant &value)
{
    // Fetches one value by key without moving the cursor or adding a row. True means value is the
    // answer, a null standing for a key not found; false means the caller has to look it up in
    // another way.
    auto *q = m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr;
    if (!Active() || IsFetchComplete() || m_memory || !m_providerOpen || !q || State() != dsBrowse ||
        Filtered() || OnFilterRecord || ChangeCount() > 0)
        return false;
    QVector<int> slotList;
    QList<TField *> fields;
    QVariantList values;
    if (!locateKeys(keyField, keyValue, 0, slotList, fields, values)) {
        value = QVariant();
        return true;
    }
    TField *result = FindField(resultField);
    if (slotList.size() != 1 || fields[0]->FieldKind() != fkData || !result || result->FieldKind() != fkData)
        return false;
    const int resultSlot = int(Fields().indexOf(result));
    const qsizetype keyColumn = m_sourceSlots.indexOf(slotList[0]);
    const qsizetype resultColumn = m_sourceSlots.indexOf(resultSlot);
    if (keyColumn < 0 || resultColumn < 0)
        return false;
    const QVector<int> &shown = view();
    for (const int r : shown)
        if (matchLocate(r, slotList, values, 0)) {
            value = std::as_const(*this).rows()[size_t(r)].v.value(resultSlot);
            return true;
        }
    QVector<QVariant> raw;
    try {
        // The server's row is in column order, so it is read by resultColumn, whereas stored rows
        // above are read by resultSlot.
        value = q->selectFirstMatch({q->sourceFieldDefs().at(keyColumn).Name}, values, 0, raw)
                    ? raw.value(resultColumn)
                    : QVariant();
    } catch (const EDatabaseError &) {
        return false; // a source the server cannot wrap: located in memory
    }
    return true;
}

// Returns how many rows were added. With FetchOnDemand off, packets are refused, but a negative
// count, which asks for the rest, is still served.
int TClientDataSet::InternalFetch(int count)
{
    if (!FetchOnDemand && count >= 0)
        return 0;
    const int before = int(rows().size());
    // Rows read in order go before the end already read: the gap is read first, and with it
    // every row.
    if (m_gapAt >= 0) {
        InternalCloseGap();
        return int(rows().size()) - before;
    }
    fetchFromProvider(count);
    return int(rows().size()) - before;
}

void TClientDataSet::InternalClose()
{
    m_readAhead.clear();
    if (m_providerOpen) {
        if (auto *q = m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr)
            q->closeProviderCursor();
        m_providerOpen = false;
    }
    m_log.clear();
}

void TClientDataSet::InternalRefresh()
{
    if (m_memory || !m_provider)
        return;
    // A list shown from its end is read again from its end: the rows before the gap are not
    // read to find the record's place again.
    const int endRows = m_gapAt >= 0 ? int(std::as_const(*this).rows().size()) - m_gapAt : 0;
    // The gap belongs to the store about to be replaced. How far the end had been read is kept in
    // endRows, to show as much of it again.
    m_gapAt = -1;
    // Copied now, because InternalOpen clears m_openAtEnd when it starts reading from the
    // provider. The guard withdraws the request even if the reading throws.
    m_atEndAsked = m_openAtEnd;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_atEndAsked};
    const QVector<int> ks = keySlots();
    const int cur = rowIndexOfCurrent();
    if (ks.isEmpty() || cur < 0) {
        TDataSet::InternalRefresh();
        if (m_openAtEnd || (endRows > 0 && InternalLast()))
            placeNear(int(view().size()) - 1);
        return;
    }
    // Back on the same record (by its key) when it is still there, else at the same position.
    // A list read in packets is read again from its start only: the record is looked for
    // among the rows read, then asked of the server (a list ordered by its text is read up
    // to it), so that a long list is not read whole to find its place again (the shared
    // lists are refreshed at every change of window). A list ordered here needs every row.
    const QVector<QVariant> key = std::as_const(*this).rows()[size_t(cur)].v;
    const int recNo = m_cur;
    m_cur = 0; // read again from the start only: the record's place is found below
    TDataSet::InternalRefresh();
    if (!IndexFieldNames().isEmpty() || !IndexName().isEmpty())
        FetchAll();
    int r = findRowWithValues(ks, key, -1);
    // If 300 rows of the end were shown and InternalLast brings back 100, the 200 before them are
    // read too, so the record is looked for in as much of the list as before.
    if (r < 0 && endRows > 0 && InternalLast()) {
        // As far up as the rows read from the end were.
        const int shown = int(std::as_const(*this).rows().size()) - m_gapAt;
        if (endRows > shown)
            InternalReadBeforeGap(endRows - shown);
        r = findRowWithValues(ks, key, -1);
        if (r < 0) {
            // The record is gone (deleted): the row now at its place.
            placeNear(qMin(recNo, int(view().size()) - 1));
            return;
        }
    }
    if (r < 0 && !IsFetchComplete()) {
        QStringList names;
        QVariantList values;
        for (int s : ks) {
            names << Fields().at(s)->FieldName();
            values << key.value(s);
        }
        int pos = -1;
        // A single key goes as a plain value and several as a list, in the same order as the
        // joined names.
        const TSeekResult found =
            LocateOnServer(names.join(u';'), values.size() == 1 ? values.first() : QVariant(values), 0, pos);
        if (found == srFound)
            r = view().value(pos, -1);
        // Reads on only when the server could not search. If it answered that the record does not
        // exist, reading the rest would cost time and find nothing.
        while (found == srUnsupported && r < 0 && !IsFetchComplete()) {
            const int before = int(std::as_const(*this).rows().size());
            FetchMore(qMax(100, m_packetRecords));
            const std::vector<Row> &read = std::as_const(*this).rows();
            for (int i = before; i < int(read.size()) && r < 0; ++i)
                if (!read[size_t(i)].dead && keysEqual(read[size_t(i)].v, key, ks))
                    r = i;
        }
    }
    if (r >= 0) {
        gotoRowIndex(r);
        m_bof = m_cur <= 0;
        m_eof = m_view.isEmpty();
    } else {
        placeNear(recNo);
    }
}

void TClientDataSet::Refresh()
{
    // An edit in progress is dropped first; posted changes are not. Reading again would clear the
    // log and lose them, hence the refusal while it is not empty.
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (ChangeCount() > 0)
        throw EDatabaseError(
            QStringLiteral("Les modifications doivent être appliquées avant de rafraîchir les données"));
    TDataSet::Refresh();
}

// ---------------------------------------------------------------------------------------
// Keys

QString TClientDataSet::KeyFieldNames() const
{
    // Names set explicitly win; otherwise the fields flagged as part of the key are joined with
    // semicolons, the form SplitFieldNames takes apart in keySlots.
    if (!m_keyFieldNames.isEmpty())
        return m_keyFieldNames;
    QStringList l;
    for (TField *f : Fields())
        if (f->ProviderFlags() & pfInKey)
            l << f->FieldName();
    return l.join(QLatin1Char(';'));
}

QVector<int> TClientDataSet::keySlots() const
{
    QVector<int> s;
    const QStringList names = SplitFieldNames(KeyFieldNames());
    for (const QString &n : names)
        if (TField *f = FindField(n))
            s << int(Fields().indexOf(f));
    return s;
}

// Refuses values whose key another stored row already has. exceptRow is the row being modified, or
// -1 for a new one. Rows not read yet are not seen here, so for them a duplicate shows when the
// server refuses the write.
void TClientDataSet::checkUniqueKeys(const QVector<QVariant> &values, int exceptRow)
{
    QVector<int> ks = keySlots();
    if (!ks.isEmpty()) {
        bool anyNull = false;
        for (int s : ks)
            anyNull = anyNull || values.value(s).isNull();
        // An unchanged key needs no search, which spares a pass through the store for each
        // ordinary edit. A key with a null part is not compared either, as its value is not known
        // yet.
        if (exceptRow >= 0 && keysEqual(rows()[size_t(exceptRow)].v, values, ks))
            ks.clear(); // the key did not change
        if (!ks.isEmpty() && !anyNull && findRowWithValues(ks, values, exceptRow) >= 0)
            throw EDBClient(QStringLiteral("Violation de clé."), DBERR_KEYVIOL);
    }
    // Unique indexes are tested in the same way, except that a null is compared like another
    // value.
    for (const TIndexDef &d : IndexDefs()) {
        if (!(d.Options & (ixUnique | ixPrimary)))
            continue;
        QVector<int> s;
        for (const QString &n : SplitFieldNames(d.Fields))
            if (TField *f = FindField(n))
                s << int(Fields().indexOf(f));
        if (s.isEmpty())
            continue;
        if (exceptRow >= 0 && keysEqual(rows()[size_t(exceptRow)].v, values, s))
            continue;
        if (findRowWithValues(s, values, exceptRow) >= 0)
            throw EDBClient(QStringLiteral("Violation de clé."), DBERR_KEYVIOL);
    }
}

// ---------------------------------------------------------------------------------------
// Change log

void TClientDataSet::InternalPost(bool inserting)
{
    // A new row whose place is among the rows not read yet (a document dated back) has them
    // read first: read afterwards, they would bring it a second time, out of its place.
    if (inserting && m_gapAt >= 0 && !comesAfterTheGap(editBuffer()))
        InternalCloseGap();
    // Runs before the store or the log is touched, so a violation leaves both as they were and the
    // values still in the edit buffer.
    checkUniqueKeys(editBuffer(), inserting ? -1 : m_editRow);
    int row;
    if (inserting) {
        row = storeNewRow(editBuffer());
        Row &r = rows()[size_t(row)];
        r.status = LogChanges ? usInserted : usUnmodified;
        if (LogChanges)
            m_log.push_back({row, ukInsert, {}, usUnmodified});
    } else {
        row = m_editRow;
        Row &r = rows()[size_t(row)];
        if (LogChanges) {
            m_log.push_back({row, ukModify, r.v, r.status});
            // The original is kept at the first change alone. A price going from 10 to 12 and then
            // 15 keeps 10 as its original, while the log holds 10 and 12 for undoing step by step.
            // A row still marked inserted gets no original, since the server has none.
            if (r.status == usUnmodified) {
                r.orig = r.v;
                r.status = usModified;
            }
        }
        r.v = editBuffer();
    }
    // Marks the row's calculated values as out of date, before the row is placed by its new
    // values.
    rows()[size_t(row)].calcGen = -1;
    placeRowInView(row);
}

bool TClientDataSet::ownOrder(QVector<int> &slotList, QVector<bool> &down) const
{
    // Translates the query's own order into slots and directions, first column first. False means
    // a row's place cannot be judged here, in particular when the SQL text is no longer the one
    // described, since the columns might not match. The vectors may be partly filled in that case
    // and must not be used.
    auto *q = m_provider ? qobject_cast<TSQLQuery *>(m_provider->DataSet()) : nullptr;
    if (!q || m_memory || m_unreadRows > 0 || m_describedBy != q || m_describedSql != q->SQL())
        return false;
    const QList<QPair<QString, bool>> order = q->OwnOrderColumns();
    if (order.isEmpty())
        return false;
    for (const auto &[name, descending] : order) {
        int slot = -1;
        for (qsizetype c = 0; c < m_describedDefs.size() && c < m_sourceSlots.size() && slot < 0; ++c)
            if (m_describedDefs[c].Name.compare(name, Qt::CaseInsensitive) == 0)
                slot = m_sourceSlots[c];
        // A column the list does not show: the order is the server's alone.
        if (slot < 0)
            return false;
        slotList << slot;
        down << descending;
    }
    return true;
}

// Gives the view position where a row belongs in the query's order, or -1 when that order cannot
// be judged here. Nothing is moved; the caller does the placing.
int TClientDataSet::placeInOwnOrder(int rowIndex) const
{
    QVector<int> slotList;
    QVector<bool> down;
    if (!ownOrder(slotList, down))
        return -1;
    const QVector<QVariant> &v = rows()[size_t(rowIndex)].v;
    const auto after = [&](int other) {
        const QVector<QVariant> &w = rows()[size_t(other)].v;
        for (qsizetype i = 0; i < slotList.size(); ++i) {
            // A column the new row leaves empty is the database's to fill (the fiscal year a
            // trigger gives): it orders nothing here.
            if (v.value(slotList[i]).isNull())
                continue;
            const int c = FilterExpression::compare(w.value(slotList[i]), v.value(slotList[i]), false);
            // Negative means the shown row is the smaller one: it comes after the new row when the
            // column descends and before it when the column ascends.
            if (c != 0)
                return down[i] ? c < 0 : c > 0;
        }
        return false;
    };
    // The rows read are those of the order's start (and of its end, while the rows between
    // are not read), in that order: the new one goes before the first that comes after it,
    // after those equal to it; not among the rows before a gap, whose places stay as read.
    const QVector<int> &shown = view();
    // Looks for the first row that comes after the new one. With 10, 20, 20, 30 and a new 20, the
    // middle tried first is position 2, not after, then position 3, which is after: the result is
    // 3, behind the equal rows.
    int lo = 0, hi = int(shown.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (after(shown[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return m_gapAt >= 0 ? qMax(lo, m_gapAt) : lo;
}

bool TClientDataSet::insertsWithGapOpen() const
{
    QVector<int> slotList;
    QVector<bool> down;
    return InsertsInOrder && ownOrder(slotList, down);
}

// True only when the values are certain to fall behind the edge, so the new row can be stored
// while the gap stays open. With an ascending order and an edge at 10, a 12 is after it; 10 itself
// is not certain. False makes InternalPost read the gap first, which costs time but keeps the
// place right.
bool TClientDataSet::comesAfterTheGap(const QVector<QVariant> &Values) const
{
    QVector<int> slotList;
    QVector<bool> down;
    if (m_gapEdge.isEmpty() || !ownOrder(slotList, down))
        return false;
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        const QVariant v = Values.value(slotList[i]);
        if (v.isNull())
            return false; // the database's to fill: its place is not known
        const int c = FilterExpression::compare(m_gapEdge.value(slotList[i]), v, false);
        if (c != 0)
            return down[i] ? c > 0 : c < 0;
    }
    return false; // equal to the edge: the server may read it before
}

void TClientDataSet::InternalDelete()
{
    // The rows before a gap keep their places as read: one of them goes once the gap is read.
    if (m_gapAt >= 0 && m_cur < m_gapAt)
        InternalCloseGap();
    const int row = rowIndexOfCurrent();
    Row &r = rows()[size_t(row)];
    if (LogChanges) {
        m_log.push_back({row, ukDelete, r.v, r.status});
        // A row that was never written has nothing to delete on the server: it is marked dead and
        // ApplyUpdates sends no statement for it. Other rows keep their original values, which the
        // deletion needs to find the record.
        if (r.status == usInserted) {
            r.dead = true;
        } else {
            if (r.status == usUnmodified)
                r.orig = r.v;
            r.status = usDeleted;
        }
    } else {
        r.dead = true;
    }
    removeRowFromView(row);
}

// Counts steps in the log, not rows: three posts on the same record give 3.
int TClientDataSet::ChangeCount() const
{
    return Active() ? int(m_log.size()) : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    // While a refused row is being settled, its status is reported and not that of the current
    // record, which may be another one.
    if (m_reconciling && m_reconcileRow >= 0)
        return TUpdateStatus(rows()[size_t(m_reconcileRow)].status);
    if (State() == dsInsert)
        return usInserted;
    const int r = rowIndexOfCurrent();
    return r < 0 ? usUnmodified : TUpdateStatus(rows()[size_t(r)].status);
}

void TClientDataSet::dropLogEntriesOf(int row)
{
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [row](const LogEntry &e) { return e.row == row; }),
                m_log.end());
}

// Puts one row back to what the server last gave and forgets its log entries; an inserted row
// becomes dead. The view is left alone, so the caller has to remove or place the row afterwards.
void TClientDataSet::revertRow(int row)
{
    Row &r = rows()[size_t(row)];
    if (r.status == usInserted) {
        r.dead = true;
    } else if (r.status == usModified || r.status == usDeleted) {
        r.v = r.orig;
        r.orig.clear();
        r.status = usUnmodified;
        r.dead = false;
    }
    r.calcGen = -1;
    dropLogEntriesOf(row);
}

void TClientDataSet::RevertRecord()
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    const int row = rowIndexOfCurrent();
    if (row < 0)
        return;
    if (rows()[size_t(row)].status == usUnmodified)
        return;
    revertRow(row);
    if (rows()[size_t(row)].dead)
        removeRowFromView(row);
    else
        placeRowInView(row);
    bumpCalc();
    DataEvent(deDataSetChange);
}

void TClientDataSet::CancelUpdates()
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (m_log.empty())
        return;
    // The loop does for the whole store what revertRow does for one row, and the log is emptied
    // once at the end instead of being searched for each row.
    const int keep = rowIndexOfCurrent();
    for (int i = 0; i < int(rows().size()); ++i) {
        Row &r = rows()[size_t(i)];
        if (r.status == usInserted)
            r.dead = true;
        else if (r.status == usModified || r.status == usDeleted) {
            r.v = r.orig;
            r.orig.clear();
            r.status = usUnmodified;
            r.dead = false;
        }
        r.calcGen = -1;
    }
    m_log.clear();
    rebuildView(keep);
    bumpCalc();
    DataEvent(deDataSetChange);
}

// Copies the current record's pending change and then cancels the pending changes of the whole
// dataset. The copy has to come first, as cancelling erases the typed values; ResumeChange can put
// them back into an edit.
TClientDataSet::TTakenChange TClientDataSet::TakeBackChange()
{
    checkActive();
    TTakenChange c;
    if (State() == dsBrowse) {
        const int row = rowIndexOfCurrent();
        if (row >= 0) {
            const Row &r = rows()[size_t(row)];
            if (!r.dead && (r.status == usInserted || r.status == usModified)) {
                c.Values = r.v;
                c.Original = r.orig;
                c.Inserting = r.status == usInserted;
                c.Position = currentRow();
                c.Row = row;
            }
        }
    }
    CancelUpdates();
    return c;
}

TClientDataSet::TTakenChange TClientDataSet::TakeBackAppliedInsert()
{
    checkActive();
    if (State() == dsBrowse) {
        const int row = rowIndexOfCurrent();
        if (row >= 0 && !rows()[size_t(row)].dead && rows()[size_t(row)].status == usUnmodified)
            rows()[size_t(row)].status = usInserted;
    }
    return TakeBackChange();
}

bool TClientDataSet::ResumeChange(const TTakenChange &Change)
{
    if (Change.Row < 0 || !Active() || State() != dsBrowse)
        return false;
    if (!Change.Inserting) {
        // The same record, found by its key (a full re-read renumbers the store).
        if (Change.Row >= int(rows().size()) || rows()[size_t(Change.Row)].dead)
            return false;
        const QVector<int> ks = keySlots();
        // Compared with the original and not with the typed values: the stored row is back to its
        // original, and the user may have been changing the key itself.
        if (!ks.isEmpty() && !keysEqual(rows()[size_t(Change.Row)].v, Change.Original, ks))
            return false;
        gotoRowIndex(Change.Row);
        if (rowIndexOfCurrent() != Change.Row)
            return false;
    }
    resumeEditing(Change.Values, Change.Inserting, Change.Position);
    return State() != dsBrowse;
}

bool TClientDataSet::UndoLastChange(bool FollowChange)
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    if (m_log.empty())
        return false;
    // Copied, because the entry is removed from the log before it is used.
    const LogEntry e = m_log.back();
    m_log.pop_back();
    Row &r = rows()[size_t(e.row)];
    const int keep = rowIndexOfCurrent();
    switch (e.kind) {
    case ukInsert:
        r.dead = true;
        removeRowFromView(e.row);
        break;
    case ukModify:
    case ukDelete:
        // After 10, 12 and 15, one undo gives 12 with the row still modified, and the next gives
        // 10 with the row unmodified. The original is then dropped, as it exists only for rows
        // with a pending change.
        r.v = e.before;
        r.status = e.statusBefore;
        r.dead = false;
        if (r.status == usUnmodified)
            r.orig.clear();
        r.calcGen = -1;
        placeRowInView(e.row);
        break;
    }
    // The cursor stays on its record unless the caller wants to follow the change. An undone
    // insertion has no row left to follow.
    if (!FollowChange || e.kind == ukInsert)
        gotoRowIndex(keep >= 0 && !rows()[size_t(keep)].dead ? keep : e.row);
    bumpCalc();
    DataEvent(deDataSetChange);
    return true;
}

// Takes the present values as the new base without writing anything to the source: deleted rows
// become dead, and no original or log entry remains to undo or apply.
void TClientDataSet::MergeChangeLog()
{
    checkActive();
    for (Row &r : rows()) {
        if (r.status == usDeleted)
            r.dead = true;
        r.status = usUnmodified;
        r.orig.clear();
    }
    m_log.clear();
}

// ---------------------------------------------------------------------------------------
// Values during reconcile

QVariant TClientDataSet::oldValueOf(const TField *f) const
{
    const int slot = int(Fields().indexOf(const_cast<TField *>(f)));
    auto fromRow = [&](int row) -> QVariant {
        const Row &r = rows()[size_t(row)];
        if (r.status == usInserted)
            return QVariant();
        if (r.status == usModified || r.status == usDeleted)
            return r.orig.value(slot);
        return r.v.value(slot);
    };
    if (m_reconciling && m_reconcileRow >= 0)
        return fromRow(m_reconcileRow);
    if (State() == dsInsert)
        return QVariant();
    // During an edit the old value is what the server holds, not what the edit began with. If 10
    // was posted as 12 and is now being changed to 15, this gives 10.
    if (State() == dsEdit && m_editRow >= 0)
        return fromRow(m_editRow);
    if (State() == dsBrowse) {
        const int r = rowIndexOfCurrent();
        if (r >= 0)
            return fromRow(r);
    }
    return fieldValue(f);
}

QVariant TClientDataSet::newValueOf(const TField *f) const
{
    if (m_reconciling && m_reconcileRow >= 0)
        return rows()[size_t(m_reconcileRow)].v.value(int(Fields().indexOf(const_cast<TField *>(f))));
    return fieldValue(f);
}

void TClientDataSet::setNewValueOf(TField *f, const QVariant &v)
{
    // The correction goes straight into the refused row, converted to the field's type, with no
    // edit state and no log entry. The row's existing entries stay, so the next ApplyUpdates sends
    // the corrected value.
    if (m_reconciling && m_reconcileRow >= 0) {
        Row &r = rows()[size_t(m_reconcileRow)];
        r.v[int(Fields().indexOf(f))] = f->convert(v);
        r.calcGen = -1;
        return;
    }
    TDataSet::setNewValueOf(f, v);
}

QVariant TClientDataSet::curValueOf(const TField *f) const
{
    // Has a value only while a refused row is being settled and ApplyUpdates managed to read the
    // server's present record; otherwise null.
    if (m_reconciling && !m_curValues.isEmpty())
        return m_curValues.value(int(Fields().indexOf(const_cast<TField *>(f))));
    return QVariant();
}

// ---------------------------------------------------------------------------------------
// Apply

int TClientDataSet::ApplyUpdates(int MaxErrors)
{
    // Writes the pending rows and returns how many were refused. A negative MaxErrors sets no
    // limit; 0 gives up at the first refusal. Three stages follow one another: the statements, the
    // settling of rows that went through, then the refused rows one at a time with
    // OnReconcileError.
    checkActive();
    CheckBrowseMode();
    if (m_log.empty())
        return 0;
    requireProvider();
    const QString conn = m_provider->connectionName();
    const QString table = m_provider->tableName();
    const TUpdateMode mode = m_provider->UpdateMode();

    // One statement per changed row, in the order of their first change.
    std::vector<int> order;
    {
        // A log naming rows 5, 2 and 5 gives the order 5, 2. The row's present state is what gets
        // written, so several edits of one record cost one statement.
        std::vector<bool> seen(rows().size(), false);
        for (const LogEntry &e : m_log)
            if (!seen[size_t(e.row)]) {
                seen[size_t(e.row)] = true;
                order.push_back(e.row);
            }
    }
    QSqlDatabase db = ConnectionByName(conn);
    // One changed row (a record posted from a form) is written by a statement kept prepared
    // from the last apply, in a transaction of its own that ends with it: preparing costs the
    // server more than running. Several rows, which must be written all or none, go in one
    // transaction through fresh statements.
    int toWrite = 0;
    for (int row : order) {
        const Row &r = rows()[size_t(row)];
        if ((r.status == usInserted && !r.dead) || r.status == usModified || r.status == usDeleted)
            ++toWrite;
    }
    // Inside an operator action's transaction, its commit ends the rows' writing.
    const bool inAction = TActionTransaction::Active(conn);
    const bool alone = toWrite == 1 && !inAction;
    const bool ownTransaction = !alone && !inAction && db.transaction();
    // Several rows inside it still go all or none.
    const bool savepoint = inAction && toWrite > 1;
    const auto atSavepoint = [&db](const char *sql) {
        QSqlQuery q(db);
        if (!Statements::Exec(q, QString::fromLatin1(sql)))
            RaiseSqlError(q.lastError());
    };
    if (savepoint)
        atSavepoint("SAVEPOINT APPLY_ROWS");
    std::vector<ApplyError> errors;
    std::vector<int> applied;
    for (int row : order) {
        const Row &r = rows()[size_t(row)];
        TUpdateKind kind;
        if (r.status == usInserted) {
            // Inserted and deleted again before being written: nothing is sent, but the row counts
            // as applied so that its log entries are removed.
            if (r.dead) {
                applied.push_back(row);
                continue;
            }
            kind = ukInsert;
        } else if (r.status == usModified) {
            kind = ukModify;
        } else if (r.status == usDeleted) {
            kind = ukDelete;
        } else {
            applied.push_back(row);
            continue;
        }
        Resolver::Failure fail;
        // An inserted row has no original, so its own values stand in for the old ones.
        const QVector<QVariant> &oldV = kind == ukInsert ? r.v : r.orig;
        if (Resolver::writeRow(kind, mode, conn, table, Fields(), oldV, r.v, &fail, alone)) {
            applied.push_back(row);
        } else {
            errors.push_back({row, kind, fail.message, fail.code, fail.sql, fail.recordChanged});
            // With MaxErrors 2, two refusals are tolerated and the third ends the loop. The same
            // test below then decides that the rows already written are undone.
            if (MaxErrors >= 0 && int(errors.size()) > MaxErrors)
                break;
        }
    }
    const bool rollBack = MaxErrors >= 0 && int(errors.size()) > MaxErrors;
    // Going back to the savepoint undoes the rows of this call alone; the operator action's
    // transaction stays open with its earlier work.
    if (savepoint)
        atSavepoint(rollBack ? "ROLLBACK TO SAVEPOINT APPLY_ROWS" : "RELEASE SAVEPOINT APPLY_ROWS ONLY");
    if (ownTransaction) {
        if (rollBack) {
            db.rollback();
        } else if (QSqlError e; !Statements::Commit(db, &e)) {
            // The log is cleared further down, so when the commit fails the rows are all still
            // pending after the error is raised.
            db.rollback();
            RaiseSqlError(e);
        }
    }
    const int keep = rowIndexOfCurrent();
    if (!rollBack && inAction && !applied.empty()) {
        // Should the action's commit fail, these rows are pending again, as typed.
        struct Before {
            int row;
            Row state;
            std::vector<LogEntry> log;
        };
        // Rows and their log entries are copied now, because the settling below clears the status,
        // the originals and the entries that a later rollback has to bring back.
        std::vector<Before> before;
        for (int row : applied) {
            Before b{row, rows()[size_t(row)], {}};
            for (const LogEntry &e : m_log)
                if (e.row == row)
                    b.log.push_back(e);
            before.push_back(std::move(b));
        }
        QPointer<TClientDataSet> self(this);
        const size_t rowCount = rows().size();
        const bool wasApplied = m_applied;
        TActionTransaction::OnRollback(conn, [self, before = std::move(before), rowCount, wasApplied] {
            // The rollback may come much later. The dataset may be gone or closed by then, or hold
            // fewer rows than the saved indexes were taken from, and in these cases nothing is
            // restored.
            if (!self || !self->Active() || self->rows().size() < rowCount)
                return;
            if (self->State() == dsEdit || self->State() == dsInsert)
                self->Cancel();
            for (const Before &b : before) {
                self->rows()[size_t(b.row)] = b.state;
                // Entries the row gained since then are removed first, so that the saved ones are
                // not mixed with steps made on values that no longer stand.
                self->dropLogEntriesOf(b.row);
                self->m_log.insert(self->m_log.end(), b.log.begin(), b.log.end());
            }
            self->m_applied = wasApplied;
            self->rebuildView(self->rowIndexOfCurrent());
            self->DataEvent(deDataSetChange);
        });
    }
    if (!rollBack) {
        // From now on fetchFromProvider compares keys, as the cursor may still deliver rows
        // written here. After a rollback this block is skipped, and the rows keep their status and
        // log for another try.
        m_applied = m_applied || !applied.empty();
        for (int row : applied) {
            Row &r = rows()[size_t(row)];
            if (r.status == usDeleted || r.dead)
                r.dead = true;
            r.status = usUnmodified;
            r.orig.clear();
            dropLogEntriesOf(row);
        }
    }

    // Reconcile the refused rows.
    if (!errors.empty() && !OnReconcileError) {
        // With no handler to decide, the first refusal becomes the exception. Rows settled above
        // stay settled.
        const ApplyError &first = errors.front();
        throw EReconcileError(first.message, first.code, first.sql);
    }
    std::vector<int> touched;
    for (const ApplyError &err : errors) {
        Row &r = rows()[size_t(err.row)];
        m_curValues.clear();
        // The server's present values are read only when the refusal came from a changed record.
        // An insertion has no earlier record to compare with.
        if (err.recordChanged && err.kind != ukInsert) {
            QVector<QVariant> cur;
            bool found = false;
            Resolver::Failure f2;
            if (Resolver::readRow(conn, table, Fields(), r.orig, &cur, &found, &f2) && found)
                m_curValues = cur;
        }
        EReconcileError e(err.message, err.code, err.sql);
        TReconcileAction action = raSkip;
        // These two members make oldValueOf, newValueOf, setNewValueOf and UpdateStatus speak of
        // the refused row inside the handler. They are reset on both ways out, otherwise the
        // dataset would go on answering for that row.
        m_reconciling = true;
        m_reconcileRow = err.row;
        try {
            OnReconcileError(this, e, err.kind, action);
        } catch (...) {
            m_reconciling = false;
            m_reconcileRow = -1;
            m_curValues.clear();
            rebuildView(keep);
            DataEvent(deDataSetChange);
            throw;
        }
        m_reconciling = false;
        m_reconcileRow = -1;
        touched.push_back(err.row);
        bool stop = false;
        switch (action) {
        // Nothing is written again here: the row stays pending, with any correction made by the
        // handler, and goes with the next ApplyUpdates.
        case raSkip:
        case raCorrect:
            break;
        case raAbort:
            stop = true;
            break;
        case raCancel:
            revertRow(err.row);
            break;
        // Gives up the user's change and takes the server's row. A refused insertion is already
        // dead after revertRow and needs no reading; a record no longer on the server becomes dead
        // too. Columns that do not belong to the table keep their values.
        case raRefresh: {
            revertRow(err.row);
            Row &rr = rows()[size_t(err.row)];
            if (!rr.dead) {
                QVector<QVariant> cur;
                bool found = false;
                Resolver::Failure f2;
                if (Resolver::readRow(conn, table, Fields(), rr.v, &cur, &found, &f2)) {
                    if (found) {
                        for (int i = 0; i < Fields().size(); ++i)
                            if (!Resolver::columnOf(Fields()[i], table).isEmpty())
                                rr.v[i] = cur[i];
                    } else {
                        rr.dead = true;
                    }
                }
            }
            break;
        }
        case raMerge: {
            // With originals 10 and A, typed values 15 and A, and 12 and B on the server, the row
            // becomes 15 and B over a base of 12 and B. It remains pending, and the next write
            // compares with the new base.
            if (!m_curValues.isEmpty() && err.kind == ukModify) {
                // The server's row becomes the base; the user's changed fields stay.
                for (int i = 0; i < Fields().size(); ++i) {
                    if (Resolver::columnOf(Fields()[i], table).isEmpty())
                        continue;
                    if (sameValue(r.v.value(i), r.orig.value(i)))
                        r.v[i] = m_curValues[i];
                    r.orig[i] = m_curValues[i];
                }
            }
            break;
        }
        }
        m_curValues.clear();
        if (stop)
            break;
    }
    for (int row : touched)
        rows()[size_t(row)].calcGen = -1;
    // Rows written as they stand keep their place: a deleted row was out of the view already,
    // and a filter sees values, which writing leaves alone. Only a reconciled row may move,
    // or a filter routine that looks at more than values.
    if (!touched.empty() || (Filtered() && OnFilterRecord))
        rebuildView(keep);
    m_bof = m_eof = RecordCount() == 0;
    bumpCalc();
    DataEvent(deDataSetChange);
    return int(errors.size());
}

void TClientDataSet::RefreshRecord()
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        throw EDatabaseError(
            QStringLiteral("Les modifications doivent être appliquées avant de relire l'enregistrement"));
    const int row = rowIndexOfCurrent();
    if (row < 0)
        return;
    Row &r = rows()[size_t(row)];
    // Pending values would be overwritten by the reading, so a changed row is refused.
    if (r.status != usUnmodified)
        throw EDatabaseError(
            QStringLiteral("Les modifications doivent être appliquées avant de relire l'enregistrement"));
    requireProvider();
    const QString conn = m_provider->connectionName();
    const QString table = m_provider->tableName();
    QVector<QVariant> cur;
    bool found = false;
    Resolver::Failure fail;
    if (!Resolver::readRow(conn, table, Fields(), r.v, &cur, &found, &fail))
        throw EDatabaseError(fail.message, fail.code);
    if (!found)
        throw EDatabaseError(
            QStringLiteral("Enregistrement introuvable : il a été supprimé par un autre utilisateur"),
            DBERR_RECORDCHANGED);
    // The row is read from the update table alone; fields fed by a join or calculated have no
    // column there and keep what they show.
    for (int i = 0; i < Fields().size(); ++i)
        if (!Resolver::columnOf(Fields()[i], table).isEmpty())
            r.v[i] = cur[i];
    r.calcGen = -1;
    placeRowInView(row);
    bumpCalc();
    DataEvent(deDataSetChange);
}

void TClientDataSet::RefreshRecords(const QString &KeyField, const QVariantList &Keys)
{
    checkActive();
    if (Keys.isEmpty())
        return;
    if (State() == dsEdit || State() == dsInsert)
        throw EDatabaseError(
            QStringLiteral("Les modifications doivent être appliquées avant de relire l'enregistrement"));
    requireProvider();
    // Reads the given records again in one go, as far as they are held here without a pending
    // change. The cursor returns to its record at the end, and when no value differs the view is
    // not touched and no notice is sent.
    const int keySlot = FieldByName(KeyField)->Index();
    // Maps the key's text to the row that holds it, -1 until found. With two rows of the same key,
    // the first is the one refreshed.
    QHash<QString, int> wanted;
    for (const QVariant &k : Keys)
        wanted.insert(k.toString(), -1);
    const std::vector<Row> &all = std::as_const(*this).rows();
    QVariantList held;
    for (size_t i = 0; i < all.size(); ++i) {
        const Row &r = all[i];
        if (r.dead || r.unread || r.status != usUnmodified)
            continue;
        const auto it = wanted.find(r.v.value(keySlot).toString());
        if (it != wanted.end() && it.value() < 0) {
            it.value() = int(i);
            held << r.v.value(keySlot);
        }
    }
    // Only the rows read so far are read again: a row not read yet is read as it stands when it
    // is reached, and a key the dataset does not hold has nothing to refresh.
    if (held.isEmpty())
        return;
    const QString table = m_provider->tableName();
    const int current = rowIndexOfCurrent();
    QVector<int> changed;
    Resolver::Failure fail;
    const bool ok = Resolver::readRows(
        m_provider->connectionName(), table, Fields(), keySlot, held,
        [&](const QVector<QVariant> &record) {
            const int row = wanted.value(record.value(keySlot).toString(), -1);
            if (row < 0)
                return;
            Row &r = rows()[size_t(row)];
            bool moved = false;
            for (int i = 0; i < Fields().size(); ++i)
                if (!Resolver::columnOf(Fields()[i], table).isEmpty() && r.v[i] != record[i]) {
                    r.v[i] = record[i];
                    moved = true;
                }
            if (moved) {
                r.calcGen = -1;
                changed << row;
            }
        },
        &fail);
    if (!ok)
        throw EDatabaseError(fail.message, fail.code);
    if (changed.isEmpty())
        return;
    // Placing waits until the reading is over and touches just the rows whose values differ. Store
    // indexes do not change when a row moves in the view, so the list remains valid throughout.
    for (int row : std::as_const(changed))
        placeRowInView(row);
    if (current >= 0)
        gotoRowIndex(current);
    bumpCalc();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------------------
// Memory tables and files

void TClientDataSet::CreateDataSet()
{
    // The flag must be set before Open, since InternalOpen chooses its route by it.
    Close();
    m_memory = true;
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Rows are marked dead, not erased, so indexes into the store keep their meaning. As the log
    // is emptied as well, this is not a deletion that would be sent to the server.
    for (Row &r : rows())
        r.dead = true;
    m_log.clear();
    rebuildView();
    m_bof = m_eof = true;
    bumpCalc();
    DataEvent(deDataSetChange);
}

// Writes the signature and version, the data fields, the rows with their originals, then the log.
// LoadFromStream reads in this same order with no marks between the parts, so both have to be
// changed together.
void TClientDataSet::SaveToStream(QIODevice *dev) const
{
    checkActive();
    QDataStream s(dev);
    // Fixes the encoding of strings and numbers, so that a build with a later Qt writes and reads
    // the same bytes.
    s.setVersion(QDataStream::Qt_6_0);
    s.writeRawData(FileMagic, sizeof(FileMagic));
    s << FileVersion;
    QList<TField *> data;
    QVector<int> slotOf;
    for (int i = 0; i < Fields().size(); ++i)
        if (Fields()[i]->FieldKind() == fkData) {
            data << Fields()[i];
            slotOf << i;
        }
    s << quint32(data.size());
    for (TField *f : std::as_const(data))
        s << f->FieldName() << qint32(f->DataType()) << qint32(f->Size()) << qint32(f->Scale())
          << f->Required() << qint32(f->ProviderFlags()) << f->Origin();
    // Rows in view order, then rows hidden by a pending deletion.
    std::vector<int> order;
    // Gives each row's position in the file, -1 for dead ones. If the order is 4, 0, 2, then row 4
    // becomes 0, row 0 becomes 1 and row 2 becomes 2, and log entries are written with these
    // numbers.
    std::vector<int> ordinal(rows().size(), -1);
    for (int r : std::as_const(const_cast<TClientDataSet *>(this)->view()))
        order.push_back(r);
    for (int r = 0; r < int(rows().size()); ++r)
        if (!rows()[size_t(r)].dead && rows()[size_t(r)].status == usDeleted)
            order.push_back(r);
    for (int r = 0; r < int(rows().size()); ++r)
        if (!rows()[size_t(r)].dead && rows()[size_t(r)].status != usDeleted &&
            std::find(order.begin(), order.end(), r) == order.end())
            order.push_back(r); // filtered out
    for (size_t i = 0; i < order.size(); ++i)
        ordinal[size_t(order[i])] = int(i);
    s << quint32(order.size());
    for (int r : order) {
        const Row &row = rows()[size_t(r)];
        s << quint8(row.status);
        for (int c = 0; c < data.size(); ++c)
            writeValue(s, data[c]->DataType(), row.v.value(slotOf[c]));
        const bool hasOrig = !row.orig.isEmpty();
        s << hasOrig;
        if (hasOrig)
            for (int c = 0; c < data.size(); ++c)
                writeValue(s, data[c]->DataType(), row.orig.value(slotOf[c]));
    }
    // The count precedes the entries in the file, so they are counted first, with the same test as
    // the loop that writes them.
    quint32 logCount = 0;
    for (const LogEntry &e : m_log)
        if (ordinal[size_t(e.row)] >= 0)
            ++logCount;
    s << logCount;
    for (const LogEntry &e : m_log) {
        if (ordinal[size_t(e.row)] < 0)
            continue;
        s << qint32(ordinal[size_t(e.row)]) << quint8(e.kind) << quint8(e.statusBefore);
        const bool hasBefore = !e.before.isEmpty();
        s << hasBefore;
        if (hasBefore)
            for (int c = 0; c < data.size(); ++c)
                writeValue(s, data[c]->DataType(), e.before.value(slotOf[c]));
    }
    // One test is enough here: the stream keeps its first error until it is reset.
    if (s.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("Erreur d'écriture des données"));
}

void TClientDataSet::SaveToFile(const QString &fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Impossible de créer le fichier %1").arg(fileName));
    // Goes to a temporary file that replaces the old one at commit. If the writing throws, commit
    // is not reached and the file that was there stays.
    SaveToStream(&f);
    if (!f.commit())
        throw EDatabaseError(QStringLiteral("Impossible d'écrire le fichier %1").arg(fileName));
}

// Reads the whole stream into a PendingMemory before touching the dataset, so a damaged file
// throws while the current rows are still in place. The dataset is then closed and opened again as
// a memory table.
void TClientDataSet::LoadFromStream(QIODevice *dev)
{
    QDataStream s(dev);
    s.setVersion(QDataStream::Qt_6_0);
    char magic[sizeof(FileMagic)];
    const auto bad = [] {
        throw EDatabaseError(QStringLiteral("Le fichier n'est pas un fichier de données valide"));
    };
    if (s.readRawData(magic, sizeof(magic)) != int(sizeof(magic)) ||
        memcmp(magic, FileMagic, sizeof(magic)) != 0)
        bad();
    quint16 version = 0;
    s >> version;
    if (version != FileVersion)
        throw EDatabaseError(
            QStringLiteral("Version de fichier de données non prise en charge (%1)").arg(version));
    PendingMemory pm;
    quint32 nf = 0;
    s >> nf;
    // Bounds the count before it is used to size vectors, as a damaged file could announce
    // billions of fields.
    if (nf > 10000)
        bad();
    for (quint32 i = 0; i < nf; ++i) {
        TFieldDef d;
        qint32 type = 0, size = 0, scale = 0, flags = 0;
        bool req = false;
        s >> d.Name >> type >> size >> scale >> req >> flags >> d.Origin;
        // Tested before the cast, because readValue chooses what to read from this type.
        if (type < ftUnknown || type > ftBlob)
            bad();
        d.DataType = TFieldType(type);
        d.Size = size;
        d.Scale = scale;
        d.Required = req;
        d.ProviderFlags = flags;
        pm.defs << d;
    }
    quint32 nr = 0;
    s >> nr;
    // The status is tested at each turn, so a file cut short ends the loop at once, however many
    // rows it announces.
    for (quint32 r = 0; r < nr && s.status() == QDataStream::Ok; ++r) {
        quint8 st = 0;
        s >> st;
        if (st > usDeleted)
            bad();
        QVector<QVariant> v(static_cast<int>(nf));
        QVector<QVariant> o;
        for (quint32 c = 0; c < nf; ++c)
            v[int(c)] = readValue(s, pm.defs[int(c)].DataType);
        bool hasOrig = false;
        s >> hasOrig;
        if (hasOrig) {
            o.resize(int(nf));
            for (quint32 c = 0; c < nf; ++c)
                o[int(c)] = readValue(s, pm.defs[int(c)].DataType);
        }
        pm.values.push_back(std::move(v));
        pm.origs.push_back(std::move(o));
        pm.status.push_back(st);
    }
    quint32 nl = 0;
    s >> nl;
    for (quint32 i = 0; i < nl && s.status() == QDataStream::Ok; ++i) {
        PendingMemory::Log l;
        qint32 row = 0;
        bool hasBefore = false;
        s >> row >> l.kind >> l.statusBefore >> hasBefore;
        l.row = row;
        if (hasBefore) {
            l.before.resize(int(nf));
            for (quint32 c = 0; c < nf; ++c)
                l.before[int(c)] = readValue(s, pm.defs[int(c)].DataType);
        }
        pm.log.push_back(std::move(l));
    }
    if (s.status() != QDataStream::Ok)
        bad();
    Close();
    // Stays set after loading: InternalOpen no longer goes to the provider, and InternalRefresh
    // leaves the rows alone.
    m_memory = true;
    pendingMemory = &pm;
    try {
        Open();
    } catch (...) {
        // pm dies with this call, so the pointer must not outlive a failed opening either.
        pendingMemory = nullptr;
        throw;
    }
    pendingMemory = nullptr;
}

void TClientDataSet::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Impossible d'ouvrir le fichier %1").arg(fileName));
    LoadFromStream(&f);
}

// ---------------------------------------------------------------------------------------
// Aggregates

TAggregate *TClientDataSet::AddAggregate(const QString &name, const QString &expression)
{
    // The dataset owns the aggregate. Each one is allocated on its own, so the pointer returned
    // stays valid when more are added.
    auto a = std::make_unique<TAggregate>();
    a->Name = name;
    a->Expression = expression;
    a->DataSet = this;
    m_aggregates.push_back(std::move(a));
    return m_aggregates.back().get();
}

TAggregate *TClientDataSet::FindAggregate(const QString &name) const
{
    for (const auto &a : m_aggregates)
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

// Works out one aggregate over the rows shown, so filtered and deleted rows do not count. The
// outer function is recognised here and what stands between its parentheses is evaluated for each
// row.
QVariant TClientDataSet::aggregateValue(const QString &expression) const
{
    static const QRegularExpression re(QStringLiteral("^\\s*(SUM|AVG|MIN|MAX|COUNT)\\s*\\((.*)\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The inner part runs to the last closing parenthesis, so SUM((A+B)) gives the function SUM
    // and the inner text (A+B).
    const QRegularExpressionMatch m = re.match(expression);
    if (!m.hasMatch())
        throw EDatabaseError(QStringLiteral("Expression d'agrégat incorrecte : %1").arg(expression));
    const QString fn = m.captured(1).toUpper();
    const QString inner = m.captured(2).trimmed();
    if (!Active())
        return QVariant();
    auto *self = const_cast<TClientDataSet *>(this);
    const QVector<int> &v = self->view();
    // A star counts rows whether or not they hold nulls; with the other functions it has no value
    // to work on and gives a null.
    if (inner == QLatin1String("*"))
        return fn == QLatin1String("COUNT") ? QVariant(int(v.size())) : QVariant();
    FilterExpression expr(
        inner,
        [this](const QString &name) {
            TField *f = FindField(name);
            return f ? int(Fields().indexOf(f)) : -1;
        },
        false, false);
    double sum = 0;
    int count = 0;
    QVariant best;
    for (int r : v) {
        // The expression may name a calculated field, whose value has to be up to date before it
        // is read.
        ensureCalc(r);
        const QVariant x = expr.evaluate(rows()[size_t(r)].v);
        // Nulls take no part: 10, null and 20 give COUNT 2, SUM 30 and AVG 15. When no value is
        // left, COUNT gives 0 and the others a null, which also keeps AVG from dividing by zero.
        if (x.isNull())
            continue;
        ++count;
        if (fn == QLatin1String("SUM") || fn == QLatin1String("AVG"))
            sum += x.toDouble();
        else if (fn == QLatin1String("MIN")) {
            if (best.isNull() || FilterExpression::compare(x, best, false) < 0)
                best = x;
        } else if (fn == QLatin1String("MAX")) {
            if (best.isNull() || FilterExpression::compare(x, best, false) > 0)
                best = x;
        }
    }
    if (fn == QLatin1String("COUNT"))
        return count;
    if (fn == QLatin1String("SUM"))
        return count ? QVariant(sum) : QVariant();
    if (fn == QLatin1String("AVG"))
        return count ? QVariant(sum / count) : QVariant();
    return best;
}
