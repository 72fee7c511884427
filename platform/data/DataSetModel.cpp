/*
 * Presents a dataset as a Qt table whose columns are its visible fields. Dataset events arrive
 * through the private link, and the model turns them into row insertions, repaints or a full
 * reset. m_rows is the row count already announced to the views, so it may lag behind RecordCount
 * until the matching begin/end pair has run. m_resetting marks those announcements and stops views
 * from fetching again inside them. Cell contents are not copied: data() asks the dataset each
 * time.
 */
#include "platform/data/DataSetModel.h"

class TDataSetTableModel::Link : public TDataLink
{
public:
    explicit Link(TDataSetTableModel *m) : model(m) {}
    TDataSetTableModel *model;

protected:
    void DataEvent(TDataEvent event, qintptr info) override
    {
        // The base link handles the event first, so the model reads the link's state after that.
        TDataLink::DataEvent(event, info);
        model->onEvent(event, info);
    }
    void ActiveChanged() override { model->rebuild(); }
};

TDataSetTableModel::TDataSetTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this))
{
}

TDataSetTableModel::~TDataSetTableModel()
{
    // Detached while the model's members still exist, because a link callback may call rebuild().
    m_link->setDataSource(nullptr);
}

void TDataSetTableModel::setDataSource(TDataSource *ds)
{
    m_link->setDataSource(ds);
    // Rebuilt here too, so the old source's columns go even if the link reports no change of
    // active state.
    rebuild();
}

TDataSource *TDataSetTableModel::dataSource() const
{
    return m_link->DataSource();
}

TDataSet *TDataSetTableModel::dataSet() const
{
    return m_link->DataSet();
}

TField *TDataSetTableModel::fieldAt(int column) const
{
    // value() gives nullptr for a column out of range instead of asserting.
    return m_columns.value(column);
}

int TDataSetTableModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDataSetTableModel::rebuild()
{
    // Views may ask for more rows while the reset is being announced: they get them later.
    m_resetting = true;
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    TDataSet *ds = dataSet();
    // With a closed or absent dataset the reset still happens and leaves the table empty, dropping
    // the field pointers.
    if (ds && ds->Active() && m_link->Active()) {
        for (TField *f : ds->Fields())
            if (f->Visible())
                m_columns << f;
        m_rows = ds->RecordCount();
    }
    endResetModel();
    m_resetting = false;
    // Compared and emitted only after the reset ends, so that listeners can already use indexes
    // into the new rows.
    const int cur = currentRow();
    if (cur != m_current) {
        m_current = cur;
        emit currentRowChanged(cur);
    }
}

int TDataSetTableModel::currentRow() const
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0)
        return -1;
    return ds->currentRow();
}

void TDataSetTableModel::setCurrentRow(int row)
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || row < 0)
        return;
    // Fetches packets until the row exists or a fetch adds nothing: with 100 rows read, row 120
    // needs at least 21 more.
    if (row >= ds->RecordCount() && !ds->IsFetchComplete())
        while (row >= ds->RecordCount() && ds->FetchMore(fetchSize) > 0) {
        }
    // Rows are 0-based here and RecNo is 1-based, so row 4 becomes record 5. Skipping the row
    // already current avoids a needless move when a view echoes currentRowChanged.
    if (row < ds->RecordCount() && row != ds->currentRow())
        ds->setRecNo(row + 1);
}

void TDataSetTableModel::onEvent(TDataEvent e, qintptr info)
{
    TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || !m_link->Active())
        return;
    switch (e) {
    case deRowsFetched: {
        if (m_resetting)
            break;
        const int n = ds->RecordCount();
        // Going from 50 to 80 rows announces rows 50 to 79. If fetchMore() is running, this raises
        // m_rows first and its own check then finds nothing left to announce.
        if (n > m_rows) {
            m_resetting = true;
            beginInsertRows(QModelIndex(), m_rows, n - 1);
            m_rows = n;
            endInsertRows();
            m_resetting = false;
        }
        break;
    }
    case deFieldChange:
    case deRecordChange: {
        const int r = ds->currentRow();
        // A current row not yet announced to the views is skipped, since index() would give no
        // valid cell for it.
        if (r >= 0 && r < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
        break;
    }
    case deDataSetScroll: {
        const int r = ds->currentRow();
        if (r != m_current) {
            m_current = r;
            emit currentRowChanged(r);
        }
        break;
    }
    case deDataSetChange:
    case deLayoutChange:
    case deFieldListChange: {
        const int n = ds->RecordCount();
        // Layout and field list changes always rebuild; a plain data change first has to prove
        // that the columns are the same.
        bool sameColumns = e == deDataSetChange;
        if (sameColumns) {
            int visible = 0;
            for (TField *f : ds->Fields())
                if (f->Visible()) {
                    // Visible fields must match by pointer and in order. The count test after the
                    // loop catches a column hidden at the end: 2 visible against 3 kept.
                    if (visible >= m_columns.size() || m_columns[visible] != f)
                        sameColumns = false;
                    ++visible;
                }
            sameColumns = sameColumns && visible == m_columns.size();
        }
        // Same shape: repainting everything without a reset lets views keep their selection and
        // scroll position.
        if (sameColumns && n == m_rows) {
            if (n > 0 && !m_columns.isEmpty())
                emit dataChanged(index(0, 0), index(n - 1, int(m_columns.size()) - 1));
            const int r = ds->currentRow();
            if (r != m_current) {
                m_current = r;
                emit currentRowChanged(r);
            }
        } else {
            rebuild();
        }
        break;
    }
    default:
        break;
    }
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    TDataSet *ds = dataSet();
    // The dataset may have closed or lost rows before its event reached the model, so m_rows alone
    // is not enough.
    if (!ds || !ds->Active() || index.row() >= ds->RecordCount())
        return QVariant();
    TField *f = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // Building the text can run program handlers that throw; the cell is left blank rather
        // than letting the exception pass through Qt's painting.
        try {
            return ds->displayTextAt(index.row(), f);
        } catch (const std::exception &) {
            return QVariant();
        }
    case Qt::EditRole:
        return ds->valueAt(index.row(), f);
    case Qt::TextAlignmentRole:
        switch (f->Alignment()) {
        case taRightJustify:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section]->DisplayLabel();
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < m_rows)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TDataSetTableModel::canFetchMore(const QModelIndex &parent) const
{
    TDataSet *ds = dataSet();
    // False during an announcement, which keeps a view from starting a nested fetch.
    return !parent.isValid() && !m_resetting && ds && ds->Active() && !ds->IsFetchComplete();
}

void TDataSetTableModel::fetchMore(const QModelIndex &parent)
{
    TDataSet *ds = dataSet();
    if (parent.isValid() || m_resetting || !ds || !ds->Active())
        return;
    ds->FetchMore(fetchSize);
    // The dataset reports the new rows through deRowsFetched; a dataset that re-sorted
    // them reports a change instead, which rebuilds.
    if (ds->RecordCount() > m_rows) {
        // Reached only when no event has announced the new rows yet.
        m_resetting = true;
        beginInsertRows(QModelIndex(), m_rows, ds->RecordCount() - 1);
        m_rows = ds->RecordCount();
        endInsertRows();
        m_resetting = false;
    }
}
