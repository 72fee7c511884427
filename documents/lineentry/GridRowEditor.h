#pragma once

#include "documents/lineentry/DocumentLineEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TLineEntryOverlay;
class TProGrid;
class TRowEditorLink;

// The editors laid over the current row of a read-only grid, so that its lines are typed in
// place: one editor per column that can change, a delete button at the end of the row.
//
// Two ways of recording a line:
// - bound editors (AddField, or AddEditor with a data-aware editor): typing changes the row
//   itself; Enter goes to the next editor and, on the last one, posts the row, then moves to
//   the next line, adding a new one when the posted line was new or the last;
// - an entry line (OnConfirm set): the owner reads the editors and records the line.
// Up and Down record the row and move; Esc drops the row's pending change (or runs OnClear);
// Left at the start and Right at the end of a text move between editors. Leaving the editors
// for another control of the window posts the row, so nothing typed is lost on the way out;
// a refused post keeps the row and its editors as typed, with the refusal shown.
class TGridRowEditor : public QObject
{
    Q_OBJECT
public:
    TGridRowEditor(TProGrid *Grid, TDataSource *Source);
    ~TGridRowEditor() override;

    // A data-aware edit of Field over its column (ShownWhen as for AddEditor).
    TExDBEdit *AddField(const QString &Field, TLineEntry::Role Role = TLineEntry::Value,
                        std::function<bool()> ShownWhen = {});
    // Any editor over the column showing Column; ShownWhen (when given) decides, at every
    // move, whether it is offered on the current row.
    void AddEditor(QWidget *Editor, const QString &Column, TLineEntry::Role Role = TLineEntry::Value,
                   std::function<bool()> ShownWhen = {});
    // The row's delete button, at the end of the row (no focus of its own).
    QToolButton *AddDeleteButton(const QString &Name, const QString &Hint, std::function<void()> OnDelete,
                                 std::function<bool()> ShownWhen = {});

    // An entry line: records the editors' values (true when the grid may move on).
    std::function<bool(bool Forward)> OnConfirm;
    // Esc in an editor of an entry line (bound rows drop their pending change).
    std::function<void(QWidget *Editor)> OnClear;
    // After each move, once the editors are shown or hidden: an entry line shows the row.
    std::function<void()> OnRowChanged;
    // The editor the focus lands on once a line is recorded or dropped (nullptr, or unset:
    // the first editor offered).
    std::function<QWidget *()> Landing;
    // Bound rows: Enter on the last editor adds a line at the end (off: it only moves on).
    bool AppendAtEnd = true;

    // Read-only: the editors are not offered (the delete button neither).
    void setReadOnly(bool On);
    bool ReadOnly() const { return m_readOnly; }
    // Posts the row's pending change (raises the refusal).
    void PostPending();
    // The first editor offered on the current row.
    QWidget *FirstEditor() const;
    // Where the focus goes on the current row: Landing's editor when it is offered, else the
    // first editor.
    QWidget *LandingEditor() const;
    // Shows, hides and lays the editors over the current row.
    void Refresh();
    TLineEntry *Keys() const { return m_keys; }
    TProGrid *Grid() const { return m_grid; }

private:
    friend class TRowEditorLink;
    bool owns(QWidget *W) const;
    bool confirm(bool Forward);
    void clear(QWidget *Editor);
    void focusChanged(QWidget *Old, QWidget *Now);
    struct Slot {
        QPointer<QWidget> Editor;
        std::function<bool()> ShownWhen;
        bool Button = false;
    };
    TProGrid *m_grid;
    TDataSource *m_source;
    TLineEntryOverlay *m_overlay;
    TLineEntry *m_keys;
    TRowEditorLink *m_link;
    QList<Slot> m_slots;
    bool m_readOnly = false;
    bool m_refreshing = false;
    bool m_leaving = false;
};
