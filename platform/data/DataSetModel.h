#pragma once

#include "platform/data/DataSource.h"

#include <QAbstractTableModel>

#include <memory>

// A table model over a dataset for Qt's item views: one column per visible field (header:
// DisplayLabel), one row per record of the dataset's view. Rows are read on demand: the
// model reports the rows fetched so far and asks the dataset for more (canFetchMore /
// fetchMore) as the view scrolls, so a million-row query shows its first screen at once.
// Selecting a row moves the dataset (setCurrentRow); moves of the dataset are reported by
// currentRowChanged.
class TDataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetTableModel(QObject *parent = nullptr);
    ~TDataSetTableModel() override;

    void setDataSource(TDataSource *ds);
    TDataSource *dataSource() const;
    TDataSet *dataSet() const;
    TField *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    int currentRow() const; // 0-based, -1 when none
    void setCurrentRow(int row);
    int fetchSize = 200;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void rebuild();
    void onEvent(TDataEvent e, qintptr info);
    std::unique_ptr<Link> m_link;
    QList<TField *> m_columns;
    int m_rows = 0;
    int m_current = -1;
    bool m_resetting = false; // a structural change is being announced
};
