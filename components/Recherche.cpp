/*
 * Turns a line edit into an incremental search box over one field of a dataset. Typed text reaches
 * Change, which moves the dataset to a record whose value begins with it and writes that value
 * back with the untyped end selected; a leading slash hands the text to LikeFilter instead. The
 * other way round, the data link's events show the current record's value while the box is without
 * the focus. FGuard is raised around text set by the code, so that it starts no search. On a
 * partly fetched list the search can go to the server while a timer reads the remaining rows.
 */
#include "components/Recherche.h"
#include "platform/Guard.h"

#include "components/qoHooks.h"

#include <QMouseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWheelEvent>

// ---- TRechercheDLink -----------------------------------------------------------------------

TRechercheDLink::TRechercheDLink(TRecherche *sControl) : FControl(sControl)
{
    VisualControl = true;
}

TRechercheDLink::~TRechercheDLink()
{
    FControl = nullptr;
}

void TRechercheDLink::ActiveChanged()
{
    if (FControl)
        FControl->ActiveChanged();
}

void TRechercheDLink::DataSetChanged()
{
    if (FControl)
        FControl->DataSetChanged();
}

void TRechercheDLink::EditingChanged()
{
    if (FControl)
        FControl->EditingChanged();
}

// ---- TRecherche ----------------------------------------------------------------------------

TRecherche::TRecherche(QWidget *parent)
    : QLineEdit(parent), FDataSource(new TDataSource(this)),
      FDataLink(std::make_unique<TRechercheDLink>(this))
{
    FDataLink->setDataSource(FDataSource);
    FNew = new TBarButton(this);
    FNew->setObjectName(QStringLiteral("New"));
    FNew->setToolTip(QStringLiteral("Nouveau (F2)"));
    FNew->resize(20, 20);
    FNew->setVisible(false);
    FNew->LoadPNG(QStringLiteral("NEWELT"));
    FNew->setColor(palette().color(QPalette::Base));
    FNew->setBarColor(FNew->Color());
    connect(FNew, &TBarButton::clicked, this, [this] { Guarded([this] { newClick(); }); });
    // textChanged also fires for text set by the code, not just for typing, which is why every
    // such setText has to run with FGuard raised.
    connect(this, &QLineEdit::textChanged, this, [this] { Guarded([this] { Change(); }); });
    layoutButton();
}

TRecherche::~TRecherche()
{
    // The link goes first, while the members its callbacks use still exist; FDataSource, a child
    // object, is deleted later by the base class.
    FDataLink.reset();
}

void TRecherche::setDataSet(TDataSet *ds)
{
    // A notification raised inside this call still finds the previous FDataSet, so DataSetChanged
    // is called below once the new one is in place. With a null dataset the box keeps its text.
    FDataSource->setDataSet(ds);
    FDataSet = ds;
    if (ds)
        DataSetChanged();
}

void TRecherche::setField(const QString &name)
{
    FField = name;
    if (FDataSet && FDataSet->Active() && !name.isEmpty())
        showCurrent();
}

void TRecherche::setFilter(const QString &f)
{
    if (f == FFilter)
        return;
    FFilter = f;
    LikeFilter(hasFocus(), FDataSet, text(), FField, FFilter);
}

void TRecherche::setShowNew(bool v)
{
    FShowNew = v;
    layoutButton();
}

void TRecherche::setOnKeyDown(TKeyDownEvent handler)
{
    FOnKeyDown = std::move(handler);
    // The main window leaves Enter to a control that answers keys itself.
    setProperty("OwnKeyHandler", bool(FOnKeyDown));
}

bool TRecherche::EofLine() const
{
    // A selection rules this out even with the caret at the end, so Right first drops the
    // selection and leaves the box on the next press. In an empty box both EofLine and BofLine
    // hold.
    return hasFocus() && !hasSelectedText() && cursorPosition() == text().length();
}

bool TRecherche::BofLine() const
{
    return hasFocus() && !hasSelectedText() && cursorPosition() == 0;
}

void TRecherche::ForceClear()
{
    // Clears the box alone: the dataset stays on its record.
    FGuard = true;
    clear();
    FGuard = false;
}

void TRecherche::SetToCurrent()
{
    if (FDataSet && FDataSet->Active() && !FField.isEmpty() && !hasFocus())
        showCurrent();
}

void TRecherche::Loaded()
{
    // Shows the record even when the box has the focus, unlike SetToCurrent.
    FGuard = false;
    if (FDataSet && FDataSet->Active() && !FField.isEmpty())
        showCurrent();
}

QString TRecherche::currentText() const
{
    // FDataSet must not be null here; the callers check it.
    return FDataSet->FieldByName(FField)->AsString();
}

void TRecherche::showCurrent()
{
    try {
        const QString t = currentText();
        FGuard = true;
        setText(t);
        FGuard = false;
    } catch (const std::exception &) {
        // Lowered on this path too: left raised, it would make Change ignore all further typing.
        // The box keeps its text when the field can't be read.
        FGuard = false;
    }
}

void TRecherche::setGuardedText(const QString &t, int selectBackTo)
{
    FGuard = true;
    setText(t);
    // With "MARTIN" and selectBackTo 3, the selection runs from 6 back by 3: "TIN" is selected and
    // the caret stands after "MAR", so the next letter typed replaces the proposed end.
    const int len = int(t.length());
    const int p = qBound(0, selectBackTo, len);
    // The caret ends at p with the rest of the text selected.
    if (p < len)
        setSelection(len, p - len);
    else
        setCursorPosition(len);
    FGuard = false;
}

void TRecherche::alignIndex()
{
    // Index names are compared without regard to case, so an index already in use isn't set again.
    if (FDataSet && FDataSet->IndexName().compare(FIndexName, Qt::CaseInsensitive) != 0)
        FDataSet->setIndexName(FIndexName);
}

bool TRecherche::caseBlindIndexOnField() const
{
    if (!FDataSet || FIndexName.isEmpty())
        return false;
    // The field must come first in the index: for FField "NAME", an index on "NAME;CITY" will do
    // and one on "CITY;NAME" won't. Case may be ignored for the whole index or for this field
    // alone, and a descending index is refused.
    for (const TIndexDef &d : FDataSet->IndexDefs()) {
        if (d.Name.compare(FIndexName, Qt::CaseInsensitive) != 0)
            continue;
        const QStringList fields = SplitFieldNames(d.Fields);
        return !fields.isEmpty() && fields.first().compare(FField, Qt::CaseInsensitive) == 0 &&
               ((d.Options & ixCaseInsensitive) ||
                SplitFieldNames(d.CaseInsFields).contains(FField, Qt::CaseInsensitive)) &&
               !(d.Options & ixDescending);
    }
    return false;
}

void TRecherche::readRestLater()
{
    if (!FReadRest) {
        FReadRest = new QTimer(this);
        // An interval of 0 fires on each pass of the event loop, so the slices run between the
        // user's events until readRestSlice stops the timer.
        FReadRest->setInterval(0);
        connect(FReadRest, &QTimer::timeout, this, [this] { Guarded([this] { readRestSlice(); }); });
    }
    FReadRest->start();
}

void TRecherche::readRestSlice()
{
    TDataSet *ds = FDataSet;
    if (!ds || !ds->Active()) {
        FReadRest->stop();
        return;
    }
    if (ds->State() != dsBrowse)
        return; // the form is editing: the list is read on once it is done
    if (!ds->IsFetchComplete()) {
        // Slices of a few milliseconds keep every key and paint of the form within a frame,
        // however wide the list's rows.
        QElapsedTimer slice;
        slice.start();
        // At least one batch is read per slice, even a slow one; the time is looked at only
        // between batches.
        do
            ds->FetchMore(100);
        while (!ds->IsFetchComplete() && slice.elapsed() < 8);
        return;
    }
    FReadRest->stop();
    // The index put off by Change is set now that all the rows are here.
    alignIndex();
}

void TRecherche::Change()
{
    if (FGuard || text().isEmpty() || !hasFocus() || !isVisible())
        return;
    TDataSet *ds = FDataSet;
    if (!ds || !ds->Active() || ds->State() == dsInsert || FField.isEmpty())
        return;
    // The caret splits the text: what stands before P was typed and is searched for, what follows
    // is only proposed.
    int P = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString typedText = text();
    // Sorting on the index reads the whole list first. While it is not read, a case-blind
    // index on the field is asked of the server: the same row, found at once.
    const bool onServer = !typedText.startsWith(QLatin1Char('/')) && !ds->IsFetchComplete() &&
                          !ds->Filtered() && caseBlindIndexOnField();
    if (!onServer)
        alignIndex();
    if (typedText.startsWith(QLatin1Char('/'))) {
        LikeFilter(true, ds, typedText, FField, FFilter);
        return;
    }
    TField *field = ds->FieldByName(FField); // a missing field is the form's error
    const QString before = field->AsString().left(P - 1);
    const QString typed = typedText.left(P).toUpper();
    // Read anew at each call, since the searches below move the record.
    const auto here = [&] { return field->AsString().left(P).toUpper(); };
    // Taken before any search, to come back to when nothing matches.
    const TBookmark mark = ds->GetBookmark();

    bool searched = false;
    if (onServer && typed != here()) {
        // Any answer but srUnsupported settles the search: a prefix the server doesn't find isn't
        // looked for again locally. Without that support, the index is set and the local search
        // below takes over.
        searched = ds->SeekPrefixOnServer(FField, typedText.left(P)) != TDataSet::srUnsupported;
        if (!searched)
            alignIndex();
    }
    if (onServer && !ds->IsFetchComplete())
        readRestLater();

    if (!searched && typed != here()) {
        // The index finds the nearest key at once when it sorts this field without regard
        // to case; any other order is searched by Locate, which gives the same record.
        const QStringList keys = ds->IndexFieldList();
        bool caseInsensitiveIndex = false;
        if (!keys.isEmpty() && keys.first().compare(FField, Qt::CaseInsensitive) == 0)
            for (const TIndexDef &d : ds->IndexDefs())
                if (d.Name.compare(ds->IndexName(), Qt::CaseInsensitive) == 0)
                    caseInsensitiveIndex =
                        (d.Options & ixCaseInsensitive) ||
                        d.CaseInsFields.split(QLatin1Char(';')).contains(FField, Qt::CaseInsensitive);
        if (caseInsensitiveIndex)
            ds->FindNearest({typedText.left(P)});
    }
    if (!searched && typed != here())
        ds->Locate(FField, typedText, loCaseInsensitive | loPartialKey);

    // Typing "mar" on a record "MARTIN" compares "MAR" with "MAR": the box shows "MARTIN" with
    // "TIN" selected, or just "MAR" without FFullText.
    if (typed == here()) {
        const QString full = field->AsString();
        setGuardedText(FFullText ? full : full.left(P), P);
        return;
    }
    try {
        // Nothing begins with the typed text, so the last character is refused. From "MARTIN",
        // typing "MARTO" (P = 5) returns to that record with P = 4: the box shows "MARTIN" with
        // "IN" selected, or "MART" without FFullText.
        ds->GotoBookmark(mark);
        P = P - 1;
    } catch (const std::exception &) {
    }
    setGuardedText(FFullText ? field->AsString() : before, P);
}

void TRecherche::callKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The key goes by reference: a handler that sets it to 0 swallows it.
    if (FOnKeyDown)
        FOnKeyDown(this, key, shift);
}

void TRecherche::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    const Qt::KeyboardModifiers shift = e->modifiers();
    bool ok = true;
    if (key == Qt::Key_Left && BofLine() && FPreviousControl)
        MoveFocusTo(FPreviousControl, key);
    else if (key == Qt::Key_Right && EofLine() && FNextControl)
        MoveFocusTo(FNextControl, key);
    else if (key == Qt::Key_F2 && FShowNew && OnNew) {
        key = 0;
        ok = Guarded([this] { OnNew(this); });
    }
    // Key 0 means the key has been dealt with; neither the dataset nor the line edit sees it.
    if (key == 0 || !ok) {
        e->accept();
        return;
    }

    TDataSet *ds = FDataSet;
    if (ds && ds->State() != dsInsert) {
        // Backspace and the arrows Up and Down return from this block, so FOnKeyDown isn't called
        // for them unless the dataset is missing or inserting.
        if (key == Qt::Key_Backspace) {
            if (!text().startsWith(QLatin1Char('/'))) {
                const int P = hasSelectedText() ? selectionStart() : cursorPosition();
                if (!text().isEmpty() && !FField.isEmpty()) {
                    Guarded([&] {
                        const QString full = ds->Active() ? currentText() : QString();
                        const QString t = FFullText ? full : full.left(P);
                        FGuard = true;
                        setText(t);
                        FGuard = false;
                        // The selection is widened by one character to the left, and the line
                        // edit's own Backspace then deletes it. With "MARTIN" and P = 3, "RTIN"
                        // goes and "MA" is left, which Change searches for in turn.
                        if (P != t.length() && P > 0)
                            setSelection(P - 1, int(t.length()) - P + 1);
                        else if (P == 0)
                            setSelection(0, int(t.length()));
                        else
                            setCursorPosition(P);
                    });
                    FGuard = false;
                }
            }
            QLineEdit::keyPressEvent(e);
            return;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Guarded([&] {
                if (!ds->Active())
                    return;
                alignIndex();
                try {
                    // On the last record read, Down still moves on while rows remain to be
                    // fetched.
                    if (key == Qt::Key_Up && ds->RecNo() != 1)
                        ds->Prior();
                    else if (key == Qt::Key_Down &&
                             (ds->RecNo() != ds->RecordCount() || !ds->IsFetchComplete()))
                        ds->Next();
                } catch (const std::exception &) {
                }
                showCurrent();
            });
            e->accept();
            return;
        }
    }

    if (!Guarded([&] { callKeyDown(key, shift); }) || key == 0) {
        e->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is the form's business: the box never types it, and hands it on to the window
        // (and, when nobody takes it, to the main window's move to the next field).
        e->ignore();
        return;
    }
    // The line edit gets the event as it came: a handler that changed the key to another one
    // doesn't change what is typed.
    QLineEdit::keyPressEvent(e);
}

void TRecherche::wheelEvent(QWheelEvent *e)
{
    TDataSet *ds = FDataSet;
    if (!hasFocus() || !ds || !ds->Active()) {
        QLineEdit::wheelEvent(e);
        return;
    }
    bool moved = false;
    Guarded([&] {
        const int delta = e->angleDelta().y();
        if (delta < 0 && !ds->Eof())
            moved = ds->MoveBy(1) != 0;
        else if (delta > 0 && !ds->Bof())
            moved = ds->MoveBy(-1) != 0;
        showCurrent();
    });
    // At either end of the list the event is passed on, so that a parent widget can scroll.
    if (moved)
        e->accept();
    else
        e->ignore();
}

void TRecherche::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // The box shows the current row's value: a click into it starts a new search, as Tab
    // does, instead of typing into the middle of that value.
    FSelectOnRelease = e->reason() == Qt::MouseFocusReason;
    layoutButton();
}

void TRecherche::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    // A selection made by dragging is kept. The flag falls at each release, so later clicks just
    // place the caret.
    if (FSelectOnRelease && !hasSelectedText())
        selectAll();
    FSelectOnRelease = false;
}

void TRecherche::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    layoutButton();
}

void TRecherche::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    layoutButton();
}

void TRecherche::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::PaletteChange && FNew) {
        FNew->setColor(palette().color(QPalette::Base));
        FNew->setBarColor(FNew->Color());
    } else if (e->type() == QEvent::EnabledChange && FNew) {
        FNew->setEnabled(isEnabled());
    }
}

void TRecherche::layoutButton()
{
    if (!FNew)
        return;
    const bool visible = FShowNew && hasFocus();
    if (visible) {
        // In a box 200 wide the button covers 178 to 198, and the right text margin of 20 keeps
        // the text from running under it.
        FNew->setGeometry(width() - 22, 0, 20, qMax(1, height() - 3));
        FNew->show();
        setTextMargins(0, 0, 20, 0);
    } else {
        FNew->hide();
        FNew->move(-FNew->width(), 0);
        setTextMargins(0, 0, 0, 0);
    }
}

void TRecherche::newClick()
{
    setFocus(Qt::MouseFocusReason);
    if (FShowNew && OnNew)
        OnNew(this);
}

// ---- following the dataset -----------------------------------------------------------------

void TRecherche::DataSetChanged()
{
    // EAction runs whether or not the box has the focus, and before the text is refreshed. The
    // text itself is left alone under the focus, where it belongs to the search being typed.
    if (EAction)
        Guarded([this] { EAction(this); });
    if (FDataSet && FDataSet->Active() && !FField.isEmpty() && !hasFocus())
        showCurrent();
}

void TRecherche::EditingChanged()
{
    // A loop that holds the controls (thousands of rows edited and posted) is shown once, when
    // it lets them go.
    if (!FDataSet || FDataSet->ControlsDisabled())
        return;
    const TDataSetState s = FDataSet->State();
    if (s != dsEdit && s != dsInsert && !hasFocus() && isVisible() && !FField.isEmpty())
        showCurrent();
}

void TRecherche::ActiveChanged()
{
    if (!hasFocus() && FDataSet && FDataSet->Active() && !FField.isEmpty())
        showCurrent();
}
