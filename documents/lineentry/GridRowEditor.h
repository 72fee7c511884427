#pragma once

#include "documents/lineentry/DocumentLineEntry.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariant>

#include <functional>

class QToolButton;
class QWidget;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TLineEntryOverlay;
class TProGrid;
class TRowEditorLink;
class TqoDBLookupEdit;

// The editors laid over the current row of a read-only grid, so that its lines are typed in
// place: one editor per column that can change, a delete button at the end of the row.
//
// Two ways of recording a line:
// - bound editors (AddField, or AddEditor with a data-aware editor): typing changes the row
//   itself; Enter goes to the next editor and, on the last one, posts the row, then moves to
//   the next line, adding a new one when the posted line was new or the last;
// - an entry line (OnConfirm set): the owner reads the editors and records the line.
// Up and Down record the row and move; Esc drops the row's pending change (or runs OnClear);
// "+" (AddRowButtons) stores the row being changed and starts a new one, "-" deletes the current
// row after asking;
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
    // The same over another column than the field's own (a value typed over the column showing
    // its result).
    TExDBEdit *AddFieldOver(const QString &Field, const QString &Column,
                            TLineEntry::Role Role = TLineEntry::Value, std::function<bool()> ShownWhen = {});
    // Codes and their labels, offered by a choice.
    using Choices = QList<QPair<QVariant, QString>>;
    // A choice of Field's code among Read's, over Column (the column showing the label). Read is
    // called the first time the choice is shown, not with the window: its page may never be.
    TqoDBLookupEdit *AddChoice(const QString &Field, const QString &Column, std::function<Choices()> Read,
                               TLineEntry::Role Role = TLineEntry::Value,
                               std::function<bool()> ShownWhen = {});
    // Any editor over the column showing Column; ShownWhen (when given) decides, at every
    // move, whether it is offered on the current row.
    void AddEditor(QWidget *Editor, const QString &Column, TLineEntry::Role Role = TLineEntry::Value,
                   std::function<bool()> ShownWhen = {});
    // The row's delete button, at the end of the row (no focus of its own).
    QToolButton *AddDeleteButton(const QString &Name, const QString &Hint, std::function<void()> OnDelete,
                                 std::function<bool()> ShownWhen = {});

    // "+" ("Nouvelle ligne", shown when CanAppend) and "-" ("Supprime cette ligne", after the
    // question; a row not stored yet is dropped without one), at the end of the row.
    void AddRowButtons(bool CanAppend);
    QToolButton *Add = nullptr;
    QToolButton *Remove = nullptr;
    // Runs before a new row is started, by "+" or by Enter on the last row (the header of a
    // new document is stored first).
    std::function<void()> BeforeAppend;
    // The editor of Field (nullptr when there is none).
    QWidget *Editor(const QString &Field) const;
    // The editors are offered on a row only: an empty grid offers "+" alone.
    bool RowsOnly = false;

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

    // A click on a value of another row gives the keys to the editor laid over it there, as on a
    // document's lines (a list whose one value is typed row after row); otherwise the grid keeps
    // its own click.
    void ClickGivesKeys();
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
    void append();
    void addSlot(QWidget *Editor, const QString &Column, const QString &Field, TLineEntry::Role Role,
                 std::function<bool()> ShownWhen);
    struct Slot {
        QString Field;
        QPointer<QWidget> Editor;
        std::function<bool()> ShownWhen;
        bool Button = false;
        bool StartsRow = false; // "+": offered on an empty grid too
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

// A field of a row typed in place: its editor over Column (empty: the field's own column), a
// choice among Read's codes when Read is set.
struct TRowField {
    QString Field;
    QString Column;
    std::function<TGridRowEditor::Choices()> Read;
};
// The small grids of a document's costs, rates and receipts: Fields typed over Grid's current
// row, Enter from one to the next and, on the last, storing the row; "+" (CanAppend) and "-" at
// the row's end; an empty grid offers "+" alone. Grid fills the page it was built on.
TGridRowEditor *TypedRows(TProGrid *Grid, TDataSource *Source, const QList<TRowField> &Fields,
                          bool CanAppend);
