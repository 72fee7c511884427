#pragma once

#include "platform/data/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TDataLink;

using TDataChangeEvent = std::function<void(TDataSource *Sender, TField *Field)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;

// The link between one dataset and the controls (data links) that follow it.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *ds);
    TDataSetState State() const;
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool e);
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool a) { m_autoEdit = a; }
    // Puts the dataset into edit mode when AutoEdit is on and it is browsing.
    void Edit();
    bool IsLinkedTo(TDataSet *ds) const;

    TDataChangeEvent OnDataChange; // field nullptr: record change / scroll
    std::function<void(TDataSource *Sender)> OnStateChange;
    std::function<void(TDataSource *Sender)> OnUpdateData;

    const QList<TDataLink *> &links() const { return m_links; }

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, qintptr info);
    void addLink(TDataLink *l);
    void removeLink(TDataLink *l);
    void notifyLinks(TDataEvent event, qintptr info);

    QPointer<TDataSet> m_dataSet;
    QList<TDataLink *> m_links;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_lastState = dsInactive;
};

// What a control (or navigator, or grid) holds to follow a data source. Subclass and
// override the virtual reactions; they mirror the platform's data link:
//   ActiveChanged        the dataset opened or closed (or the source changed)
//   DataSetChanged       the records changed (open, refresh, post, insert, cancel...)
//   DataSetScrolled      the current record moved (Distance rows)
//   RecordChanged(F)     a field of the current record changed (F), or the whole record
//   EditingChanged       the dataset entered or left edit/insert mode
//   LayoutChanged        the field list or a field's display properties changed
//   UpdateData           asked to write pending control text into the field (before Post)
//   CheckBrowseMode      the dataset is about to leave edit mode or move
//   FocusControl(F)      the field asks its control to take the focus
// DataEvent receives every event first; the default implementation dispatches to the above.
class TDataLink
{
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *ds);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r);
    bool VisualControl = false;

    // A window of BufferCount records around the current one (grids): ActiveRecord is the
    // current record's index in the window; setting it makes that record readable through
    // the fields without moving the cursor.
    int BufferCount() const { return m_bufferCount; }
    void setBufferCount(int n);
    int ActiveRecord() const;
    void setActiveRecord(int r);
    int RecordCount() const; // records in the window
    int FirstRecord() const { return m_first; }

    bool Edit();         // dataset into edit mode when the source allows; returns Editing
    void UpdateRecord(); // fires UpdateData on this link
    int MoveBy(int distance);

protected:
    virtual void DataEvent(TDataEvent event, qintptr info);
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField *field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField *field) {}
    virtual void UpdateData() {}
    virtual void RowsFetched(int firstRecNo) { DataSetChanged(); }

private:
    friend class TDataSource;
    friend class TDataSet;
    void updateState();
    // `count` rows were put in before view position `at`.
    void rowsPlacedAt(int at, int count)
    {
        if (m_first >= at)
            m_first += count;
    }
    void syncWindow();
    QPointer<TDataSource> m_dataSource;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
    int m_bufferCount = 1;
    int m_first = 0; // view index (0-based) of the window's first record
    bool m_filling = false;
};
