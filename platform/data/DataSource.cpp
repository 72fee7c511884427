/*
 * Passes a dataset's events on to the links that follow it and keeps each link's picture of the
 * dataset's state. Events enter at TDataSource::dataEvent, which serves the links first and then
 * the matching callback. A link caches whether it is active and editing, so those hooks run on a
 * change only, and syncWindow keeps its window of rows around the cursor. Source and link point at
 * each other, so both sides are joined and parted through TDataLink::setDataSource.
 */
#include "platform/data/DataSource.h"

#include <QScopeGuard>

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    // The dataset goes first, so links still attached see an inactive source. The copy is needed
    // because each setDataSource(nullptr) takes its link out of m_links.
    setDataSet(nullptr);
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        l->setDataSource(nullptr);
}

void TDataSource::setDataSet(TDataSet *ds)
{
    if (m_dataSet == ds)
        return;
    if (m_dataSet)
        m_dataSet->m_dataSources.removeAll(this);
    m_dataSet = ds;
    if (ds)
        ds->m_dataSources << this;
    // Taken here so that a later deUpdateState finds no difference and OnStateChange stays silent
    // about the switch itself.
    m_lastState = State();
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        l->updateState();
    notifyLinks(deLayoutChange, 0);
}

TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled)
        return dsInactive;
    return m_dataSet->State();
}

void TDataSource::setEnabled(bool e)
{
    if (m_enabled == e)
        return;
    m_enabled = e;
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        l->updateState();
}

void TDataSource::Edit()
{
    if (m_autoEdit && m_dataSet && State() == dsBrowse)
        m_dataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet *ds) const
{
    return m_dataSet == ds;
}

void TDataSource::addLink(TDataLink *l)
{
    if (!m_links.contains(l))
        m_links << l;
}

void TDataSource::removeLink(TDataLink *l)
{
    m_links.removeAll(l);
}

void TDataSource::notifyLinks(TDataEvent event, qintptr info)
{
    // The loop runs on a copy because a reaction may add or remove links; the contains test skips
    // a link that an earlier reaction removed, and perhaps destroyed.
    const QList<TDataLink *> links = m_links;
    for (TDataLink *l : links)
        if (m_links.contains(l))
            l->DataEvent(event, info);
}

void TDataSource::dataEvent(TDataEvent event, qintptr info)
{
    if (event == deUpdateState) {
        const TDataSetState s = State();
        const QList<TDataLink *> links = m_links;
        for (TDataLink *l : links)
            if (m_links.contains(l))
                l->updateState();
        if (s != m_lastState) {
            m_lastState = s;
            if (OnStateChange)
                OnStateChange(this);
        }
        return;
    }
    if (State() == dsInactive && event != deLayoutChange && event != deFieldListChange)
        return;
    notifyLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TField *>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void TDataLink::setDataSource(TDataSource *ds)
{
    if (m_dataSource == ds)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = ds;
    if (ds)
        ds->addLink(this);
    updateState();
}

TDataSet *TDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataLink::setReadOnly(bool r)
{
    if (m_readOnly == r)
        return;
    m_readOnly = r;
    updateState();
}

// Turns the source's state into transitions: a hook runs only when its cached flag flips. The
// window is placed before ActiveChanged, so the hook can use it, and a read-only link never counts
// as editing, even in dsEdit.
void TDataLink::updateState()
{
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        m_first = 0;
        if (active)
            syncWindow();
        ActiveChanged();
    }
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool editing = !m_readOnly && (s == dsEdit || s == dsInsert);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::setBufferCount(int n)
{
    m_bufferCount = qMax(1, n);
    syncWindow();
}

void TDataLink::syncWindow()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        m_first = 0;
        return;
    }
    // A filtered list read in part may hold fewer matches than the window has room for while
    // rows further on match: they are read now, or the grid would show a list that ends early.
    if (ds->Filtered() && !m_filling && m_bufferCount > 1 && ds->State() == dsBrowse) {
        // Keeps a nested call, raised by an event during FetchMore, from starting a second fill;
        // the guard clears it after an exception too.
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        // With m_first and the cursor at 0 and a window of 20, 20 rows are wanted; if 5 have
        // matched so far, the next call asks for 100, the larger of 100 and 15.
        const int wanted = qMax(m_first, ds->currentRow()) + m_bufferCount;
        while (ds->RecordCount() < wanted && !ds->IsFetchComplete() && ds->Active())
            ds->FetchMore(qMax(100, wanted - ds->RecordCount()));
    }
    const int cur = qMax(0, ds->currentRow());
    const int count = ds->RecordCount();
    if (cur < m_first)
        m_first = cur;
    // Scroll just far enough: with 10 rows from 0 and the cursor on 12, the window starts at 3.
    if (cur >= m_first + m_bufferCount)
        m_first = cur - m_bufferCount + 1;
    // No gap is left at the end of the list: 12 records in a window of 10 start at 2 at the
    // latest.
    if (m_first + m_bufferCount > count)
        m_first = qMax(0, count - m_bufferCount);
    if (m_first > cur)
        m_first = cur;
}

int TDataLink::ActiveRecord() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return 0;
    return qMax(0, ds->currentRow() - m_first);
}

void TDataLink::setActiveRecord(int r)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const int row = m_first + r;
    ds->setDisplayRow(row == ds->currentRow() ? -1 : row);
}

int TDataLink::RecordCount() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return 0;
    return qBound(0, ds->RecordCount() - m_first, m_bufferCount);
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    // While this is set, DataEvent drops field and record changes, so writing the control's text
    // does not reload the control halfway. It is cleared on an exception too, or the link would go
    // on ignoring them.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

int TDataLink::MoveBy(int distance)
{
    TDataSet *ds = DataSet();
    return ds ? ds->MoveBy(distance) : 0;
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating)
            RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case deDataSetChange:
        syncWindow();
        DataSetChanged();
        break;
    case deDataSetScroll: {
        // The hook gets the window's shift, not the cursor's: with 10 rows from 0, moving from row
        // 9 to 10 gives 1, from 3 to 4 gives 0.
        const int before = m_first;
        syncWindow();
        DataSetScrolled(int(m_first - before));
        break;
    }
    case deLayoutChange:
    case deFieldListChange:
        syncWindow();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField *>(info));
        break;
    case deRowsFetched:
        RowsFetched(int(info));
        break;
    default:
        break;
    }
}
