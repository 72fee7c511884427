/*
 * Keeps the rows of a table in memory and gives them a cursor, an edit buffer, sorting, filtering,
 * searching and notifications to data sources. m_rows is the store; m_view lists store indexes
 * after filter and sort, and m_cur is a position in m_view, so the two kinds of number must not be
 * mixed. A change goes from Edit or Insert into m_edit, then through Post and InternalPost into
 * the store, where placeRowInView finds its place. Rows may arrive in packets, or from the end
 * first with a gap (m_gapAt) that is later filled with unread places. The counters m_rowsGen and
 * m_calcGen tell whether a kept order or a calculated value still holds. Moves pass through
 * CheckBrowseMode first, which settles a pending edit, and announce themselves through DataEvent.
 */
#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/FilterExpression.h"

#include <algorithm>
#include <limits>
#include <numeric>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{

// A handler that keeps answering "retry" must not hang the program.
constexpr int MaxRetries = 100;

// In these two states m_edit, not the stored row, is what fields read and write.
bool isEditState(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

} // namespace

// Empty parts are dropped and blanks trimmed: " A; ;B" gives A and B. An empty text gives an empty
// list, which callers read as "no field".
QStringList SplitFieldNames(const QString &names)
{
    QStringList out;
    const QStringList parts = names.split(QLatin1Char(';'));
    for (const QString &p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

TDataSet::~TDataSet()
{
    // The loop runs on a copy, so a source that takes itself off m_dataSources while being
    // detached does not disturb it. The sources are detached before the fields go, so that none is
    // left pointing at a dataset half destroyed.
    const QList<TDataSource *> sources = m_dataSources;
    for (TDataSource *s : sources)
        s->setDataSet(nullptr);
    qDeleteAll(m_fields);
}

[[noreturn]] void TDataSet::databaseError(const QString &msg) const
{
    const QString n = Name();
    throw EDatabaseError(n.isEmpty() ? msg : n + QStringLiteral(" : ") + msg);
}

void TDataSet::checkActive() const
{
    if (!Active())
        databaseError(
            QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé"));
}

void TDataSet::checkEditing() const
{
    if (!isEditState(m_state))
        databaseError(QStringLiteral("L'ensemble de données n'est pas en mode édition ou insertion"));
}

TDataSetState TDataSet::State() const
{
    // While a filter or a calculation works on a temporary row, handlers that ask for the state
    // get dsFilter or dsCalcFields; m_state itself is left as it was.
    if (m_temp && m_tempState != dsInactive)
        return m_tempState;
    return m_state;
}

bool TDataSet::CanModify() const
{
    return !m_readOnly;
}

void TDataSet::setState(TDataSetState s)
{
    if (m_state == s)
        return;
    // The state is stored before the event goes out, so a source that asks for it gets the new
    // one. Settled runs on reaching dsBrowse with controls enabled; when they are disabled,
    // EnableControls runs it later.
    m_state = s;
    DataEvent(deUpdateState);
    if (s == dsBrowse && m_disableCount == 0)
        Settled();
}

// ---------------------------------------------------------------------------------------
// Fields

TField *TDataSet::FindField(const QString &name) const
{
    // Asked by name at every read of a field: the names of another length are passed over
    // without comparing them letter by letter (folding the case keeps the length).
    const qsizetype length = name.size();
    for (TField *f : m_fields) {
        const QString &fieldName = f->FieldName();
        if (fieldName.size() == length && fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        databaseError(QStringLiteral("Champ '%1' introuvable").arg(name));
    return f;
}

TField *TDataSet::FieldByNumber(int fieldNo) const
{
    // bindFields numbers the data fields from 1 and gives 0 to calculated and lookup fields, so a
    // number from 1 up names a column and not a slot.
    for (TField *f : m_fields)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

QStringList TDataSet::FieldNames() const
{
    QStringList l;
    for (TField *f : m_fields)
        l << f->FieldName();
    return l;
}

QVariant TDataSet::FieldValues(const QString &names) const
{
    // One name gives the bare value and several give a list in the order of the names; an empty
    // text gives an empty list. An unknown name throws through FieldByName.
    const QStringList l = SplitFieldNames(names);
    if (l.size() == 1)
        return FieldByName(l.first())->Value();
    QVariantList out;
    for (const QString &n : l)
        out << FieldByName(n)->Value();
    return out;
}

void TDataSet::setFieldValues(const QString &name, const QVariant &value)
{
    FieldByName(name)->setValue(value);
}

// Declares a field that bindFields keeps from one opening to the next, since m_persistent is set.
// It is refused while the dataset is open because stored rows are sized and addressed by slot.
TField *TDataSet::AddField(const QString &name, TFieldType type, int size, TFieldKind kind)
{
    if (Active())
        databaseError(QStringLiteral("Impossible d'ajouter un champ à un ensemble de données ouvert"));
    if (FindField(name))
        databaseError(QStringLiteral("Nom de champ en double : '%1'").arg(name));
    auto *f = new TField(this, name, type, size, kind);
    f->m_persistent = true;
    f->m_slot = int(m_fields.size());
    m_fields << f;
    return f;
}

TField *TDataSet::AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                                 TDataSet *lookupDataSet, const QString &lookupKeyFields,
                                 const QString &lookupResultField)
{
    TField *f = AddField(name, type, size, fkLookup);
    f->setKeyFields(keyFields);
    f->setLookupDataSet(lookupDataSet);
    f->setLookupKeyFields(lookupKeyFields);
    f->setLookupResultField(lookupResultField);
    return f;
}

void TDataSet::DeleteFields()
{
    if (Active())
        databaseError(QStringLiteral("Impossible de supprimer les champs d'un ensemble de données ouvert"));
    qDeleteAll(m_fields);
    m_fields.clear();
    m_slotCount = 0;
    // The compiled filter holds slot numbers of the deleted fields, so it goes with them;
    // compileFilter makes it again at the next opening.
    m_filterExpr.reset();
}

// Matches the columns of a result with the fields and returns, for each column, the slot its
// values go to, or -1 when no field takes it. With declared fields B then A and columns A, B, C
// the answer is 1, 0, -1: the caller must skip column C.
QVector<int> TDataSet::bindFields(const QList<TFieldDef> &defs, const QVector<QString> &origins,
                                  const QVector<bool> &readOnly)
{
    bool hasPersistentData = false;
    for (TField *f : m_fields)
        if (f->m_persistent && f->FieldKind() == fkData)
            hasPersistentData = true;

    QList<TField *> newList;
    QList<TField *> old = m_fields;
    QVector<int> slotList(defs.size(), -1);
    bool changed = false;
    auto takeOld = [&](const QString &name) -> TField * {
        for (int i = 0; i < old.size(); ++i)
            if (old[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                TField *f = old.takeAt(i);
                return f;
            }
        return nullptr;
    };
    // One declared data field is enough to choose this way: no field is then created and
    // undeclared columns are left out. Otherwise the columns themselves make the fields.
    if (hasPersistentData) {
        // Declared fields only, in their order; each takes the column of its name.
        for (TField *f : std::as_const(m_fields))
            newList << f;
        old.clear();
        for (int i = 0; i < defs.size(); ++i) {
            for (TField *f : std::as_const(newList))
                if (f->FieldKind() == fkData &&
                    f->FieldName().compare(defs[i].Name, Qt::CaseInsensitive) == 0) {
                    slotList[i] = int(newList.indexOf(f));
                    // What was declared wins over the column: type, size, scale and origin are
                    // filled in only where the declaration left them blank.
                    if (f->DataType() == ftUnknown)
                        f->m_dataType = defs[i].DataType;
                    if (f->Size() == 0)
                        f->setSize(defs[i].Size);
                    if (f->Scale() == 0)
                        f->setScale(defs[i].Scale);
                    if (f->Origin().isEmpty())
                        f->setOrigin(i < origins.size() ? origins[i] : defs[i].Origin);
                    if ((i < readOnly.size() && readOnly[i]) || defs[i].ReadOnly)
                        f->setReadOnly(true);
                    f->setProviderFlags(defs[i].ProviderFlags);
                    break;
                }
        }
    } else {
        for (int i = 0; i < defs.size(); ++i) {
            const TFieldDef &d = defs[i];
            TField *f = takeOld(d.Name);
            // In this branch a declared field is a calculated or lookup one, so a column of the
            // same name must not take it: it goes back to the list and the column gets a field of
            // its own. An automatic field whose type changed is deleted and made anew, so pointers
            // to it end here.
            if (f && (f->m_persistent || f->DataType() != d.DataType)) {
                if (!f->m_persistent)
                    delete f;
                else
                    old << f;
                f = nullptr;
            }
            if (!f) {
                f = new TField(this, d.Name, d.DataType, d.Size, fkData);
                changed = true;
            }
            f->setSize(d.Size);
            f->setPrecision(d.Precision);
            f->setScale(d.Scale);
            // A field that was made optional stays so at the next opening even when the column is
            // required: the flag can be lowered here but not raised.
            f->setRequired(d.Required && f->Required());
            f->setOrigin(i < origins.size() ? origins[i] : d.Origin);
            if ((i < readOnly.size() && readOnly[i]) || d.ReadOnly)
                f->setReadOnly(true);
            f->setProviderFlags(d.ProviderFlags);
            slotList[i] = int(newList.size());
            newList << f;
        }
        // Declared calculated and lookup fields follow the data fields.
        for (int i = 0; i < old.size();) {
            if (old[i]->m_persistent) {
                newList << old.takeAt(i);
            } else {
                ++i;
            }
        }
        // What is left are automatic fields whose column is gone. They are deleted before the
        // event goes out, so listeners must look their fields up again and not reuse old pointers.
        if (!old.isEmpty())
            changed = true;
        qDeleteAll(old);
    }
    m_hasCalc = false;
    int no = 0;
    for (int i = 0; i < newList.size(); ++i) {
        TField *f = newList[i];
        // The slot equals the position in m_fields, which lets sortView, IndexFieldList and
        // FindNearest go from a slot to its field with m_fields[s].
        f->m_slot = i;
        f->m_fieldNo = f->FieldKind() == fkData ? ++no : 0;
        if (f->FieldKind() != fkData)
            m_hasCalc = true;
    }
    // Compared by pointer and by order: the same fields in another order also count as a change,
    // since their slots moved.
    if (newList != m_fields)
        changed = true;
    m_fields = newList;
    m_slotCount = int(m_fields.size());
    if (changed)
        DataEvent(deFieldListChange);
    return slotList;
}

// ---------------------------------------------------------------------------------------
// Open / close

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    doOpen();
    fire(AfterOpen);
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::doOpen()
{
    // Everything left from an earlier opening is emptied before InternalOpen, which fills the
    // store. m_fetchComplete starts true, so an InternalOpen that reads in packets has to lower it
    // itself.
    m_rows.clear();
    ++m_rowsGen;
    m_unreadRows = 0;
    m_gapAt = -1;
    m_shifts.clear();
    m_view.clear();
    m_cur = -1;
    m_fetchComplete = true;
    m_openedAtEnd = false;
    m_state = dsOpening;
    try {
        InternalOpen();
        afterFieldsBuilt();
        compileFilter();
    } catch (...) {
        // A failure of the cleaning up is swallowed so that the caller gets the error that stopped
        // the opening. The store is emptied and the state set back, which leaves a dataset that
        // can be opened again.
        try {
            InternalClose();
        } catch (...) {
        }
        m_rows.clear();
        ++m_rowsGen;
        ++m_rowsGen;
        m_unreadRows = 0;
        m_gapAt = -1;
        m_view.clear();
        m_state = dsInactive;
        throw;
    }
    bumpCalc();
    m_state = dsInactive;
    // The view is built after the filter is compiled and the fields are bound, since both the test
    // and the sort work on slots.
    rebuildView();
    resetCursorAfterOpen();
    // The state changes last, once the view and the cursor stand: it tells the sources and runs
    // Settled, which may read the current record.
    setState(dsBrowse);
}

void TDataSet::resetCursorAfterOpen()
{
    // A list opened on its end starts on its last row with Eof set, as after Last. Bof is set too
    // when that row is the only one.
    if (m_openedAtEnd && !m_view.isEmpty()) {
        m_cur = int(m_view.size()) - 1;
        m_bof = m_view.size() == 1;
        m_eof = true;
        return;
    }
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    // An edit not posted is dropped: Close does not go through CheckBrowseMode as the moves do.
    // Whoever wants it kept posts it first, in BeforeClose at the latest.
    m_edit.clear();
    m_editRow = -1;
    m_modified = false;
    InternalClose();
    m_displayRow = -1;
    // The sources hear of the closing before the rows are emptied, so that they stop reading by
    // position while the positions still exist.
    setState(dsInactive);
    m_rows.clear();
    ++m_rowsGen;
    m_unreadRows = 0;
    m_gapAt = -1;
    m_shifts.clear();
    m_view.clear();
    m_sortedAll.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    fire(AfterClose);
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    InternalRefresh();
    bumpCalc();
    DataEvent(deDataSetChange);
    fire(AfterRefresh);
}

void TDataSet::InternalRefresh()
{
    // Re-reads everything and keeps the position (known once a gap is).
    ensureGapClosed();
    // The place is kept by position and not by key: if another record was put in before it
    // meanwhile, the cursor comes back on a neighbour.
    const int recNo = m_cur;
    InternalClose();
    m_rows.clear();
    ++m_rowsGen;
    m_unreadRows = 0;
    m_gapAt = -1;
    m_shifts.clear();
    m_view.clear();
    m_fetchComplete = true;
    InternalOpen();
    rebuildView();
    placeNear(recNo);
}

// RecNo counts from 0 here, as m_cur does, unlike RecNo() which counts from 1. A position past the
// end falls on the last row: 20 in a list that now has 12 rows gives 11, and -1 gives 0.
void TDataSet::placeNear(int RecNo)
{
    if (!m_view.isEmpty()) {
        ensureFetchedTo(RecNo);
        m_cur = qBound(0, RecNo, int(m_view.size()) - 1);
    } else {
        m_cur = -1;
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
}

// ---------------------------------------------------------------------------------------
// Store and view

int TDataSet::appendRow(QVector<QVariant> &&values)
{
    // A packet brings values for the columns; the row is lengthened so that calculated and lookup
    // fields have their slots too, since calculateFields writes to them by index.
    if (values.size() < m_slotCount)
        values.resize(m_slotCount);
    Row r;
    r.v = std::move(values);
    // The row goes to the end of the view whatever the index: FetchMore and FetchAll sort again
    // after their packets, so other callers of a fetch under an index must rebuild the view
    // themselves.
    m_rows.push_back(std::move(r));
    ++m_rowsGen;
    const int idx = int(m_rows.size()) - 1;
    if (!m_filtered && !OnFilterRecord)
        m_view.push_back(idx);
    else if (rowPassesFilter(idx))
        m_view.push_back(idx);
    return idx;
}

int TDataSet::storeNewRow(const QVector<QVariant> &values)
{
    // The view is left alone; the caller puts the row in it with placeRowInView. The index
    // returned stays valid after deletions, which only mark rows dead, but moves when rows are put
    // in at a gap (rowsPutAt).
    Row r;
    r.v = values;
    m_rows.push_back(std::move(r));
    ++m_rowsGen;
    return int(m_rows.size()) - 1;
}

// Tells whether a stored row belongs in the view. Dead and deleted rows are refused even with the
// filter off. With it on, the filter text and OnFilterRecord must both accept; the text is tried
// first, so the handler is not called for a row already refused.
bool TDataSet::rowPassesFilter(int rowIndex)
{
    Row &r = m_rows[size_t(rowIndex)];
    if (r.dead || r.status == usDeleted)
        return false;
    if (!m_filtered)
        return true;
    // Calculated values are brought up to date before the test, because the filter may name a
    // calculated field.
    if (m_hasCalc)
        ensureCalc(rowIndex);
    if (m_filterExpr && !m_filterExpr->matches(r.v))
        return false;
    if (OnFilterRecord) {
        bool accept = true;
        // While the handler runs, the fields read this row instead of the current record, and
        // setFieldValue refuses writes. The temporary row is taken away on an exception too, or
        // later reads would stay on it.
        setTempRow(&r.v, dsFilter);
        try {
            OnFilterRecord(this, accept);
        } catch (...) {
            clearTempRow();
            throw;
        }
        clearTempRow();
        return accept;
    }
    return true;
}

// Makes m_view again from the store, filtered and in index order. keepRow is a store index the
// cursor should follow, or -1 to keep the position. filterChanged says that the filter is new, in
// which case sorting the whole store once pays off for the next filters.
void TDataSet::rebuildView(int keepRow, bool filterChanged)
{
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    // Rows in their store order need not be read whole: a list opened on its end keeps the
    // rows before its gap unread.
    if (m_gapAt < 0 || m_filtered || !slotList.isEmpty())
        readAllRows();
    // The kept order serves again when neither rows, nor calculated values, nor the index changed
    // since it was made. Failing that, sortedOrderHolds checks it row by row: an edit outside the
    // key raises m_rowsGen and yet leaves the order true.
    const bool known = !slotList.isEmpty() && !m_sortedAll.isEmpty() && m_sortedRowsGen == m_rowsGen &&
                       m_sortedCalcGen == m_calcGen && m_sortedSlots == slotList && m_sortedDesc == desc &&
                       m_sortedCi == ci;
    const bool reuse = known || (!slotList.isEmpty() && sortedOrderHolds(slotList, desc, ci));
    if (!reuse && !slotList.isEmpty() && (!m_filtered || filterChanged)) {
        // Sort every live row once; while the rows stay as they are, later filter changes
        // only walk this order instead of sorting again.
        m_sortedAll.clear();
        m_sortedAll.reserve(qsizetype(m_rows.size()));
        for (int i = 0; i < int(m_rows.size()); ++i) {
            const Row &r = m_rows[size_t(i)];
            if (!r.dead && r.status != usDeleted)
                m_sortedAll.push_back(i);
        }
        // sortView works on m_view, so the list is lent to it and taken back once sorted.
        m_view = m_sortedAll;
        sortView();
        m_sortedAll = m_view;
    } else if (!reuse) {
        // Reached without an index, or when rows changed under an unchanged filter. The last
        // branch below then filters first and sorts only what is left: 50 rows shown out of 100000
        // cost a sort of 50.
        m_sortedAll.clear();
    }
    const bool ordered = !slotList.isEmpty() && !m_sortedAll.isEmpty();
    if (ordered) {
        // Stamped again even when the order was reused after a check by sortedOrderHolds, so that
        // the next rebuild recognises it without walking the rows.
        m_sortedRowsGen = m_rowsGen;
        m_sortedCalcGen = m_calcGen;
        m_sortedSlots = slotList;
        m_sortedDesc = desc;
        m_sortedCi = ci;
    }
    if (ordered && !m_filtered) {
        m_view = m_sortedAll;
    } else if (ordered) {
        // The filter (and OnFilterRecord) still sees the rows in store order.
        std::vector<char> pass(m_rows.size(), 0);
        for (int i = 0; i < int(m_rows.size()); ++i)
            pass[size_t(i)] = rowPassesFilter(i);
        m_view.clear();
        m_view.reserve(m_sortedAll.size());
        for (int r : std::as_const(m_sortedAll))
            if (pass[size_t(r)])
                m_view.push_back(r);
    } else {
        m_view.clear();
        m_view.reserve(int(m_rows.size()));
        for (int i = 0; i < int(m_rows.size()); ++i) {
            const Row &r = m_rows[size_t(i)];
            if (r.dead || r.status == usDeleted)
                continue;
            if (m_filtered && !rowPassesFilter(i))
                continue;
            m_view.push_back(i);
        }
        sortView();
    }
    // These stamps let setFilter see whether the view still matches the rows it was chosen from.
    m_viewRowsGen = m_rowsGen;
    m_viewCalcGen = m_calcGen;
    // The cursor follows the kept row. When the filter hides that row the position is kept, cut
    // back to the last one: position 7 in a view of 5 becomes 4. A view that is not empty ends
    // with a cursor of at least 0.
    if (keepRow >= 0) {
        const int p = int(m_view.indexOf(keepRow));
        m_cur = p >= 0 ? p : qMin(m_cur, int(m_view.size()) - 1);
    } else if (m_cur >= m_view.size()) {
        m_cur = int(m_view.size()) - 1;
    }
    if (m_cur < 0 && !m_view.isEmpty())
        m_cur = 0;
    if (m_view.isEmpty())
        m_cur = -1;
}

// Gives the order in force as three parallel lists: slot, descending, ignoring case. Empty lists
// mean store order. With Fields "A;B" and DescFields "B", desc is false, true; ixDescending makes
// it true for both.
void TDataSet::activeIndex(QVector<int> &slotList, QVector<bool> &desc, QVector<bool> &caseIns) const
{
    slotList.clear();
    desc.clear();
    caseIns.clear();
    QStringList names;
    QStringList descNames, ciNames;
    bool allDesc = false, allCi = false;
    // Field names set directly win over a named index; the two setters clear each other's value,
    // so normally one of them is empty.
    if (!m_indexFieldNames.isEmpty()) {
        names = SplitFieldNames(m_indexFieldNames);
    } else if (!m_indexName.isEmpty()) {
        for (const TIndexDef &d : m_indexDefs)
            if (d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                names = SplitFieldNames(d.Fields);
                descNames = SplitFieldNames(d.DescFields);
                ciNames = SplitFieldNames(d.CaseInsFields);
                allDesc = d.Options & ixDescending;
                allCi = d.Options & ixCaseInsensitive;
                break;
            }
    }
    for (const QString &n : std::as_const(names)) {
        TField *f = FindField(n);
        // A field the dataset does not have is passed over: an index on "X;A" without X orders on
        // A alone. If none is left, the list stays in store order.
        if (!f)
            continue;
        slotList << f->m_slot;
        desc << (allDesc || descNames.contains(n, Qt::CaseInsensitive));
        caseIns << (allCi || ciNames.contains(n, Qt::CaseInsensitive));
    }
}

QStringList TDataSet::IndexFieldList() const
{
    QVector<int> slotList;
    QVector<bool> d, c;
    activeIndex(slotList, d, c);
    QStringList out;
    for (int s : slotList)
        out << m_fields[s]->FieldName();
    return out;
}

int TDataSet::compareValues(const QVariant &a, const QVariant &b, bool ci) const
{
    return FilterExpression::compare(a, b, ci);
}

void TDataSet::sortView()
{
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    if (slotList.isEmpty())
        return;
    // Rows are calculated first only when the index orders on a calculated field: the
    // calculation may read the database, once per row.
    bool onCalculated = false;
    for (int s : std::as_const(slotList))
        onCalculated = onCalculated || m_fields[s]->FieldKind() != fkData;
    if (m_hasCalc && onCalculated)
        for (int r : std::as_const(m_view))
            ensureCalc(r);
    // The sort must be stable: rows with equal keys keep the order in which they stood, which here
    // is store order. Descending turns the sign of the comparison and not the list, so equal keys
    // keep store order there too. sortedOrderHolds relies on both.
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        const QVector<QVariant> &va = m_rows[size_t(a)].v, &vb = m_rows[size_t(b)].v;
        for (int i = 0; i < slotList.size(); ++i) {
            int c = FilterExpression::compare(va[slotList[i]], vb[slotList[i]], ci[i]);
            if (desc[i])
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

bool TDataSet::sortedOrderHolds(const QVector<int> &slotList, const QVector<bool> &desc,
                                const QVector<bool> &ci) const
{
    // A stable sort of the live rows orders them by (index key, row number), a total order:
    // a list holding exactly those rows strictly in that order is what sorting would give.
    qsizetype live = 0;
    // Counting first settles the frequent cases cheaply: a row added or deleted since changes the
    // number. The rest is one walk with a comparison of neighbours, less than a new sort.
    for (const Row &r : m_rows)
        if (!r.dead && r.status != usDeleted)
            ++live;
    if (live == 0 || m_sortedAll.size() != live)
        return false;
    const int n = int(m_rows.size());
    bool onCalculated = false;
    for (int s : slotList)
        onCalculated = onCalculated || m_fields[s]->FieldKind() != fkData;
    for (qsizetype i = 0; i < m_sortedAll.size(); ++i) {
        const int b = m_sortedAll[i];
        if (b < 0 || b >= n)
            return false;
        const Row &row = m_rows[size_t(b)];
        if (row.dead || row.status == usDeleted)
            return false;
        if (m_hasCalc && onCalculated)
            ensureCalc(b);
        if (i == 0)
            continue;
        const int a = m_sortedAll[i - 1];
        const QVector<QVariant> &va = m_rows[size_t(a)].v, &vb = row.v;
        int c = 0;
        for (int k = 0; k < slotList.size() && c == 0; ++k) {
            c = FilterExpression::compare(va[slotList[k]], vb[slotList[k]], ci[k]);
            if (desc[k])
                c = -c;
        }
        // For equal keys the lower store index must come first. With rows 0, 1, 2 holding 5, 7, 5
        // the list 2, 0, 1 is refused, since a stable sort gives 0, 2, 1. The strict order also
        // rules out a row listed twice, so the equal count proves that none is missing.
        if (c > 0 || (c == 0 && a >= b))
            return false;
    }
    return true;
}

int TDataSet::compareRows(int a, int b) const
{
    // Reads the stored values as they are and calculates nothing: under an index on a calculated
    // field the caller brings the row up to date first, as placeRowInView does. 0 means equal
    // keys, even for different rows.
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    const QVector<QVariant> &va = m_rows[size_t(a)].v, &vb = m_rows[size_t(b)].v;
    for (int i = 0; i < slotList.size(); ++i) {
        int c = FilterExpression::compare(va[slotList[i]], vb[slotList[i]], ci[i]);
        if (desc[i])
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// Puts a row just stored or changed where filter and index want it, and leaves the cursor on it.
// The values must already be in the store. A caller that wants the cursor to stay on another
// record puts it back afterwards, as storeValueAt does.
void TDataSet::placeRowInView(int rowIndex)
{
    // Usually the current record: no search through a large view.
    const int was = (m_cur >= 0 && m_cur < m_view.size() && m_view[m_cur] == rowIndex)
                        ? m_cur
                        : int(m_view.indexOf(rowIndex));
    if (was >= 0 && !m_filtered) {
        QVector<int> s;
        QVector<bool> d, c;
        activeIndex(s, d, c);
        // Without filter or index a change cannot move or hide the row, so the view is left
        // untouched.
        if (s.isEmpty()) {
            m_cur = was;
            return;
        }
    }
    // Taken out before the search: the binary search below needs the other rows in order, and the
    // changed row may no longer stand in its place.
    if (was >= 0)
        m_view.remove(was);
    if (!rowPassesFilter(rowIndex)) {
        // A row the filter now refuses leaves the cursor on the row that followed it, or on the
        // new last one: from position 4 of 5 rows it goes to 3.
        m_cur = qMin(was >= 0 ? was : m_cur, int(m_view.size()) - 1);
        if (m_cur < 0 && !m_view.isEmpty())
            m_cur = 0;
        return;
    }
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    int pos;
    if (!slotList.isEmpty()) {
        if (m_hasCalc)
            ensureCalc(rowIndex);
        // After the last equal key, so that equal keys keep their entry order.
        int lo = 0, hi = int(m_view.size());
        // Finds the first row whose key is greater. Among keys 1, 3, 3, 5 a new 3 gets position 3:
        // the middle 2 holds 3, so lo becomes 3; the middle 3 holds 5, so hi becomes 3.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareRows(m_view[mid], rowIndex) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        pos = lo;
    } else if (was >= 0) {
        pos = was;
    } else {
        // A new row goes where Insert or Append noted it, or to the end when nothing was noted.
        // With InsertsInOrder, placeInOwnOrder may name a better position; a negative answer keeps
        // the first one.
        pos = m_insertPos >= 0 ? qMin(m_insertPos, int(m_view.size())) : int(m_view.size());
        if (InsertsInOrder && m_state == dsInsert)
            if (const int ordered = placeInOwnOrder(rowIndex); ordered >= 0)
                pos = qMin(ordered, int(m_view.size()));
    }
    m_view.insert(pos, rowIndex);
    m_cur = pos;
}

void TDataSet::removeRowFromView(int rowIndex)
{
    const int p = (m_cur >= 0 && m_cur < m_view.size() && m_view[m_cur] == rowIndex)
                      ? m_cur
                      : int(m_view.indexOf(rowIndex));
    if (p < 0)
        return;
    m_view.remove(p);
    // When the current row goes, the next one slides under the cursor, which stays: removing
    // position 2 of 5 leaves it at 2. Removing the last, position 4, brings it back to 3. A row
    // removed above the cursor moves it up by one, so that it keeps its record.
    if (m_cur > p || m_cur >= m_view.size())
        m_cur = qMax(m_cur - 1, m_view.isEmpty() ? -1 : 0);
    if (m_view.isEmpty())
        m_cur = -1;
}

void TDataSet::gotoRowIndex(int rowIndex)
{
    const int p = int(m_view.indexOf(rowIndex));
    if (p >= 0)
        m_cur = p;
}

void TDataSet::invalidateIndex()
{
    if (!Active())
        return;
    CheckBrowseMode();
    QVector<int> slotList;
    QVector<bool> d, c;
    activeIndex(slotList, d, c);
    // An index orders the whole list, so the rows not fetched yet are brought in first. Going back
    // to store order does not ask for them.
    if (!slotList.isEmpty())
        FetchAll();
    const int keep = rowIndexOfCurrent();
    rebuildView(keep);
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty();
    DataEvent(deDataSetChange);
}

void TDataSet::setIndexFieldNames(const QString &f)
{
    if (m_indexFieldNames == f && m_indexName.isEmpty())
        return;
    m_indexFieldNames = f;
    m_indexName.clear();
    invalidateIndex();
}

void TDataSet::setIndexName(const QString &n)
{
    if (m_indexName.compare(n, Qt::CaseInsensitive) == 0 && m_indexFieldNames.isEmpty())
        return;
    // DEFAULT_ORDER is accepted without being defined: activeIndex then normally finds no
    // definition of that name and the list goes back to store order. Another unknown name is
    // refused before anything is changed.
    if (!n.isEmpty() && n.compare(QLatin1String("DEFAULT_ORDER"), Qt::CaseInsensitive) != 0) {
        bool found = false;
        for (const TIndexDef &d : std::as_const(m_indexDefs))
            if (d.Name.compare(n, Qt::CaseInsensitive) == 0)
                found = true;
        if (!found)
            databaseError(QStringLiteral("Index '%1' introuvable").arg(n));
    }
    m_indexName = n;
    m_indexFieldNames.clear();
    invalidateIndex();
}

void TDataSet::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                        const QString &descFields, const QString &caseInsFields)
{
    // Only the name is checked here. The fields are looked up when the index is used, so an index
    // can be defined before the fields exist, and defining one does not sort the list.
    for (const TIndexDef &d : std::as_const(m_indexDefs))
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
            databaseError(QStringLiteral("Nom d'index en double : '%1'").arg(name));
    TIndexDef d;
    d.Name = name;
    d.Fields = fields;
    d.Options = options;
    d.DescFields = descFields;
    d.CaseInsFields = caseInsFields;
    m_indexDefs << d;
}

void TDataSet::DeleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexDefs.size(); ++i)
        if (m_indexDefs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexDefs.removeAt(i);
            // The definition is already gone, so clearing the name of the index in use puts the
            // list back in store order.
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
                setIndexName(QString());
            return;
        }
}

// ---------------------------------------------------------------------------------------
// Fetching

void TDataSet::notifyRowsFetched(int firstRecNo)
{
    DataEvent(deRowsFetched, firstRecNo);
}

// Returns how many rows the view gained, which is not the number read: a filter may hide part of
// them. A count of 0 or less asks for 100. The end of the list is told by m_fetchComplete and not
// by a return of 0.
int TDataSet::FetchMore(int count)
{
    if (m_fetchComplete || !Active())
        return 0;
    const int before = int(m_view.size());
    const int keep = rowIndexOfCurrent();
    // A packet may hold no row the filter keeps while later ones do: reading on until one
    // shows, or the end, lets a list (and whoever asks for more) go on past such a packet.
    do
        InternalFetch(count > 0 ? count : 100);
    while (m_filtered && m_view.size() == before && !m_fetchComplete && Active());
    QVector<int> slotList;
    QVector<bool> d, c;
    activeIndex(slotList, d, c);
    // Under an index the new rows may belong anywhere, so the view is rebuilt and the sources
    // count again. This happens at each packet, which is why FetchAll does not come through here
    // when an index is on.
    if (!slotList.isEmpty()) {
        rebuildView(keep);
        DataEvent(deDataSetChange);
    } else if (m_view.size() > before) {
        if (m_cur < 0)
            m_cur = 0;
        // Record numbers count from 1: with 100 rows in the view, the first new one is announced
        // as 101.
        notifyRowsFetched(before + 1);
    }
    // Rows now follow the cursor, so the end seen before is no longer the end and MoveBy may go
    // on.
    if (!m_view.isEmpty() && m_eof && m_cur < m_view.size() - 1)
        m_eof = false;
    return int(m_view.size()) - before;
}

// Fills the unread places, after having closed the gap that stands for an unknown number of them.
// Unlike FetchAll it stops when no place is left unread and does not rebuild the view itself.
void TDataSet::readAllRows()
{
    ensureGapClosed();
    while (m_unreadRows > 0 && !m_fetchComplete && Active())
        InternalFetch(5000);
}

// Turns the gap into missing unread places, now that their number is known. With a gap at 0, 30
// rows read from the end and 970 missing, those 30 move to 970 and beyond in a store of 1000. Made
// holds a store prepared by makePlaces; if its size no longer fits, the places are inserted the
// ordinary way.
void TDataSet::closeGap(int missing, Places *made)
{
    const int at = m_gapAt;
    // The gap is closed even when no row is missing: the rows on both sides then simply follow
    // each other.
    m_gapAt = -1;
    if (at < 0 || missing <= 0)
        return;
    const size_t total = m_rows.size() + size_t(missing);
    // No filter nor index while a gap is open: the view is the store, in its order.
    if (made && made->rows.size() == total && made->view.size() == qsizetype(total) &&
        m_view.size() == qsizetype(m_rows.size())) {
        for (size_t i = 0; i < size_t(at); ++i)
            made->rows[i] = std::move(m_rows[i]);
        for (size_t i = size_t(at); i < m_rows.size(); ++i)
            made->rows[i + size_t(missing)] = std::move(m_rows[i]);
        // The prepared view already counts 0, 1, 2 and so on, which is the right view for a list
        // without filter or index; both lists are exchanged in one step instead of being shifted.
        m_rows.swap(made->rows);
        m_view.swap(made->view);
        ++m_rowsGen;
        m_sortedAll.clear();
        rowsPutAt(at, at, missing);
    } else {
        Row place;
        place.unread = true;
        reserveRows(total);
        insertRowsAt(at, missing, place);
    }
    m_unreadRows += missing;
}

std::shared_ptr<TDataSet::Places> TDataSet::makePlaces(int total)
{
    // Works on vectors of its own and touches no row of the dataset, so the large allocation can
    // be made ahead of closeGap, which then only moves the read rows in.
    auto made = std::make_shared<Places>();
    made->rows = roomForRows(size_t(total));
    Row place;
    place.unread = true;
    made->rows.resize(size_t(total), place);
    made->view.resize(total);
    std::iota(made->view.begin(), made->view.end(), 0);
    return made;
}

void TDataSet::placeBeforeGap(std::vector<QVector<QVariant>> &&values)
{
    if (m_gapAt < 0 || values.empty())
        return;
    const int at = m_gapAt;
    // The rows go in at the gap's position and m_gapAt does not move, so they become the first
    // rows after the gap. With a gap at 0 and 30 rows read, 20 more take 0 to 19, the old ones go
    // to 20 to 49, and what is still unread lies before them.
    insertRowsAt(at, int(values.size()), Row());
    for (size_t i = 0; i < values.size(); ++i)
        m_rows[size_t(at) + i].v = std::move(values[i]);
}

void TDataSet::insertRowsAt(int at, int n, const Row &fill)
{
    // No filter nor index while a gap is open: view positions are store positions.
    m_rows.insert(m_rows.begin() + at, size_t(n), fill);
    ++m_rowsGen;
    m_sortedAll.clear();
    qsizetype vp = 0;
    while (vp < m_view.size() && m_view[vp] < at)
        ++vp;
    // The view holds store indexes, so those at or after the insertion are raised before the new
    // ones are put in; in the other order the new ones would be raised as well.
    for (qsizetype i = vp; i < m_view.size(); ++i)
        m_view[i] += n;
    m_view.insert(vp, n, 0);
    std::iota(m_view.begin() + vp, m_view.begin() + vp + n, at);
    rowsPutAt(at, vp, n);
}

// Moves what names a row or a position past the insertion: cursor, display row and insert position
// count in the view (vp), edit and reconcile rows in the store (at). A new member holding such a
// number must be moved here too, or it would name another record after a gap is filled.
void TDataSet::rowsPutAt(int at, qsizetype vp, int n)
{
    const auto below = [vp, n](int &pos) {
        if (pos >= vp)
            pos += n;
    };
    below(m_cur);
    below(m_displayRow);
    if (m_insertPos >= 0)
        below(m_insertPos);
    if (m_editRow >= at)
        m_editRow += n;
    if (m_reconcileRow >= at)
        m_reconcileRow += n;
    // Bookmarks already given out cannot be changed, so the shift is noted and rowOfBookmark
    // applies it when one comes back.
    m_shifts.push_back({at, n});
    // The windows of the grids move with their rows, so that the screen stays as it was.
    for (TDataSource *s : std::as_const(m_dataSources))
        for (TDataLink *l : s->links())
            l->rowsPlacedAt(int(vp), n);
}

void TDataSet::reserveRows(size_t n)
{
    if (m_rows.capacity() >= n)
        return;
    // The new memory comes from roomForRows rather than from the vector's own growth, so that a
    // large store gets its big pages. The rows are moved, not copied.
    std::vector<Row> room = roomForRows(n);
    room.insert(room.end(), std::make_move_iterator(m_rows.begin()), std::make_move_iterator(m_rows.end()));
    m_rows.swap(room);
}

std::vector<TDataSet::Row> TDataSet::roomForRows(size_t n)
{
    std::vector<Row> room;
    room.reserve(n);
#ifdef Q_OS_LINUX
    // A place for each of a million rows is written at once into memory never touched, which
    // the system would otherwise hand over a small page at a time, each time at a cost.
    const long page = sysconf(_SC_PAGESIZE);
    auto from = reinterpret_cast<quintptr>(room.data());
    const quintptr to = from + n * sizeof(Row);
    // madvise wants an address on a page boundary, so the start is rounded up: with pages of 4096
    // bytes, 10000 becomes 12288. Its answer is not looked at, as it is a hint: refused, the
    // memory still works with small pages.
    from = (from + quintptr(page) - 1) & ~quintptr(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
    return room;
}

int TDataSet::rowOfBookmark(TBookmark b) const
{
    if (b < 0)
        return -1;
    // The low 32 bits hold the store index and the high ones the number of shifts known when the
    // bookmark was taken; only later shifts are applied. Row 5 taken before a shift of 970 at 0 is
    // now row 975; taken after it, it stays 5.
    qint64 row = b & 0xffffffffLL;
    for (size_t e = size_t(b >> 32); e < m_shifts.size(); ++e)
        if (row >= m_shifts[e].at)
            row += m_shifts[e].by;
    return int(row);
}

void TDataSet::FetchAll()
{
    QVector<int> slotList;
    QVector<bool> d, c;
    activeIndex(slotList, d, c);
    if (slotList.isEmpty() || m_fetchComplete || !Active()) {
        // Without an index the rows come through FetchMore, so that the sources hear of each
        // packet and no sort is needed at the end.
        while (!m_fetchComplete && Active())
            FetchMore(1000);
        return;
    }
    // Sorted once, when every row is in: sorting after each packet would cost the square.
    const int keep = rowIndexOfCurrent();
    while (!m_fetchComplete && Active())
        InternalFetch(5000);
    rebuildView(keep);
    if (!m_view.isEmpty() && m_eof && m_cur < m_view.size() - 1)
        m_eof = false;
    DataEvent(deDataSetChange);
}

void TDataSet::ensureFetchedTo(int row)
{
    // Row counts from 0. With 250 rows in the view, row 600 asks for 351 more; a short distance
    // still asks for 100, to spare round trips. The list may end sooner, so the caller must check
    // the size of the view afterwards.
    while (row >= m_view.size() && !m_fetchComplete && Active())
        if (FetchMore(qMax(100, row - int(m_view.size()) + 1)) == 0 && m_fetchComplete)
            break;
}

// ---------------------------------------------------------------------------------------
// Cursor

bool TDataSet::IsEmpty() const
{
    if (!Active())
        return true;
    // The record being inserted lives in m_edit and has no place in the view before Post: the
    // dataset is not empty with it, though RecordCount does not count it.
    if (m_state == dsInsert)
        return false;
    return m_view.isEmpty();
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    return int(m_view.size());
}

int TDataSet::RecNo() const
{
    // Numbers start at 1 and 0 means no record; a first record being inserted into an empty list
    // is number 1.
    if (!Active() || m_cur < 0)
        return m_state == dsInsert ? 1 : 0;
    return m_cur + 1;
}

void TDataSet::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    // A number RecNo gave, the end read before the count included, names the row it named:
    // the count is waited for only when the number lies beyond the rows read, where the
    // reading goes on in order (which the gap stands in the way of).
    if (m_gapAt >= 0 && recNo > m_view.size())
        InternalCloseGap();
    ensureFetchedTo(recNo - 1);
    if (m_view.isEmpty())
        return;
    // A number out of range goes to the nearest end. If that is already the current row, nothing
    // moves and no scroll event is fired.
    const int target = qBound(0, recNo - 1, int(m_view.size()) - 1);
    if (target == m_cur)
        return;
    fire(BeforeScroll);
    m_cur = target;
    // Bof and Eof are not raised by landing on the first or last row by number; First, Last and a
    // MoveBy that runs past the end raise them.
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // A gap at 0 means that the start of the list was not read, so position 0 would be a row near
    // the end. It is read before the cursor goes there.
    if (m_gapAt == 0)
        InternalReadStart();
    ensureFetchedTo(0);
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    DataEvent(deDataSetChange);
    fire(AfterScroll);
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    // InternalLast may bring the end of the list without the rows between. When it answers false,
    // all the rows are fetched.
    if (m_fetchComplete || !InternalLast())
        FetchAll();
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.isEmpty();
    DataEvent(deDataSetChange);
    fire(AfterScroll);
}

// Moves by a number of rows and returns how far the cursor really went, with its sign. From
// position 8 of 10, a move of 5 stops at 9, returns 1 and sets Eof.
int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    // Walking across a gap needs the rows in it; up from the end by a page or so, only the
    // rows just before the end, read from it too without waiting for the length.
    const qsizetype rowsBefore = m_view.size();
    // True when start and goal lie on different sides of the gap. From position 3 with a gap at 0,
    // a move of -10 aims at -7, so 7 rows are wanted before those read. Counted in 64 bits, since
    // the distance may be as large as an int holds.
    if (m_gapAt >= 0 && m_cur >= 0 && (m_cur < m_gapAt) != (qint64(m_cur) + distance < m_gapAt)) {
        const qint64 wanted = m_gapAt - (qint64(m_cur) + distance);
        // Coming from above the gap, or when the few rows cannot be read apart, the whole gap is
        // closed instead.
        if (m_cur < m_gapAt || wanted > std::numeric_limits<int>::max() ||
            !InternalReadBeforeGap(int(wanted)))
            InternalCloseGap();
    }
    m_bof = m_eof = false;
    int moved = 0;
    if (m_view.isEmpty() && m_fetchComplete) {
        m_bof = m_eof = true;
    } else if (distance > 0) {
        int target = m_cur + distance;
        // While a gap is open the rows after it are the list's end: nothing more to read.
        if (m_gapAt < 0)
            ensureFetchedTo(target);
        if (target >= m_view.size()) {
            target = int(m_view.size()) - 1;
            m_eof = true;
        }
        moved = target - m_cur;
        m_cur = target;
    } else {
        // Computed only now: rows put in at the gap have moved m_cur with them, and a target
        // worked out earlier would name another record.
        int target = m_cur + distance;
        if (target < 0) {
            target = m_view.isEmpty() ? -1 : 0;
            m_bof = true;
        }
        moved = target - m_cur;
        m_cur = target;
    }
    // Rows put in before the screen: its window moved with them, the lists count again.
    if (m_view.size() != rowsBefore)
        DataEvent(deDataSetChange);
    else if (moved != 0)
        DataEvent(deDataSetScroll, moved);
    fire(AfterScroll);
    return moved;
}

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || m_state == dsInsert)
        return -1;
    // The number of shifts so far goes into the high half, so the store index can be corrected
    // later by rowOfBookmark. -1 stands for no record, as during an insert.
    const int row = rowIndexOfCurrent();
    return row < 0 ? -1 : (qint64(m_shifts.size()) << 32) | row;
}

bool TDataSet::BookmarkValid(TBookmark b) const
{
    const int row = rowOfBookmark(b);
    if (row < 0 || row >= qint64(m_rows.size()))
        return false;
    // A row still in the store but deleted or hidden by the filter is not valid: the cursor could
    // not stand on it.
    return m_view.contains(row);
}

void TDataSet::GotoBookmark(TBookmark b)
{
    checkActive();
    CheckBrowseMode();
    // The bookmark of an empty dataset names no row: going back to it changes nothing.
    if (b < 0)
        return;
    if (!BookmarkValid(b))
        databaseError(QStringLiteral("Enregistrement introuvable"));
    fire(BeforeScroll);
    m_cur = int(m_view.indexOf(rowOfBookmark(b)));
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
}

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const
{
    const int ra = rowOfBookmark(a), rb = rowOfBookmark(b);
    if (ra == rb)
        return 0;
    // Order is that of the view, so it follows the index in force and not the order of entry. A
    // row the view no longer holds has position -1 and comes before one it holds.
    const qsizetype pa = m_view.indexOf(ra), pb = m_view.indexOf(rb);
    return pa < pb ? -1 : 1;
}

void TDataSet::setDisplayRow(int row)
{
    // The current row is turned into -1, so that its values come by the ordinary way and a pending
    // edit shows in it.
    m_displayRow = (row >= 0 && row < m_view.size() && row != m_cur) ? row : -1;
}

// ---------------------------------------------------------------------------------------
// Values

const QVector<QVariant> *TDataSet::activeBuffer() const
{
    // The order of these tests decides which values a field reads: the temporary row of a filter
    // or calculation, then the row being reconciled, then the row a control is drawing, then the
    // edit buffer, then the current record. The pointer returned holds only until the store
    // changes.
    if (m_temp)
        return m_temp;
    if (m_reconciling && m_reconcileRow >= 0)
        return &m_rows[size_t(m_reconcileRow)].v;
    if (m_displayRow >= 0 && m_displayRow < m_view.size()) {
        // The row is read before its index and address are taken, so that a place still unread is
        // not handed out as a record.
        readRowAt(m_displayRow);
        const int r = m_view[m_displayRow];
        if (m_hasCalc)
            ensureCalc(r);
        return &m_rows[size_t(r)].v;
    }
    if (isEditState(m_state))
        return &m_edit;
    if (m_cur >= 0 && m_cur < m_view.size()) {
        readRowAt(m_cur);
        const int r = m_view[m_cur];
        if (m_hasCalc)
            ensureCalc(r);
        return &m_rows[size_t(r)].v;
    }
    return nullptr;
}

namespace
{
// While OnValidate runs, the field reads as the value proposed, though m_edit still holds the
// former one. Kept per thread, so that validating on one thread does not change what another
// reads.
thread_local const TField *validatingField = nullptr;
thread_local QVariant validatingValue;
} // namespace

QVariant TDataSet::fieldValue(const TField *f) const
{
    if (f == validatingField)
        return validatingValue;
    // Calculated fields computed while the view is first built (sorting on an index at Open)
    // read their row from the temporary buffer, before the dataset is active.
    if (!Active() && m_state != dsOpening && !m_temp)
        return QVariant();
    const QVector<QVariant> *b = activeBuffer();
    // A field without a slot in this buffer reads as null and does not throw.
    if (!b || f->m_slot < 0 || f->m_slot >= b->size())
        return QVariant();
    return b->at(f->m_slot);
}

QVariant TDataSet::valueAt(int row, const TField *field) const
{
    if (row < 0 || row >= m_view.size() || !field || field->m_slot < 0)
        return QVariant();
    // The row being edited is read from m_edit, so a grid shows what is being typed. During an
    // insert the positions still name stored rows, since the new record is not among them.
    if (isEditState(m_state) && row == m_cur && m_state == dsEdit)
        return m_edit.value(field->m_slot);
    readRowAt(row);
    const int r = m_view[row];
    // A stored value needs no calculation: a calculated field that reads other rows' keys
    // (to fetch their values together) must not set off theirs from inside its own.
    if (m_hasCalc && field->FieldKind() != fkData)
        ensureCalc(r);
    return m_rows[size_t(r)].v.value(field->m_slot);
}

// Changes one stored value without Edit and Post: no validation, no OnChange, no event sent from
// here. Row is a position in the view. It is allowed in browse state only, as an open edit would
// later write its own copy over the value.
void TDataSet::storeValueAt(int row, const TField *field, const QVariant &value)
{
    checkActive();
    if (m_state != dsBrowse)
        databaseError(QStringLiteral("L'ensemble de données est en cours de modification"));
    if (row < 0 || row >= m_view.size() || !field || field->m_slot < 0 || field->FieldKind() != fkData)
        return;
    readRowAt(row);
    const int r = m_view[row];
    Row &stored = m_rows[size_t(r)];
    stored.v[field->m_slot] = field->convert(value);
    // The calculated fields may depend on this value, so the row is marked to be calculated again
    // at its next reading.
    stored.calcGen = -1;
    ++m_rowsGen;
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    // The row can change place only if a filter is on or the field is part of the index; otherwise
    // the view stays as it is.
    if (!m_filtered && !slotList.contains(field->m_slot))
        return;
    const int current = m_cur >= 0 && m_cur < m_view.size() ? m_view[m_cur] : -1;
    placeRowInView(r);
    // placeRowInView leaves the cursor on the row it placed; it is put back on the record that was
    // current before.
    if (current >= 0 && current != r && m_view.value(m_cur, -1) != current)
        m_cur = qMax(0, int(m_view.indexOf(current)));
}

QString TDataSet::displayTextAt(int row, const TField *field) const
{
    auto *self = const_cast<TDataSet *>(this);
    const int saved = m_displayRow;
    // Borrows m_displayRow so that the field formats the value of another row. The row in edit
    // takes -1 to be read from m_edit. During an insert even the position m_cur is set explicitly,
    // since -1 would show the new record. The former value is restored after an exception too.
    if (!(m_state == dsEdit && row == m_cur))
        self->m_displayRow = row == m_cur && !isEditState(m_state) ? -1 : row;
    else
        self->m_displayRow = -1;
    QString t;
    try {
        t = field->DisplayText();
    } catch (...) {
        self->m_displayRow = saved;
        throw;
    }
    self->m_displayRow = saved;
    return t;
}

void TDataSet::setFieldValue(TField *f, const QVariant &v)
{
    // What may be written depends on who is working: during a calculation the calculated and
    // lookup fields only, straight into the row being calculated; during a filter nothing; while
    // reconciling, setNewValueOf takes over.
    if (m_temp && m_tempState == dsCalcFields) {
        if (f->FieldKind() == fkData)
            databaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(f->DisplayName()));
        (*m_temp)[f->m_slot] = f->convert(v);
        return;
    }
    if (m_temp && m_tempState == dsFilter)
        databaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(f->DisplayName()));
    if (m_reconciling) {
        setNewValueOf(f, v);
        return;
    }
    checkActive();
    if (!isEditState(m_state))
        databaseError(QStringLiteral("L'ensemble de données n'est pas en mode édition ou insertion"));
    if (f->ReadOnly() || f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup)
        databaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(f->DisplayName()));
    const QVariant nv = f->convert(v);
    // Validation comes before the value is stored, so a handler that throws leaves m_edit as it
    // was. The previous pair is saved because a handler may set another field, which is validated
    // inside this one.
    if (f->OnValidate) {
        const TField *prevF = validatingField;
        const QVariant prevV = validatingValue;
        validatingField = f;
        validatingValue = nv;
        try {
            f->OnValidate(f);
        } catch (...) {
            validatingField = prevF;
            validatingValue = prevV;
            throw;
        }
        validatingField = prevF;
        validatingValue = prevV;
    }
    m_edit[f->m_slot] = nv;
    if (f->FieldKind() == fkData)
        m_modified = true;
    // Calculated fields are brought up to date before the event, so that sources redraw them
    // together with the field changed. OnChange comes last and may set other fields, which pass
    // through here again.
    if (m_hasCalc && AutoCalcFields && f->FieldKind() == fkData)
        calculateFields(m_edit);
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(f));
    if (f->OnChange)
        f->OnChange(f);
}

QVariant TDataSet::oldValueOf(const TField *f) const
{
    if (m_state == dsInsert && !m_temp)
        return QVariant();
    // The store keeps the former values until Post, so the old value is read there while m_edit
    // holds the new one. A record being inserted has none.
    if (m_state == dsEdit && !m_temp && m_editRow >= 0)
        return m_rows[size_t(m_editRow)].v.value(f->m_slot);
    return fieldValue(f);
}

void TDataSet::setNewValueOf(TField *f, const QVariant &v)
{
    setFieldValue(f, v);
}

void TDataSet::setTempRow(QVector<QVariant> *buf, TDataSetState tempState)
{
    m_temp = buf;
    m_tempState = tempState;
}

void TDataSet::clearTempRow()
{
    m_temp = nullptr;
    m_tempState = dsInactive;
}

void TDataSet::ensureCalc(int rowIndex) const
{
    if (!m_hasCalc)
        return;
    auto *self = const_cast<TDataSet *>(this);
    Row &r = self->m_rows[size_t(rowIndex)];
    // A place kept for a row not read yet is calculated once it is read.
    if (r.calcGen == m_calcGen || r.unread)
        return;
    // Stamped before the calculation and not after: a handler that reads its own row by position
    // would otherwise start the same calculation again without end.
    r.calcGen = m_calcGen;
    self->calculateFields(r.v);
}

// Fills the lookup and calculated slots of buf, which may be a stored row or m_edit. The fields
// read and write buf through the temporary row; the one in force before is saved and put back, as
// a calculation can start while another temporary row is in use.
void TDataSet::calculateFields(QVector<QVariant> &buf)
{
    if (!m_hasCalc)
        return;
    QVector<QVariant> *savedTemp = m_temp;
    const TDataSetState savedState = m_tempState;
    setTempRow(&buf, dsCalcFields);
    try {
        for (TField *f : std::as_const(m_fields)) {
            if (f->FieldKind() == fkData)
                continue;
            // Cleared first, so that a lookup that finds nothing, or a handler that sets nothing,
            // leaves null and not the value of an earlier calculation.
            buf[f->m_slot] = QVariant();
            if (f->FieldKind() == fkLookup && f->LookupDataSet() && f->LookupDataSet()->Active()) {
                const QStringList keys = SplitFieldNames(f->KeyFields());
                QVariantList vals;
                bool anyNull = false;
                for (const QString &k : keys) {
                    TField *kf = FindField(k);
                    const QVariant kv = kf ? buf.value(kf->m_slot) : QVariant();
                    anyNull = anyNull || kv.isNull();
                    vals << kv;
                }
                // A key with a null part finds nothing, so the lookup is not made. Lookups are
                // filled in the order of the fields and before OnCalcFields, whose handler can
                // therefore use their results.
                if (!anyNull && !keys.isEmpty())
                    buf[f->m_slot] = f->convert(f->LookupDataSet()->Lookup(
                        f->LookupKeyFields(), vals.size() == 1 ? vals.first() : QVariant(vals),
                        f->LookupResultField()));
            }
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        m_temp = savedTemp;
        m_tempState = savedState;
        throw;
    }
    m_temp = savedTemp;
    m_tempState = savedState;
}

void TDataSet::Resync()
{
    if (!Active())
        return;
    bumpCalc();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------------------
// Editing

void TDataSet::checkOperation(const std::function<void()> &op, const TDataSetErrorEvent &handler)
{
    // Runs op until it succeeds or the handler gives up: daFail throws the error again, daAbort
    // throws EAbort, another answer tries once more. The handler is asked 100 times at most; if
    // the 101st attempt fails too, the error is thrown without asking it.
    for (int attempt = 0;; ++attempt) {
        try {
            op();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (handler && attempt < MaxRetries)
                handler(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::doBeginInsertAppend(bool append)
{
    // A list read from its end takes a new row among the rows read, where its order puts it:
    // the rows between are not read for it (a year of documents for a new one).
    if (m_gapAt < 0 || m_unreadRows > 0 || !insertsWithGapOpen())
        readAllRows();
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        databaseError(QStringLiteral("Impossible de modifier un ensemble de données en lecture seule"));
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (append) {
        // The new record has no place in the view before Post; m_insertPos notes where it will go.
        // Append notes the end and Insert the current position, so that it comes before the
        // current record.
        m_insertPos = int(m_view.size());
        if (!m_view.isEmpty())
            m_cur = int(m_view.size()) - 1;
    } else {
        m_insertPos = qMax(m_cur, 0);
    }
    m_edit = QVector<QVariant>(m_slotCount);
    for (TField *f : std::as_const(m_fields))
        if (f->FieldKind() == fkData && !f->DefaultExpression().isEmpty())
            m_edit[f->m_slot] = f->DefaultValue();
    InternalInitRecord(m_edit);
    m_editRow = -1;
    m_modified = false;
    // The state changes before OnNewRecord, because setFieldValue accepts the handler's values
    // only in an edit state.
    setState(dsInsert);
    try {
        if (m_hasCalc)
            calculateFields(m_edit);
        fire(OnNewRecord);
    } catch (...) {
        // If the handler refuses the record, the dataset goes back to browsing and the record
        // disappears, since nothing was stored.
        m_edit.clear();
        m_insertPos = -1;
        setState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    // Defaults and values set by OnNewRecord do not count as changes: a new record left untouched
    // is cancelled by CheckBrowseMode and not posted.
    m_modified = false;
    m_eof = m_bof = false;
    DataEvent(deDataSetChange);
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Insert()
{
    doBeginInsertAppend(false);
}
void TDataSet::Append()
{
    doBeginInsertAppend(true);
}

// The values go to the data fields in their order; calculated and lookup fields are passed over
// without using one up. An invalid QVariant leaves its field at the default, and values in excess
// are ignored. AppendRecord follows the same rules.
void TDataSet::InsertRecord(const QVariantList &values)
{
    Insert();
    int i = 0;
    for (TField *f : std::as_const(m_fields)) {
        if (f->FieldKind() != fkData)
            continue;
        if (i >= values.size())
            break;
        if (values[i].isValid())
            f->setValue(values[i]);
        ++i;
    }
    Post();
}

void TDataSet::AppendRecord(const QVariantList &values)
{
    Append();
    int i = 0;
    for (TField *f : std::as_const(m_fields)) {
        if (f->FieldKind() != fkData)
            continue;
        if (i >= values.size())
            break;
        if (values[i].isValid())
            f->setValue(values[i]);
        ++i;
    }
    Post();
}

void TDataSet::Edit()
{
    checkActive();
    if (isEditState(m_state))
        return;
    // Only the current row is needed: the rows not read yet stay on the server (a long
    // list read on demand is not read whole to change one row).
    readRowAt(m_cur);
    // Editing an empty list starts a new record, so the caller may find itself in dsInsert after
    // Edit.
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        databaseError(QStringLiteral("Impossible de modifier un ensemble de données en lecture seule"));
    fire(BeforeEdit);
    checkOperation([this] { InternalEdit(); }, OnEditError);
    // Row and values are taken after InternalEdit and not before, so that the buffer starts from
    // whatever it left in the store.
    const int r = m_view[m_cur];
    if (m_hasCalc)
        ensureCalc(r);
    m_edit = m_rows[size_t(r)].v;
    m_editRow = r;
    m_modified = false;
    setState(dsEdit);
    DataEvent(deRecordChange);
    fire(AfterEdit);
}

// Takes up again an edit whose values were kept by the caller, without BeforeEdit, InternalEdit or
// OnNewRecord. InsertPos is a position in the view and is brought within it. Nothing happens if
// the dataset is closed or already in edit.
void TDataSet::resumeEditing(const QVector<QVariant> &Values, bool Inserting, int InsertPos)
{
    if (!Active() || isEditState(m_state))
        return;
    if (Inserting) {
        m_insertPos = qBound(0, InsertPos, int(m_view.size()));
        m_editRow = -1;
        if (!m_view.isEmpty())
            m_cur = qMin(m_insertPos, int(m_view.size()) - 1);
        m_bof = m_eof = false;
    } else {
        m_editRow = rowIndexOfCurrent();
        if (m_editRow < 0)
            return;
    }
    m_edit = Values;
    m_edit.resize(m_slotCount);
    // Counted as changed, so that CheckBrowseMode posts these values instead of cancelling them.
    m_modified = true;
    if (m_hasCalc)
        calculateFields(m_edit);
    setState(Inserting ? dsInsert : dsEdit);
    DataEvent(deDataSetChange);
}

void TDataSet::checkRequiredFields()
{
    for (TField *f : std::as_const(m_fields)) {
        // A read-only field is not required here: the user could not fill it in. The first missing
        // value stops the post, with the focus put on its field.
        if (f->FieldKind() != fkData || !f->Required() || f->ReadOnly())
            continue;
        if (m_edit.value(f->m_slot).isNull()) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->DisplayName()));
        }
    }
}

void TDataSet::InternalPost(bool inserting)
{
    int row;
    if (inserting) {
        row = storeNewRow(m_edit);
    } else {
        row = m_editRow;
        m_rows[size_t(row)].v = m_edit;
    }
    // The row is marked to be calculated again, and the values are in place before placeRowInView,
    // which filters and orders by them.
    m_rows[size_t(row)].calcGen = -1;
    ++m_rowsGen;
    placeRowInView(row);
}

void TDataSet::Post()
{
    checkActive();
    // Lets the controls hand over what was typed but not yet given to the field. It also throws
    // outside an edit state, so Post is not a silent no-op there.
    UpdateRecord();
    if (!isEditState(m_state))
        return;
    DataEvent(deCheckBrowseMode);
    fire(BeforePost);
    checkOperation(
        [this] {
            // BeforePost or the error handler may have cancelled the edit; the attempt then ends
            // quietly, as there is nothing left to post.
            if (!isEditState(m_state))
                throw EAbort();
            checkRequiredFields();
            InternalPost(m_state == dsInsert);
        },
        OnPostError);
    // Reached only after success. On failure the dataset stays in edit with m_edit as typed, so
    // the user can correct it and post again.
    m_edit.clear();
    m_editRow = -1;
    m_insertPos = -1;
    m_modified = false;
    m_bof = m_eof = false;
    if (m_view.isEmpty())
        m_bof = m_eof = true;
    bumpCalc();
    setState(dsBrowse);
    DataEvent(deDataSetChange);
    fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (!isEditState(m_state))
        return;
    DataEvent(deCheckBrowseMode);
    fire(BeforeCancel);
    // InternalCancel answers InternalEdit, which an insert did not call.
    if (m_state == dsEdit)
        InternalCancel();
    m_edit.clear();
    m_editRow = -1;
    m_insertPos = -1;
    m_modified = false;
    setState(dsBrowse);
    if (m_cur >= m_view.size())
        m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = m_view.isEmpty();
    bumpCalc();
    DataEvent(deDataSetChange);
    fire(AfterCancel);
}

void TDataSet::InternalDelete()
{
    const int r = rowIndexOfCurrent();
    // The row is marked and not erased, so the store indexes held by the view and by bookmarks
    // keep naming the same rows.
    m_rows[size_t(r)].dead = true;
    ++m_rowsGen;
    removeRowFromView(r);
}

void TDataSet::Delete()
{
    checkActive();
    readAllRows();
    // A record being inserted is not stored, so deleting it means giving it up; the delete events
    // are not fired.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view.isEmpty())
        databaseError(
            QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données vide"));
    DataEvent(deCheckBrowseMode);
    fire(BeforeDelete);
    fire(BeforeScroll);
    checkOperation([this] { InternalDelete(); }, OnDeleteError);
    // The record in edit was the one deleted, so its buffer is dropped and not posted.
    if (isEditState(m_state)) {
        m_edit.clear();
        m_editRow = -1;
        m_modified = false;
        setState(dsBrowse);
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.isEmpty() || (m_fetchComplete && m_cur >= m_view.size() - 1 && m_view.isEmpty());
    if (m_view.isEmpty())
        m_bof = m_eof = true;
    else
        m_bof = m_eof = false;
    bumpCalc();
    DataEvent(deDataSetChange);
    fire(AfterDelete);
    fire(AfterScroll);
}

// Settles a pending edit before the cursor, the order or the filter changes: changed, it is
// posted, otherwise cancelled. If the post fails it throws, and the caller's move does not happen.
void TDataSet::CheckBrowseMode()
{
    checkActive();
    DataEvent(deCheckBrowseMode);
    if (isEditState(m_state)) {
        // The controls hand over their text first, as that may be what sets m_modified; tested
        // before, a last entry would be lost in the cancel.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    checkEditing();
    DataEvent(deUpdateRecord);
}

void TDataSet::ClearFields()
{
    checkEditing();
    // Goes straight to the buffer, without OnValidate or OnChange; read-only fields keep their
    // values.
    for (TField *f : std::as_const(m_fields))
        if (f->FieldKind() == fkData && !f->ReadOnly())
            m_edit[f->m_slot] = QVariant();
    m_modified = true;
    if (m_hasCalc)
        calculateFields(m_edit);
    DataEvent(deRecordChange);
}

// ---------------------------------------------------------------------------------------
// Searching

QVector<int> TDataSet::slotsOf(const QString &fieldNames, QList<TField *> *fields) const
{
    QVector<int> s;
    for (const QString &n : SplitFieldNames(fieldNames)) {
        TField *f = FieldByName(n);
        s << f->m_slot;
        if (fields)
            *fields << f;
    }
    return s;
}

// Compares one stored row with the keys of a search; slotList and values must have the same
// length, which locateKeys ensures. A null key matches a null value only. With loPartialKey a text
// key matches a beginning: "AB" finds "ABC".
bool TDataSet::matchLocate(int rowIndex, const QVector<int> &slotList, const QVariantList &values,
                           TLocateOptions options) const
{
    const QVector<QVariant> &v = m_rows[size_t(rowIndex)].v;
    const bool ci = options & loCaseInsensitive;
    for (int i = 0; i < slotList.size(); ++i) {
        const QVariant &a = v[slotList[i]];
        const QVariant &k = values[i];
        if (k.isNull()) {
            if (!a.isNull())
                return false;
            continue;
        }
        if (a.isNull())
            return false;
        if ((options & loPartialKey) && k.typeId() == QMetaType::QString) {
            if (!a.toString().startsWith(k.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive))
                return false;
            continue;
        }
        if (FilterExpression::compare(a, k, ci) != 0)
            return false;
    }
    return true;
}

// Prepares a search: slots, fields and key values in the fields' own types. It throws for an
// unknown field or a wrong number of values, and returns false when a value cannot be of the
// field's type.
bool TDataSet::locateKeys(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                          QVector<int> &slotList, QList<TField *> &fields, QVariantList &values) const
{
    slotList = slotsOf(keyFields, &fields);
    values.clear();
    // A single field accepts a bare value or a list of one. Several need a list: "A;B" with the
    // bare value 5 gives an empty list, whose 0 values against 2 fields are refused.
    if (slotList.size() == 1)
        values << (keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                       ? keyValues.toList().first()
                       : keyValues);
    else
        values = keyValues.toList();
    if (values.size() != slotList.size())
        databaseError(QStringLiteral("Nombre de valeurs de recherche incorrect"));
    // Key values take the field's type, so that 5 finds 5.0 and '5' finds 5.
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].isNull())
            continue;
        if ((options & loPartialKey) && fields[i]->IsText())
            values[i] = values[i].toString();
        else {
            try {
                QVariant c = fields[i]->convert(values[i]);
                if (!c.isNull())
                    values[i] = c;
            } catch (const EDatabaseError &) {
                return false; // a value the field cannot hold matches nothing
            }
        }
    }
    return true;
}

// Searches without moving the cursor or posting an edit, and returns a position in the view or -1.
// Locate moves there; Lookup only reads.
int TDataSet::locateRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    QList<TField *> fields;
    QVector<int> slotList;
    QVariantList values;
    // A list shown from its end: the rows read first (the document just looked at is most
    // often among them), the rows of the gap only when none of them matches.
    if (m_gapAt >= 0 && locateKeys(keyFields, keyValues, options, slotList, fields, values) &&
        std::all_of(fields.cbegin(), fields.cend(), [](const TField *f) { return f->FieldKind() == fkData; }))
        for (int pos = 0; pos < m_view.size(); ++pos)
            if (matchLocate(m_view[pos], slotList, values, options))
                return pos;
    readAllRows();
    if (!locateKeys(keyFields, keyValues, options, slotList, fields, values))
        return -1;
    if (m_hasCalc)
        for (TField *f : std::as_const(fields))
            if (f->FieldKind() != fkData) {
                // Calculated values must exist before they can be compared, so the whole list is
                // fetched and calculated first: such a search is the slow one.
                FetchAll();
                for (int r : std::as_const(m_view))
                    ensureCalc(r);
                break;
            }

    // Binary search on the active index when it starts with the searched fields.
    QVector<int> islots;
    QVector<bool> desc, ci;
    activeIndex(islots, desc, ci);
    // The index can be used only if the list is complete, its first fields are the ones searched,
    // in the same order and ascending, no key is null, and texts treat case as the search does.
    // Otherwise the binary search would compare in an order the view does not have.
    bool useIndex = islots.size() >= slotList.size() && m_fetchComplete;
    for (int i = 0; useIndex && i < slotList.size(); ++i) {
        if (islots[i] != slotList[i] || desc[i] || values[i].isNull())
            useIndex = false;
        else if (fields[i]->IsText() && ci[i] != bool(options & loCaseInsensitive))
            useIndex = false;
        else if (!fields[i]->IsText() && (options & loCaseInsensitive) && ci[i])
            useIndex = false;
    }
    if (useIndex) {
        const bool partial = options & loPartialKey;
        int lo = 0, hi = int(m_view.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const QVector<QVariant> &v = m_rows[size_t(m_view[mid])].v;
            int c = 0;
            for (int i = 0; i < slotList.size() && c == 0; ++i) {
                const QVariant &a = v[slotList[i]];
                if (partial && values[i].typeId() == QMetaType::QString && !a.isNull()) {
                    // The value is cut to the length of the key: "ABC" against "AB" compares as
                    // equal, so that rows with this beginning lie together in the search.
                    const QString s = a.toString().left(values[i].toString().size());
                    c = FilterExpression::compare(s, values[i], ci[i]);
                } else {
                    c = FilterExpression::compare(a, values[i], ci[i]);
                }
            }
            // An equal row lowers hi, so the first of several is found: among 2, 4, 4, 7 a search
            // for 4 ends at position 1. matchLocate then decides, since lo may be a greater key
            // when none is equal.
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < m_view.size() && matchLocate(m_view[lo], slotList, values, options))
            return lo;
        return -1;
    }
    for (int pos = 0;; ++pos) {
        if (pos >= m_view.size()) {
            if (m_fetchComplete)
                return -1;
            if (FetchMore(1000) == 0 && m_fetchComplete && pos >= m_view.size())
                return -1;
            if (pos >= m_view.size())
                continue;
        }
        if (matchLocate(m_view[pos], slotList, values, options))
            return pos;
    }
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeScroll);
    int pos = -1;
    // While rows are still to be fetched, the server may be asked first. Its answer stands, found
    // or not; only srUnsupported sends the search through the rows.
    const TSeekResult onServer =
        m_fetchComplete ? srUnsupported : LocateOnServer(keyFields, keyValues, options, pos);
    if (onServer == srUnsupported)
        pos = locateRow(keyFields, keyValues, options);
    // Not found leaves the cursor where it was, and AfterScroll is not fired.
    if (pos < 0)
        return false;
    m_cur = pos;
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    checkActive();
    // The cursor stays and a pending edit is neither posted nor seen: the values come from the
    // store. Not found gives a null value; several result fields give a list.
    const int pos = locateRow(keyFields, keyValues, 0);
    if (pos < 0)
        return QVariant();
    const int r = m_view[pos];
    if (m_hasCalc)
        ensureCalc(r);
    const QStringList names = SplitFieldNames(resultFields);
    if (names.size() == 1)
        return m_rows[size_t(r)].v.value(FieldByName(names.first())->m_slot);
    QVariantList out;
    for (const QString &n : names)
        out << m_rows[size_t(r)].v.value(FieldByName(n)->m_slot);
    return out;
}

bool TDataSet::FindKey(const QVariantList &keyValues)
{
    checkActive();
    const QStringList names = IndexFieldList();
    if (names.isEmpty())
        databaseError(QStringLiteral("Aucun index actif"));
    // Fewer values than index fields search on the first ones: two values with an index on "A;B;C"
    // search "A;B".
    const int n = qMin(int(names.size()), int(keyValues.size()));
    return Locate(names.mid(0, n).join(QLatin1Char(';')),
                  n == 1 ? keyValues.first() : QVariant(keyValues.mid(0, n)));
}

void TDataSet::FindNearest(const QVariantList &keyValues)
{
    checkActive();
    CheckBrowseMode();
    QVector<int> slotList;
    QVector<bool> desc, ci;
    activeIndex(slotList, desc, ci);
    if (slotList.isEmpty())
        databaseError(QStringLiteral("Aucun index actif"));
    FetchAll();
    const int n = qMin(int(slotList.size()), int(keyValues.size()));
    QVariantList keys;
    for (int i = 0; i < n; ++i) {
        QVariant k = keyValues[i];
        TField *f = m_fields[slotList[i]];
        if (!k.isNull() && !(f->IsText())) {
            try {
                // A value the field cannot hold is kept as it was given and compared as such,
                // since a nearest place is wanted rather than an error.
                k = f->convert(k);
            } catch (const EDatabaseError &) {
            }
        }
        keys << k;
    }
    // First record whose key is at least the given one (texts compared on the key's length).
    int lo = 0, hi = int(m_view.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QVector<QVariant> &v = m_rows[size_t(m_view[mid])].v;
        int c = 0;
        for (int i = 0; i < n && c == 0; ++i) {
            const QVariant &a = v[slotList[i]];
            c = FilterExpression::compare(a, keys[i], ci[i]);
            if (desc[i])
                c = -c;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (m_view.isEmpty())
        return;
    fire(BeforeScroll);
    // When the key is beyond the last one, the last record is taken: among 10, 20, 30, a search
    // for 25 and one for 40 both give 30.
    m_cur = qMin(lo, int(m_view.size()) - 1);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
}

// ---------------------------------------------------------------------------------------
// Filter

void TDataSet::compileFilter()
{
    // Field names become slots here, so the expression must be made again whenever the fields are
    // bound anew. An empty text leaves no expression, and rowPassesFilter then asks OnFilterRecord
    // alone.
    m_filterExpr.reset();
    if (m_filterText.trimmed().isEmpty() || m_fields.isEmpty())
        return;
    m_filterExpr = std::make_unique<FilterExpression>(
        m_filterText,
        [this](const QString &name) {
            TField *f = FindField(name);
            return f ? f->m_slot : -1;
        },
        m_filterOptions & foCaseInsensitive, !(m_filterOptions & foNoPartialCompare));
}

void TDataSet::setFilter(const QString &filter)
{
    if (filter == m_filterText)
        return;
    // A pending edit is settled while the former filter is still in force, so the record is placed
    // by the rules under which it was typed.
    if (Active())
        CheckBrowseMode();
    const QString old = m_filterText;
    m_filterText = filter;
    if (Active()) {
        // The former expression serves twice: to be put back with its text if the new one does not
        // compile, and to see whether the new one only narrows it. On a closed dataset the text is
        // just kept and doOpen compiles it.
        std::unique_ptr<FilterExpression> previous = std::move(m_filterExpr);
        try {
            compileFilter();
        } catch (...) {
            m_filterText = old;
            m_filterExpr = std::move(previous);
            throw;
        }
        if (m_filtered) {
            // A filter that only narrows the last one (the next keystroke of a search) re-tests
            // the rows shown, in their order, as long as no row changed since they were chosen.
            const bool narrowing = previous && m_filterExpr && m_viewRowsGen == m_rowsGen &&
                                   m_viewCalcGen == m_calcGen && m_unreadRows == 0 &&
                                   m_filterExpr->keepsOnlyRowsOf(*previous);
            if (narrowing) {
                // The rows shown are already in index order, so keeping a part of them needs no
                // sort and does not look at the rows hidden before.
                QVector<int> kept;
                kept.reserve(m_view.size());
                for (int r : std::as_const(m_view))
                    if (rowPassesFilter(r))
                        kept.push_back(r);
                m_view = std::move(kept);
                m_cur = m_view.isEmpty() ? -1 : 0;
            } else {
                rebuildView(-1, true);
            }
            First();
        }
    }
}

void TDataSet::setFiltered(bool f)
{
    if (f == m_filtered)
        return;
    if (Active())
        CheckBrowseMode();
    // Changed after CheckBrowseMode, so that the pending record is posted under the former
    // setting; the view is rebuilt just below.
    m_filtered = f;
    if (Active()) {
        const int keep = rowIndexOfCurrent();
        rebuildView(keep, true);
        First();
    }
}

void TDataSet::setFilterOptions(TFilterOptions o)
{
    if (o == m_filterOptions)
        return;
    m_filterOptions = o;
    if (Active()) {
        CheckBrowseMode();
        compileFilter();
        if (m_filtered) {
            rebuildView(-1, true);
            First();
        }
    }
}

int TDataSet::findRecord(bool forward, int from)
{
    readAllRows();
    // Records meeting the filter text and OnFilterRecord, whether or not Filtered is on.
    const bool was = m_filtered;
    // rowPassesFilter looks at the filter only while m_filtered is set, so it is raised for the
    // search and put back afterwards, on an exception too.
    m_filtered = true;
    int found = -1;
    try {
        for (int p = from; forward ? true : p >= 0; p += forward ? 1 : -1) {
            if (forward && p >= m_view.size()) {
                if (m_fetchComplete || FetchMore(1000) == 0)
                    if (p >= m_view.size())
                        break;
            }
            if (p < 0 || p >= m_view.size())
                break;
            if (rowPassesFilter(m_view[p])) {
                found = p;
                break;
            }
        }
    } catch (...) {
        m_filtered = was;
        throw;
    }
    m_filtered = was;
    return found;
}

bool TDataSet::FindFirst()
{
    checkActive();
    CheckBrowseMode();
    const int p = findRecord(true, 0);
    if (p < 0)
        return false;
    fire(BeforeScroll);
    m_cur = p;
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
    return true;
}

bool TDataSet::FindNext()
{
    checkActive();
    CheckBrowseMode();
    const int p = findRecord(true, m_cur + 1);
    if (p < 0)
        return false;
    fire(BeforeScroll);
    m_cur = p;
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    fire(AfterScroll);
    return true;
}

bool TDataSet::keysEqual(const QVector<QVariant> &a, const QVector<QVariant> &b,
                         const QVector<int> &slotList) const
{
    // Looked at in place: a post looks at the keys of every row of the list.
    static const QVariant none;
    // Returns references, so that no QVariant is copied; a slot outside the row gives the shared
    // null value, which is static so that the reference stays good.
    const auto at = [](const QVector<QVariant> &v, int s) -> const QVariant & {
        return s >= 0 && s < v.size() ? v.at(s) : none;
    };
    for (int s : slotList)
        if (FilterExpression::compare(at(a, s), at(b, s), false) != 0)
            return false;
    return true;
}

// Looks through the store and not the view, so a row hidden by the filter is found too, and the
// result is a store index, not a position. exceptRow leaves out the row being compared with the
// others; -1 leaves out none.
int TDataSet::findRowWithValues(const QVector<int> &slotList, const QVector<QVariant> &values,
                                int exceptRow) const
{
    // While a gap is open only the rows read are looked at: a record posted is checked by the
    // server against the rows not read, and a refresh reads the gap only when it must.
    if (m_gapAt < 0)
        const_cast<TDataSet *>(this)->readAllRows();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (i == exceptRow)
            continue;
        const Row &r = m_rows[size_t(i)];
        if (r.dead || r.status == usDeleted)
            continue;
        if (keysEqual(r.v, values, slotList))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls()
{
    // Calls nest: only the first one starts a new period and forgets what was pending, and
    // EnableControls must be called as many times.
    if (m_disableCount++ == 0)
        m_pendingEnable = false;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    // However many changes were held back, the sources get a single deDataSetChange, at the last
    // call. A call too many is ignored above, so the count does not go below 0.
    if (--m_disableCount == 0 && m_pendingEnable) {
        m_pendingEnable = false;
        DataEvent(deDataSetChange);
    }
    if (m_disableCount == 0 && m_state == dsBrowse)
        Settled();
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    // While controls are disabled, state and focus events pass, and so do deCheckBrowseMode and
    // deUpdateRecord, without which text typed in a control would be missing from a post. The
    // others are dropped and remembered as one pending change.
    if (m_disableCount > 0 && event != deUpdateState && event != deFocusControl) {
        if (event != deCheckBrowseMode && event != deUpdateRecord)
            m_pendingEnable = true;
        if (event != deCheckBrowseMode && event != deUpdateRecord)
            return;
    }
    // A handler may attach or detach sources: the loop runs on a copy and looks each source up
    // again in the live list, so one removed meanwhile is not called.
    const QList<TDataSource *> sources = m_dataSources;
    for (TDataSource *s : sources)
        if (m_dataSources.contains(s))
            s->dataEvent(event, info);
}
