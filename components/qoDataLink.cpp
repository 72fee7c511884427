/*
 * Connects datasets to a navigator and to single-field controls. TGMDataLink passes dataset events
 * to TqoDataLink, which works out the currently possible actions, announces them, and carries out
 * an action from a button index or a shortcut key through ChData. TqoFieldDataLink binds a control
 * to one named field: it finds the field again when the dataset opens or changes layout, and
 * tracks whether the control is editing and holds unsaved input. Both sides depend on the order of
 * their steps, because handlers called midway may change the binding or the state.
 */
#include "components/qoDataLink.h"

#include "components/qoHooks.h"
#include "platform/data/ClientDataSet.h"

namespace
{
constexpr int mtConfirmationKind = 3;
constexpr int mbYesNo = 0x1 | 0x2;
constexpr int mrYesAnswer = 6;

bool isEditing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}
} // namespace

// Compares addresses only and never dereferences Field, so a pointer to a destroyed field may be
// passed; it gives null once the dataset no longer lists it.
TField *LiveField(const TDataSet *DataSet, TField *Field)
{
    if (!DataSet || !Field)
        return nullptr;
    for (TField *f : DataSet->Fields())
        if (f == Field)
            return f;
    return nullptr;
}

// ---- TGMDataLink ---------------------------------------------------------------------------

TGMDataLink::TGMDataLink(TqoDataLink *ANav) : FNavigator(ANav)
{
    VisualControl = true;
}

TGMDataLink::~TGMDataLink()
{
    FNavigator = nullptr;
}

void TGMDataLink::DataEvent(TDataEvent event, qintptr info)
{
    TDataLink::DataEvent(event, info);
    if (FNavigator)
        FNavigator->DataChanged(event, info);
}

// The framework reports a change of state to the links directly rather than as a data
// event: it counts as the state event for the navigator.
void TGMDataLink::ActiveChanged()
{
    if (FNavigator)
        FNavigator->DataChanged(deUpdateState, 0);
}

void TGMDataLink::EditingChanged()
{
    if (FNavigator)
        FNavigator->DataChanged(deUpdateState, 0);
}

// ---- TqoDataLink ---------------------------------------------------------------------------

TqoDataLink::TqoDataLink(QObject *owner) : QObject(owner), DataLink(std::make_unique<TGMDataLink>(this))
{
    // No button is visible at first, so LaTouche runs no action until setVisibleBtns is given
    // some.
    setVisibleBtns(TqoDBButtonSet());
}

TqoDataLink::~TqoDataLink()
{
    // The link holds a raw pointer back to this object, so it goes first, while the members its
    // callbacks use still exist.
    DataLink.reset();
    ActiveButtons.clear();
}

TDataSource *TqoDataLink::DataSource() const
{
    return DataLink->DataSource();
}

void TqoDataLink::setDataSource(TDataSource *ds)
{
    DataLink->setDataSource(ds);
    // deCheckBrowseMode refreshes the button set without calling OnScroll, which DataChanged keeps
    // for other events.
    DataChanged(deCheckBrowseMode, 0);
}

void TqoDataLink::setSearchPanel(QWidget *panel)
{
    if (panel == FSearchPanel)
        return;
    FSearchPanel = panel;
}

void TqoDataLink::setVisibleBtns(TqoDBButtonSet s)
{
    FVisibleBtns = s;
    fireButtonSetChanged();
}

void TqoDataLink::Loaded()
{
    DataChanged(deCheckBrowseMode, 0);
}

QString TqoDataLink::DeleteQuestion() const
{
    return fCaption + QLatin1Char('\r') + QStringLiteral("Supprimer l'enregistrement ?");
}

void TqoDataLink::fireButtonSetChanged()
{
    if (OnButtonSetChanged)
        OnButtonSetChanged(this);
    emit buttonSetChanged();
}

void TqoDataLink::UpdateActiveButtons()
{
    // Cleared before the test below, so a missing or closed dataset leaves no action possible. For
    // example, a modifiable, non-empty dataset browsed at its first record (Bof true, Eof false)
    // gets insert, edit, next, last, delete, search, refresh and export; in dsInsert it gets only
    // post, cancel, delete and export.
    ActiveButtons.clear();
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !DataLink->Active())
        return;
    const bool canModify = ds->CanModify();
    const TDataSetState state = ds->State();
    const bool editing = isEditing(state);
    const bool notEmpty = !ds->IsEmpty();
    if (canModify && state != dsInsert)
        ActiveButtons << dxInsert;
    if (canModify && !editing && notEmpty)
        ActiveButtons << dxEdit;
    if (canModify && editing)
        ActiveButtons << dxPost << dxCancel;
    if (!ds->Bof() && !editing && notEmpty)
        ActiveButtons << dxFirst << dxPrior;
    if (!ds->Eof() && !editing && notEmpty)
        ActiveButtons << dxNext << dxLast;
    // Delete stays possible while inserting, even into an empty dataset, because ChData then
    // cancels the new record instead.
    if (canModify && (editing || notEmpty))
        ActiveButtons << dxDelete;
    if (!editing)
        ActiveButtons << dxSearch << dxRefresh;
    if (canModify || notEmpty)
        ActiveButtons << dxExport;
}

void TqoDataLink::DataChanged(TDataEvent Event, qintptr)
{
    // No button depends on a field's value, so changes to single fields are not announced.
    if (Event == deFieldChange)
        return;
    UpdateActiveButtons();
    TDataSet *ds = DataLink->DataSet();
    if (!ds || !ds->Active()) {
        fireButtonSetChanged();
        return;
    }
    fireButtonSetChanged();
    // State changes are included, so an OnScroll handler must not assume that the record has
    // moved.
    if (Event == deDataSetChange || Event == deDataSetScroll || Event == deUpdateRecord ||
        Event == deUpdateState) {
        if (OnScroll)
            OnScroll(this);
        if (FSearchPanel)
            for (QWidget *child :
                 FSearchPanel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                child->setEnabled(true);
    }
}

// Does not test ActiveButtons; a caller that cares must do so first. Actions without a case below,
// such as dxPrint or dxSearch, are left entirely to OnExecute, which is called even when the
// dataset is inactive.
void TqoDataLink::ChData(int Index)
{
    UpdateActiveButtons();
    bool Continue = true;
    TDataSource *source = DataSource();
    const bool moves =
        Index == dxFirst || Index == dxPrior || Index == dxNext || Index == dxLast || Index == dxInsert;
    // Runs before OnExecute, so the hook has already been called when the handler then refuses the
    // move.
    if (moves && source && source->DataSet() && BeforeNavigatorMoveHook)
        BeforeNavigatorMoveHook(this, source->DataSet());
    if (OnExecute && source)
        OnExecute(this, Index, Continue);
    source = DataSource(); // the handler may have re-bound the navigator
    if (!source || source->State() == dsInactive || !Continue)
        return;
    TDataSet *ds = source->DataSet();
    if (!ds)
        return;
    switch (Index) {
    case dxFirst:
        ds->First();
        break;
    case dxPrior:
        ds->Prior();
        break;
    case dxNext:
        ds->Next();
        break;
    case dxLast:
        ds->Last();
        break;
    case dxInsert:
        ds->Insert();
        break;
    case dxEdit:
        ds->Edit();
        break;
    case dxPost:
        ds->Post();
        break;
    case dxCancel:
        ds->Cancel();
        break;
    case dxDelete:
        // Only an explicit "Oui" deletes: closing the question any other way keeps the record.
        if (FConfirmDelete && AskUser(DeleteQuestion(), mtConfirmationKind, mbYesNo) != mrYesAnswer)
            return;
        // A record still being inserted is dropped by Cancel, and PostDelete is not called for it.
        if (ds->State() == dsInsert) {
            ds->Cancel();
        } else {
            ds->Delete();
            if (PostDelete)
                PostDelete(nullptr);
        }
        break;
    case dxRefresh:
        // Refreshing gives up the edit in progress and, for a client dataset, the changes not yet
        // applied, before the data is read again.
        if (isEditing(ds->State()))
            ds->Cancel();
        if (auto *cds = qobject_cast<TClientDataSet *>(ds))
            cds->CancelUpdates();
        ds->Refresh();
        break;
    default:
        break;
    }
}

// Key is set to 0 when the key is consumed; otherwise it is left for the control. Function keys
// are tested before modifiers, so Ctrl+Alt+F9 runs dxMenu if that button is visible and reaches
// dxExport only if it is not.
void TqoDataLink::LaTouche(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    UpdateActiveButtons();
    const auto visible = [this](TqoNavBtn b) { return FVisibleBtns.contains(b); };
    const auto allowed = [this](TqoNavBtn b) {
        return FVisibleBtns.contains(b) && ActiveButtons.contains(b);
    };
    const auto run = [this, &Key](TqoNavBtn b) {
        Key = 0;
        ChData(b);
    };

    switch (Key) {
    case Qt::Key_F5:
        if (visible(dxRefresh)) {
            // Consumed even when refreshing is not possible, for instance during an edit, so that
            // F5 does nothing else while its button is shown.
            Key = 0;
            if (ActiveButtons.contains(dxRefresh))
                ChData(dxRefresh);
            return;
        }
        break;
    case Qt::Key_F11:
        // UpdateActiveButtons never adds dxPrint, dxFilter, dxAccept, dxMenu or dxOptions, so
        // these are tested for visibility alone.
        if (visible(dxPrint))
            return run(dxPrint);
        break;
    case Qt::Key_F12:
        if (visible(dxFilter))
            return run(dxFilter);
        break;
    case Qt::Key_F10:
        if (visible(dxAccept))
            return run(dxAccept);
        break;
    case Qt::Key_F9:
        if (visible(dxMenu))
            return run(dxMenu);
        break;
    default:
        break;
    }

    // The mask drops the keypad flag, so Ctrl with the keypad plus still equals Ctrl alone and
    // gives dxInsert, while the plus of the main keyboard gives dxNone.
    constexpr Qt::KeyboardModifiers mask =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const Qt::KeyboardModifiers held = Shift & mask;
    const bool keypad = Shift.testFlag(Qt::KeypadModifier);
    if (held == Qt::ControlModifier) {
        TqoNavBtn action = dxNone;
        switch (Key) {
        case Qt::Key_D:
            action = dxFirst;
            break;
        case Qt::Key_P:
            action = dxPrior;
            break;
        case Qt::Key_N:
            action = dxNext;
            break;
        case Qt::Key_L:
            action = dxLast;
            break;
        case Qt::Key_Plus:
            action = keypad ? dxInsert : dxNone;
            break;
        case Qt::Key_Minus:
            action = keypad ? dxDelete : dxNone;
            break;
        case Qt::Key_E:
            action = dxPost;
            break;
        case Qt::Key_F:
            action = dxSearch;
            break;
        case Qt::Key_O:
            if (visible(dxOptions))
                run(dxOptions);
            return;
        default:
            break;
        }
        if (action != dxNone && allowed(action))
            run(action);
        return;
    }
    if (held == (Qt::ControlModifier | Qt::AltModifier)) {
        TqoNavBtn action = dxNone;
        if (Key == Qt::Key_X || Key == Qt::Key_F9)
            action = dxExport;
        else if (Key == Qt::Key_Z || Key == Qt::Key_F11)
            action = dxCancel;
        if (action != dxNone && allowed(action))
            run(action);
    }
}

// ---- TqoFieldDataLink ----------------------------------------------------------------------

TqoFieldDataLink::TqoFieldDataLink()
{
    VisualControl = true;
}

TqoFieldDataLink::~TqoFieldDataLink() = default;

TField *TqoFieldDataLink::Field() const
{
    TField *f = LiveField(DataSet(), FField);
    // The name is compared as well, since a new field may have been allocated at the address of a
    // destroyed one.
    return f && f->FieldName().compare(FFieldName, Qt::CaseInsensitive) == 0 ? f : nullptr;
}

void TqoFieldDataLink::setFieldName(const QString &name)
{
    if (name == FFieldName)
        return;
    FFieldName = name;
    UpdateField();
}

bool TqoFieldDataLink::CanModify() const
{
    TField *f = Field();
    return !ReadOnly() && f && f->CanModify();
}

bool TqoFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    // Answers the state reached, not the request: FEditing follows from EditingChanged, so it
    // stays false if the dataset did not enter editing.
    return FEditing;
}

void TqoFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TqoFieldDataLink::UpdateField()
{
    TField *f = nullptr;
    if (Active() && !FFieldName.isEmpty())
        f = DataSet()->FieldByName(FFieldName);
    SetField(f);
}

void TqoFieldDataLink::SetField(TField *f)
{
    // A null field is not skipped even if FField is already null, because DataEvent may have
    // cleared it silently and the control must still be told to show no value.
    if (f == FField && f)
        return;
    FField = f;
    // Ending the old editing state discards its modified flag; EditingChanged then judges the new
    // field, and may turn editing on again if the dataset is already being edited.
    SetEditing(false);
    EditingChanged();
    RecordChanged(nullptr);
}

void TqoFieldDataLink::SetEditing(bool e)
{
    if (e == FEditing)
        return;
    FEditing = e;
    FModified = false;
    if (OnEditingChange)
        OnEditingChange();
}

void TqoFieldDataLink::DataEvent(TDataEvent event, qintptr info)
{
    // Info 0 drops the field without telling the control; any other value looks it up again by
    // name, which notifies the control if the field differs or is missing.
    if (event == deDisabledStateChange) {
        if (info)
            UpdateField();
        else
            FField = nullptr;
        return;
    }
    TDataLink::DataEvent(event, info);
}

void TqoFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TqoFieldDataLink::EditingChanged()
{
    // A read-only link or field stays out of editing even while the dataset itself is being
    // edited.
    SetEditing(TDataLink::Editing() && CanModify());
}

void TqoFieldDataLink::FocusControl(TField *field)
{
    if (field && field == Field() && FControl && FControl->isEnabled() && FControl->isVisible())
        FControl->setFocus(Qt::OtherFocusReason);
}

void TqoFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TqoFieldDataLink::RecordChanged(TField *field)
{
    // Null stands for the whole record; otherwise only a change of the bound field matters.
    if (!field || field == Field()) {
        if (OnDataChange)
            OnDataChange();
        // Reset after the handler, so a control that marks itself modified while showing the new
        // value leaves no false pending input.
        FModified = false;
    }
}

void TqoFieldDataLink::UpdateData()
{
    if (FModified) {
        // Without a live field the pending input is dropped, as the flag is reset either way.
        if (Field() && OnUpdateData)
            OnUpdateData();
        FModified = false;
    }
}
