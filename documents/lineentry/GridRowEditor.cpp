/*
 * Lays editors over the current row of a grid and keeps them in step with its dataset. The overlay
 * places the editors, a TLineEntry handles their keys and a data link reports dataset changes; the
 * link's events all end in Refresh(), which decides what is shown. Typed values reach the dataset
 * through PostPending(), called when a row is confirmed, when another is appended and when the
 * focus leaves for another control of the window. Editors are walked in the order they were added,
 * so the order of the Add calls matters.
 */
#include "documents/lineentry/GridRowEditor.h"

#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoExDBEdit.h"
#include "components/qoTypes.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/dialogs/qoMessages.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
bool Editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

// Reads a choice's codes the first time it is shown.
class TChoicesWhenShown : public QObject
{
public:
    // Installed on the choice's edit by AddChoice(), so that opening a window costs no read for
    // choices that are not shown.
    TChoicesWhenShown(TClientDataSet *List, std::function<TGridRowEditor::Choices()> Read, QObject *Parent)
        : QObject(Parent), m_list(List), m_read(std::move(Read))
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && m_read) {
            // shown from Qt's own code: a refusal of the database is shown, not thrown through it
            Guarded([this] {
                // The reader is taken out before it runs, so it runs once at most: a second Show
                // finds nothing to call, even if the first read was refused.
                const auto read = std::exchange(m_read, {});
                for (const auto &choice : read())
                    m_list->AppendRecord({choice.first, choice.second});
                // Folds the appended rows into the list's base data, so they do not linger as
                // pending changes.
                m_list->MergeChangeLog();
            });
            // The edit was bound while the list was still empty; now that the codes are there it
            // has to look its label up again.
            if (auto *e = qobject_cast<TqoDBLookupEdit *>(Watched))
                e->RefreshValues();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TClientDataSet *m_list;
    std::function<TGridRowEditor::Choices()> m_read;
};
} // namespace

// Follows the grid's dataset: every move or change of the rows lays the editors again.
class TRowEditorLink : public TDataLink
{
public:
    explicit TRowEditorLink(TGridRowEditor *Owner) : m_owner(Owner) {}

protected:
    void ActiveChanged() override { m_owner->Refresh(); }
    void DataSetChanged() override { m_owner->Refresh(); }
    void DataSetScrolled(int) override { m_owner->Refresh(); }
    void EditingChanged() override { m_owner->Refresh(); }

private:
    TGridRowEditor *m_owner;
};

// RowTop is left unset on m_keys, so TLineEntry only deals with keys here and the overlay does the
// placing.
TGridRowEditor::TGridRowEditor(TProGrid *Grid, TDataSource *Source)
    : QObject(Grid), m_grid(Grid), m_source(Source), m_overlay(new TLineEntryOverlay(Grid)),
      m_keys(new TLineEntry(Grid->viewport(), this)), m_link(new TRowEditorLink(this))
{
    m_link->setDataSource(Source);
    m_keys->OnConfirm = [this](bool Forward) { return confirm(Forward); };
    m_keys->OnClear = [this](QWidget *Editor) { clear(Editor); };
    // A drop-down list that is open keeps Enter, Esc and the arrows for itself.
    m_keys->KeepsKeys = [](QWidget *Editor) {
        auto *lookup = qobject_cast<TqoDBLookupEdit *>(Editor);
        return lookup && lookup->PopupVisible();
    };
    // This signal covers the whole application, which is why focusChanged() has to sort out the
    // moves that concern this grid.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *Old, QWidget *Now) { focusChanged(Old, Now); });
}

// The link is created without an owner and holds a plain pointer back to this editor, so it must
// not outlive it.
TGridRowEditor::~TGridRowEditor()
{
    delete m_link;
}

TExDBEdit *TGridRowEditor::AddField(const QString &Field, TLineEntry::Role Role,
                                    std::function<bool()> ShownWhen)
{
    return AddFieldOver(Field, Field, Role, std::move(ShownWhen));
}

// Field is what the edit reads and writes, Column the grid column it lies over; they differ when a
// column displays something other than the value being typed.
TExDBEdit *TGridRowEditor::AddFieldOver(const QString &Field, const QString &Column, TLineEntry::Role Role,
                                        std::function<bool()> ShownWhen)
{
    auto *e = new TExDBEdit(m_grid->viewport());
    e->setObjectName(QStringLiteral("x") + Field);
    e->setDataSource(m_source);
    e->setDataField(Field);
    addSlot(e, Column, Field, Role, std::move(ShownWhen));
    return e;
}

// The choice gets an in-memory list of its own: the row stores the integer CODE while the edit
// shows LIBELLE. The list is created empty, and Read fills it with code and label pairs when the
// edit is first shown.
TqoDBLookupEdit *TGridRowEditor::AddChoice(const QString &Field, const QString &Column,
                                           std::function<Choices()> Read, TLineEntry::Role Role,
                                           std::function<bool()> ShownWhen)
{
    auto *list = new TClientDataSet(this);
    list->FieldDefs() << TFieldDef{QStringLiteral("CODE"), ftInteger}
                      << TFieldDef{QStringLiteral("LIBELLE"), ftString, 300};
    list->CreateDataSet();
    auto *source = new TDataSource(this);
    source->setDataSet(list);
    auto *e = new TqoDBLookupEdit(m_grid->viewport());
    e->setObjectName(QStringLiteral("x") + Field);
    e->setShowTitle(false);
    e->setDataSource(m_source);
    e->setDataField(Field);
    e->setLookupSource(source);
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(QStringLiteral("LIBELLE"));
    e->installEventFilter(new TChoicesWhenShown(list, std::move(Read), e));
    addSlot(e, Column, Field, Role, std::move(ShownWhen));
    return e;
}

// Column also serves as the field name, so Editor(Column) finds the widget afterwards.
void TGridRowEditor::AddEditor(QWidget *Editor, const QString &Column, TLineEntry::Role Role,
                               std::function<bool()> ShownWhen)
{
    addSlot(Editor, Column, Column, Role, std::move(ShownWhen));
}

void TGridRowEditor::addSlot(QWidget *Editor, const QString &Column, const QString &Field,
                             TLineEntry::Role Role, std::function<bool()> ShownWhen)
{
    m_overlay->AddEditor(Editor, Column);
    m_keys->AddEdit(Editor, Role);
    m_slots << Slot{Field, Editor, std::move(ShownWhen), false};
    // Hidden until Refresh() has decided, so an editor whose condition fails does not appear.
    Editor->hide();
    Refresh();
}

// The button gets a slot for its visibility but is not given to m_keys: Enter and the arrows pass
// it by, and FirstEditor() skips it.
QToolButton *TGridRowEditor::AddDeleteButton(const QString &Name, const QString &Hint,
                                             std::function<void()> OnDelete, std::function<bool()> ShownWhen)
{
    QToolButton *b = m_overlay->AddRowButton(Name, QStringLiteral("X"), Hint);
    connect(b, &QToolButton::clicked, this, GuardSlot([OnDelete] { OnDelete(); }));
    m_slots << Slot{Name, b, std::move(ShownWhen), true};
    Refresh();
    return b;
}

void TGridRowEditor::AddRowButtons(bool CanAppend)
{
    Add =
        m_overlay->AddRowButton(QStringLiteral("Add"), QStringLiteral("+"), QStringLiteral("Nouvelle ligne"));
    connect(Add, &QToolButton::clicked, this, GuardSlot([this] {
                append();
                FocusAndSelectAtOnce(LandingEditor());
            }));
    // The last flag ties the button to an open dataset rather than to an existing row, so the
    // first row of an empty list can be added.
    m_slots << Slot{QString(), Add, [CanAppend] { return CanAppend; }, true, true};
    Remove = m_overlay->AddRowButton(QStringLiteral("Remove"), QStringLiteral("-"),
                                     QStringLiteral("Supprime cette ligne"));
    connect(Remove, &QToolButton::clicked, this, GuardSlot([this] {
                TDataSet *D = m_source->DataSet();
                // A row being inserted is let through even if the dataset counts as empty, because
                // it can still be cancelled.
                if (!D || !D->Active() || (D->State() != dsInsert && D->IsEmpty()))
                    return;
                if (D->State() == dsInsert) {
                    D->Cancel();
                } else if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"),
                                  mtConfirmation, mbYes | mbNo) == mrYes) {
                    // Pending changes are dropped first, so the row is deleted without its
                    // half-typed values having to be stored.
                    if (Editing(D))
                        D->Cancel();
                    D->Delete();
                }
                Refresh();
            }));
    m_slots << Slot{QString(), Remove, {}, true};
    Refresh();
}

// The row in progress is posted before the new one opens; if the post throws, nothing is appended.
// The dataset must be open: Add is shown only then, and confirm() checks it.
void TGridRowEditor::append()
{
    if (BeforeAppend)
        BeforeAppend();
    TDataSet *D = m_source->DataSet();
    PostPending();
    D->Append();
    Refresh();
}

QWidget *TGridRowEditor::Editor(const QString &Field) const
{
    for (const Slot &s : m_slots)
        if (!s.Button && s.Field == Field)
            return s.Editor;
    return nullptr;
}

void TGridRowEditor::ClickGivesKeys()
{
    m_overlay->ClickTarget = [this](int X) { return m_overlay->EditorAt(X); };
}

void TGridRowEditor::setReadOnly(bool On)
{
    m_readOnly = On;
    m_grid->setReadOnly(On);
    Refresh();
}

// Climbs the parents, so a control nested inside an editor counts as the row's own, as does
// anything within the grid.
bool TGridRowEditor::owns(QWidget *W) const
{
    for (; W; W = W->parentWidget()) {
        if (W == m_grid)
            return true;
        for (const Slot &s : m_slots)
            if (s.Editor == W)
                return true;
    }
    return false;
}

void TGridRowEditor::Refresh()
{
    // Showing, hiding and placing editors can lead back here through focus and dataset events; the
    // flag ends such nested calls.
    if (m_refreshing)
        return;
    m_refreshing = true;
    TDataSet *D = m_source->DataSet();
    const bool active = D && D->Active();
    // With RowsOnly, an empty list shows editors only while a row is being inserted or edited;
    // without it, an open dataset is enough.
    const bool row = active && (!RowsOnly || Editing(D) || !D->IsEmpty());
    for (const Slot &s : std::as_const(m_slots)) {
        if (!s.Editor)
            continue;
        const bool shown = (s.StartsRow ? active : row) && !m_readOnly && (!s.ShownWhen || s.ShownWhen());
        // Qt moves the focus elsewhere when the focused widget is hidden. Handing it to the grid
        // first keeps it within the row, so focusChanged() does not take it for a departure and
        // post.
        if (!shown && s.Editor->hasFocus())
            m_grid->setFocus();
        s.Editor->setVisible(shown);
    }
    m_overlay->Place();
    m_refreshing = false;
    // Called with the flag already lowered: a handler that itself calls Refresh() unconditionally
    // would recurse without end.
    if (active && OnRowChanged)
        OnRowChanged();
}

// isHidden() looks at the editor's own flag, so this works before the window is shown.
QWidget *TGridRowEditor::FirstEditor() const
{
    for (const Slot &s : m_slots)
        if (!s.Button && s.Editor && !s.Editor->isHidden() && s.Editor->isEnabled())
            return s.Editor;
    return nullptr;
}

QWidget *TGridRowEditor::LandingEditor() const
{
    QWidget *w = Landing ? Landing() : nullptr;
    return w && !w->isHidden() && w->isEnabled() ? w : FirstEditor();
}

// The editors' texts must go into the row first, since Modified() decides the rest: an untouched
// new line is cancelled, anything else is posted. A refusal from Post() is thrown to the caller,
// leaving the focus and the position as they were.
void TGridRowEditor::PostPending()
{
    TDataSet *D = m_source->DataSet();
    if (!D || !D->Active() || (D->State() != dsEdit && D->State() != dsInsert))
        return;
    D->UpdateRecord(); // the editors' texts into the row
    if (D->State() == dsInsert && !D->Modified())
        D->Cancel(); // a new line nothing was typed into
    else
        D->Post();
}

// Stores the row, then moves. TLineEntry treats the key as used whatever this returns, so false
// only means that the row was not left.
bool TGridRowEditor::confirm(bool Forward)
{
    TDataSet *D = m_source->DataSet();
    if (!D || !D->Active())
        return false;
    if (OnConfirm) {
        // An owner's OnConfirm replaces the whole default path: it has to store the row and move
        // the dataset itself.
        if (!OnConfirm(Forward))
            return false;
    } else {
        const bool added = D->State() == dsInsert;
        if (added)
            D->UpdateRecord(); // the editors' texts into the row
        // A new line left blank stays open for typing rather than being stored empty.
        if (added && !D->Modified() && Forward)
            return false;
        PostPending();
        if (Forward) {
            D->Next();
            if (AppendAtEnd && (added || D->Eof()))
                append();
        } else {
            D->Prior();
        }
    }
    Refresh();
    // The row just stored is being shown: the window is painted once that is done, and keys
    // typed meanwhile go to the next row rather than into this one.
    FocusAndSelectAtOnce(LandingEditor());
    return true;
}

// Cancelling drops a new line altogether and gives an edited one its stored values back.
void TGridRowEditor::clear(QWidget *Editor)
{
    if (OnClear) {
        OnClear(Editor);
        return;
    }
    TDataSet *D = m_source->DataSet();
    if (D && D->Active() && (D->State() == dsEdit || D->State() == dsInsert))
        D->Cancel();
    Refresh();
    FocusAndSelectAtOnce(LandingEditor());
}

void TGridRowEditor::focusChanged(QWidget *Old, QWidget *Now)
{
    // Only a move to another control of the same window leaves the row: a dialog (the
    // refusal of the post itself) or another application keeps it as it is.
    if (m_leaving || !Old || !Now || !owns(Old) || owns(Now) || Now->window() != m_grid->window())
        return;
    // A refused post may open a message and move the focus, which would call this again before the
    // first post is finished.
    m_leaving = true;
    Guarded([this] { PostPending(); });
    m_leaving = false;
}

// Sets up a plain list of rows whose Enter on the last field confirms: with three fields the first
// two are Value and the third Confirming. AppendAtEnd is off, so new rows come from the Add button
// alone. The grid needs a parent widget without a layout, since one is installed on it here.
TGridRowEditor *TypedRows(TProGrid *Grid, TDataSource *Source, const QList<TRowField> &Fields, bool CanAppend)
{
    auto *editor = new TGridRowEditor(Grid, Source);
    editor->RowsOnly = true;
    editor->AppendAtEnd = false;
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const TRowField &f = Fields[i];
        const QString column = f.Column.isEmpty() ? f.Field : f.Column;
        const auto role = i + 1 == Fields.size() ? TLineEntry::Confirming : TLineEntry::Value;
        QWidget *e = f.Read ? static_cast<QWidget *>(editor->AddChoice(f.Field, column, f.Read, role))
                            : editor->AddFieldOver(f.Field, column, role);
        e->setObjectName(QStringLiteral("e") + f.Field); // the names these grids' edits always had
    }
    editor->AddRowButtons(CanAppend);
    auto *l = new QVBoxLayout(Grid->parentWidget());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Grid, 1);
    return editor;
}
