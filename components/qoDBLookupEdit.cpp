/*
 * Lets an operator type or pick a label from a lookup dataset while the record's field stores the
 * matching key. Typing reaches Change(), which searches the lookup rows and completes the text;
 * ShowPW() opens the list, and AcceptRow() and CancelLookup() write the field. In the other
 * direction DataChange() and RefreshValues() turn the stored key back into a label. All of these
 * move the same lookup cursor, so UpdatingText and UpdatingData keep the edit's own writes from
 * coming back as input, and FOwnFilter remembers a filter typed here. CanLookup() requires the
 * focus, so code that starts a lookup takes the focus first.
 */
#include "components/qoDBLookupEdit.h"
#include "platform/Guard.h"

#include "components/TitleButton.h"
#include "components/qoGraphics.h"
#include "components/qoHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>

namespace
{
// Sets a flag for the length of a scope and puts it back, even when the scope throws:
// no operation of the edit may leave its guards raised.
class Raise
{
public:
    explicit Raise(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    // Puts back the earlier value rather than false, so guards can nest: when setTextGuarded()
    // runs inside a scope that already raised UpdatingText, the flag is still up after it returns.
    ~Raise() { m_flag = m_old; }
    Raise(const Raise &) = delete;
    Raise &operator=(const Raise &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// Upper case of the letters a to z only, as the label comparisons of the edit use it.
QString asciiUpper(const QString &s)
{
    // The length never changes, so left(P) of the result lines up with left(P) of the source.
    // Accented letters pass through as they are: "é" and "É" stay different.
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

// Decides whether two keys are the same although the two datasets may hold them in different
// types. Null equals only null. If at least one side has a numeric type and both convert, they are
// compared as numbers, so the integer 5 equals the string "5.0"; two strings are compared as text,
// so "05" and "5" differ.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool ok1 = false, ok2 = false;
    const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
    const auto numeric = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Short ||
               t == QMetaType::Float;
    };
    if (ok1 && ok2 && (numeric(a) || numeric(b)))
        return x == y;
    return a.toString() == b.toString();
}

Qt::Alignment qtAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

// ---- TLookupTitle --------------------------------------------------------------------------

TLookupTitle::TLookupTitle(TLookupColumn *Column) : FColumn(Column), FFont(Column->Font()) {}

// Passes the caption on to the dataset field's display label, but only while the list's data link
// is active and the column resolves to a field. Otherwise the caption is just kept in the title.
void TLookupTitle::renameField(const QString &caption)
{
    TqoDBLookupEdit *e = FColumn->Editor();
    if (e && e->FLookupWindow && e->FLookupWindow->DataLink->Active())
        if (TField *f = FColumn->Field())
            f->setDisplayLabel(caption);
}

void TLookupTitle::setCaption(const QString &c)
{
    if (c == FCaption)
        return;
    FCaption = c;
    renameField(c);
}

void TLookupTitle::setDefaultCaption(const QString &c)
{
    if (c == FDefaultCaption)
        return;
    FDefaultCaption = c;
    renameField(c);
}

// The column's font is copied at the moment of the call; a later change of that font does not
// reach the title by itself. Passing false keeps the font the title has now.
void TLookupTitle::setParentFont(bool v)
{
    FParentFont = v;
    if (v)
        FFont = FColumn->Font();
}

// Copies the members directly instead of going through setCaption(), so no display label of a
// dataset field is renamed. FColumn is left alone: the title stays with its own column.
void TLookupTitle::Assign(const TLookupTitle &Source)
{
    FDefaultCaption = Source.FDefaultCaption;
    FCaption = Source.FCaption;
    FFont = Source.FFont;
    FParentFont = Source.FParentFont;
    FColor = Source.FColor;
    FAlignment = Source.FAlignment;
}

// ---- TLookupColumn -------------------------------------------------------------------------

TLookupColumn::TLookupColumn(TqoLookupColumns *Collection) : FCollection(Collection)
{
    if (TqoDBLookupEdit *e = Editor()) {
        FColor = e->palette().color(QPalette::Base);
        FFont = e->font();
    }
    // Has to come after FFont is set, because the title's constructor copies the column's font.
    FLookupTitle = std::make_unique<TLookupTitle>(this);
}

TLookupColumn::~TLookupColumn() = default;

TqoDBLookupEdit *TLookupColumn::Editor() const
{
    return FCollection ? FCollection->Editor() : nullptr;
}

// Resolves the column's field by name and caches it in FField. The cache is checked on every call,
// since the lookup dataset or its fields may have been replaced meanwhile. Returns null without a
// lookup dataset, without a field name, or when the name is not found.
TField *TLookupColumn::Field() const
{
    TqoDBLookupEdit *e = Editor();
    TDataSet *L = e ? e->lookupDataSet() : nullptr;
    if (!L) {
        FField = nullptr;
        return nullptr;
    }
    // LiveField() must be asked first: only after it has confirmed the cached pointer may the
    // field's name be read through it.
    if (LiveField(L, FField) && FField->FieldName().compare(FFieldName, Qt::CaseInsensitive) == 0)
        return FField;
    FField = nullptr;
    // A closed dataset without fields is not searched; the column stays unresolved and a later
    // call tries again.
    if (!FFieldName.isEmpty() && (L->Active() || L->FieldCount() > 0))
        FField = L->FindField(FFieldName);
    return FField;
}

// Null drops only the cached pointer. The name stays, so the next Field() call looks the field up
// again.
void TLookupColumn::setField(TField *f)
{
    FField = f;
    if (f)
        FFieldName = f->FieldName();
}

void TLookupColumn::setFieldName(const QString &name)
{
    FFieldName = name;
    FField = nullptr;
    // Called for its side effect of filling FField; a name that cannot be resolved yet is no
    // error.
    Field();
}

// Ignored while the column sizes itself.
void TLookupColumn::setWidth(int w)
{
    if (FAutoSize || FAutoWidth)
        return;
    // qBound() needs a lower limit no greater than the upper one, hence the qMax(). With a minimum
    // of 50 and a maximum of 30 the range becomes 50 to 50, and the width is 50.
    FWidth = qBound(FMinWidth, w, qMax(FMinWidth, FMaxWidth));
}

void TLookupColumn::setMinWidth(int w)
{
    FMinWidth = w;
    if (!FAutoSize && FWidth < w)
        FWidth = w;
}

void TLookupColumn::setMaxWidth(int w)
{
    FMaxWidth = w;
    if (!FAutoSize && FWidth > w)
        FWidth = w;
}

// Auto width and auto size exclude each other: switching one on switches the other off. Switching
// one off does not bring the other back.
void TLookupColumn::setAutoWidth(bool v)
{
    FAutoWidth = v;
    if (v)
        FAutoSize = false;
}

void TLookupColumn::setAutoSize(bool v)
{
    FAutoSize = v;
    // With auto size off the stored width counts again. The limits may have moved while it was on,
    // since setMinWidth() and setMaxWidth() do not touch the width then, so it is brought back
    // into range here.
    if (v)
        FAutoWidth = false;
    else
        FWidth = qBound(FMinWidth, FWidth, qMax(FMinWidth, FMaxWidth));
}

// Takes the editor's base colour once, at the call. Without an editor the flag is set and the
// colour stays as it was.
void TLookupColumn::setParentColor(bool v)
{
    FParentColor = v;
    if (v)
        if (TqoDBLookupEdit *e = Editor())
            FColor = e->palette().color(QPalette::Base);
}

void TLookupColumn::setParentFont(bool v)
{
    FParentFont = v;
    if (v)
        if (TqoDBLookupEdit *e = Editor())
            FFont = e->font();
}

// Text "City" and name "c1" give "<c1> City"; without a name it is "City", and without a text the
// class name stands in for it.
QString TLookupColumn::DisplayName() const
{
    const QString base = FText.isEmpty() ? QStringLiteral("TLookupColumn") : FText;
    return FName.isEmpty() ? base : QStringLiteral("<") + FName + QStringLiteral("> ") + base;
}

// Copies look and handlers only. Field name, name, visibility and title are not included;
// TqoLookupColumns::Assign() copies those itself. A new property of the column has to be added to
// one of the two.
void TLookupColumn::Assign(const TLookupColumn &Source)
{
    if (&Source == this)
        return;
    FText = Source.FText;
    FAutoSize = Source.FAutoSize;
    FAutoWidth = Source.FAutoWidth;
    FMinWidth = Source.FMinWidth;
    FMaxWidth = Source.FMaxWidth;
    FWidth = Source.FWidth;
    FColor = Source.FColor;
    FParentColor = Source.FParentColor;
    FCursor = Source.FCursor;
    FFont = Source.FFont;
    FParentFont = Source.FParentFont;
    FHint = Source.FHint;
    FImageIndex = Source.FImageIndex;
    FPopupMenu = Source.FPopupMenu;
    OnClick = Source.OnClick;
    OnDblClick = Source.OnDblClick;
}

// ---- TqoLookupColumns ----------------------------------------------------------------------

TqoLookupColumns::TqoLookupColumns(TqoDBLookupEdit *E) : FEditor(E) {}

TqoLookupColumns::~TqoLookupColumns() = default;

// The collection owns the column. Each one is allocated separately, so the returned pointer stays
// valid as further columns are added, until the column is deleted or the collection is cleared.
TLookupColumn *TqoLookupColumns::Add()
{
    FItems.push_back(std::make_unique<TLookupColumn>(this));
    return FItems.back().get();
}

// The comparison is case-sensitive, unlike the field name comparisons in this unit. With duplicate
// names the first column wins; null means no match.
TLookupColumn *TqoLookupColumns::GetByName(const QString &Name) const
{
    for (const auto &c : FItems)
        if (c->Name() == Name)
            return c.get();
    return nullptr;
}

void TqoLookupColumns::Assign(const TqoLookupColumns &Source)
{
    // Without this test, assigning a collection to itself would destroy the columns it is about to
    // copy.
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &src : Source.FItems) {
        TLookupColumn *c = Add();
        // The name is resolved against this collection's own editor, so the copy never shares the
        // source's cached field pointer.
        c->setFieldName(src->FieldName());
        c->setName(src->Name());
        c->setVisible(src->Visible());
        c->LookupTitle()->Assign(*src->LookupTitle());
        c->Assign(*src);
    }
}

// ---- TqoDBLookupEdit -----------------------------------------------------------------------

TqoDBLookupEdit::TqoDBLookupEdit(QWidget *parent) : QLineEdit(parent)
{
    // The buttons are children of the edit, which deletes them. Their place and visibility are
    // left to SetEditRect().
    const auto makeButton = [this](const char *name, const char *picture, const QString &hint) {
        auto *b = new TBarButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(20, 20);
        b->LoadPNG(QString::fromLatin1(picture));
        b->setToolTip(hint);
        b->setColor(palette().color(QPalette::Base));
        b->setBarColor(b->Color());
        return b;
    };
    FSearch = makeButton("Search", "FINDELT", QStringLiteral("Rechercher (F3)"));
    FTitle = new TTitleButton(this);
    FTitle->setObjectName(QStringLiteral("Title"));
    FTitle->setCursor(Qt::ArrowCursor);
    FCancel = makeButton("Cancel", "CANCELELT", QStringLiteral("Annuler (Esc. /Echap)"));
    FNew = makeButton("New", "NEWELT", QStringLiteral("Nouveau (F2)"));
    FDown = makeButton("Down", "DOWNELT", QString());

    connect(FDown, &TBarButton::clicked, this, [this] { Guarded([this] { ShowPW(FDown); }); });
    connect(FSearch, &TBarButton::clicked, this, [this] {
        Guarded([this] {
            // The focus comes before the test because CanLookup() is false without it. The New
            // button below relies on the same order.
            setFocus(Qt::MouseFocusReason);
            if (CanLookup() && OnSearch)
                OnSearch(FSearch);
        });
    });
    connect(FCancel, &TBarButton::clicked, this, [this] { Guarded([this] { CancelLookup(); }); });
    connect(FNew, &TBarButton::clicked, this, [this] {
        Guarded([this] {
            setFocus(Qt::MouseFocusReason);
            if (CanLookup() && FLookupModeActive && FShowNew && OnNew)
                OnNew(this);
        });
    });
    connect(FTitle, &TTitleButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });

    FLookupWindow = new TqoLookupWindow(this);
    FLookupWindow->setObjectName(QStringLiteral("LookupWindow"));
    // A click in the list accepts the current row just as Enter does; the sender passed on to the
    // events is then the list instead of the edit.
    FLookupWindow->OnClick = [this](QObject *) { AcceptRow(FLookupWindow); };
    FColumns = std::make_unique<TqoLookupColumns>(this);
    FDataLink = std::make_unique<TqoFieldDataLink>();
    FDataLink->setControl(this);
    FDataLink->OnDataChange = [this] { DataChange(); };
    connect(this, &QLineEdit::textChanged, this, [this] { Guarded([this] { Change(); }); });
    {
        // textChanged is already connected here, so the guard keeps a signal from clear() out of
        // Change().
        Raise guard(UpdatingText);
        clear();
    }
    SetEditRect();
}

TqoDBLookupEdit::~TqoDBLookupEdit()
{
    qApp->removeEventFilter(this);
    // The callback is detached before the link goes, so that tearing down the link cannot call
    // DataChange() on an edit that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink.reset();
}

TDataSet *TqoDBLookupEdit::lookupDataSet() const
{
    return FLookupSource ? FLookupSource->DataSet() : nullptr;
}

TDataSet *TqoDBLookupEdit::recordDataSet() const
{
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

void TqoDBLookupEdit::setDataSource(TDataSource *ds)
{
    FDataLink->setDataSource(ds);
}

void TqoDBLookupEdit::setLookupSource(TDataSource *ds)
{
    FLookupSource = ds;
}

void TqoDBLookupEdit::setOnKeyDown(std::function<void(QObject *, int &, Qt::KeyboardModifiers)> handler)
{
    FOnKeyDown = std::move(handler);
    // The property depends on whether a handler is set, so it has to be recomputed with each
    // change of the handler.
    updateOwnKeyHandler();
}

// The main window moves the focus on Enter unless the control answers Enter itself: this
// edit does while its list is open (Enter accepts the row) or when the form handles keys.
void TqoDBLookupEdit::updateOwnKeyHandler()
{
    setProperty("OwnKeyHandler", bool(FOnKeyDown) || PopupVisible());
}

// Defines setters that store a value and lay the edit out again. This also serves the title's
// caption, colour and picture, because SetEditRect() is what hands them to FTitle.
#define LOOKUP_LOOK_SETTER(Name, Type, member)                                                               \
    void TqoDBLookupEdit::set##Name(Type v)                                                                  \
    {                                                                                                        \
        member = v;                                                                                          \
        SetEditRect();                                                                                       \
    }
LOOKUP_LOOK_SETTER(LookupModeActive, bool, FLookupModeActive)
LOOKUP_LOOK_SETTER(EscapeClear, bool, FEscapeClear)
LOOKUP_LOOK_SETTER(ShowSearch, bool, FShowSearch)
LOOKUP_LOOK_SETTER(ShowNew, bool, FShowNew)
LOOKUP_LOOK_SETTER(ShowTitle, bool, FShowTitle)
LOOKUP_LOOK_SETTER(TitleCaption, const QString &, FTitleCaption)
LOOKUP_LOOK_SETTER(TitleWidth, int, FTitleWidth)
LOOKUP_LOOK_SETTER(TitleColor, const QColor &, FTitleColor)
LOOKUP_LOOK_SETTER(ColorDepth, int, FColorDepth)
LOOKUP_LOOK_SETTER(TitlePicture, const QImage &, FTitlePicture)
#undef LOOKUP_LOOK_SETTER

void TqoDBLookupEdit::setFieldAlignment(TAlignment a)
{
    // The value is kept in its own type so that DataChange() and RefreshValues() can compare it
    // with the display field's alignment.
    FAlignment = a;
    setAlignment(qtAlignment(a));
    SetEditRect();
}

bool TqoDBLookupEdit::PopupVisible() const
{
    return FLookupWindow && FLookupWindow->isVisible();
}

// With a selection its end counts, not the cursor. In "Paris" with "ris" selected this is true (5
// equals the length) while BofLine() is false (the selection starts at 2). In an empty text both
// are true, so Left and Right can each leave the edit.
bool TqoDBLookupEdit::EofLine() const
{
    return hasFocus() && (hasSelectedText() ? selectionEnd() : cursorPosition()) == text().length();
}

bool TqoDBLookupEdit::BofLine() const
{
    return hasFocus() && (hasSelectedText() ? selectionStart() : cursorPosition()) == 0;
}

// Tells whether a lookup is possible right now: the edit has the focus, both datasets are open and
// the three field names are set. FLookupModeActive is not part of it, so callers that depend on
// the mode test it themselves.
bool TqoDBLookupEdit::CanLookup() const
{
    TDataSet *L = lookupDataSet();
    TDataSet *R = recordDataSet();
    return hasFocus() && !FLookupDisplay.isEmpty() && L && L->Active() && R && R->Active() &&
           !DataField().isEmpty() && !FLookupField.isEmpty();
}

// Calling an empty std::function throws, so events without a handler are skipped here.
void TqoDBLookupEdit::fire(const std::function<void(QObject *)> &event, QObject *sender)
{
    if (event)
        event(sender);
}

void TqoDBLookupEdit::setTextGuarded(const QString &t)
{
    Raise guard(UpdatingText);
    setText(t);
}

// Brings the lookup dataset to the edit's index, setting it only if it differs. An empty
// FIndexName normally leaves the dataset's index alone; with evenWhenEmpty it is applied too and
// so removes that index. Arrow keys and wheel ask for this, typing does not.
void TqoDBLookupEdit::alignIndex(bool evenWhenEmpty)
{
    TDataSet *L = lookupDataSet();
    if (!L || (FIndexName.isEmpty() && !evenWhenEmpty))
        return;
    if (L->IndexName().compare(FIndexName, Qt::CaseInsensitive) != 0)
        L->setIndexName(FIndexName);
}

// Switches off whatever filter is active, typed here or not. Callers that must spare a filter set
// elsewhere test FOwnFilter first.
void TqoDBLookupEdit::switchOffFilter()
{
    TDataSet *L = lookupDataSet();
    if (L && L->Filtered())
        L->setFiltered(false);
    FOwnFilter = false;
}

// Fetches the label from the server, so the lookup cursor need not be moved to the key. False
// means that nothing was shown and the caller must search the rows itself: the option is off, the
// display field is no text, or the server lookup did not succeed. The text is set without a guard,
// so the caller has to hold UpdatingText.
bool TqoDBLookupEdit::showServerLabel(TDataSet *L, TField *D, const QVariant &Key, const QString &EmptyText)
{
    QVariant label;
    if (!FLabelFromServer || !D->IsText() || !L->LookupOnServer(FLookupField, Key, FLookupDisplay, label))
        return false;
    setText(label.isNull() ? EmptyText : label.toString());
    return true;
}

// On success the lookup dataset stands on the found row, so the label can be read from its display
// field straight away. Option 0 asks for the whole value, neither partial nor case-insensitive.
bool TqoDBLookupEdit::locateKey(const QVariant &value)
{
    TDataSet *L = lookupDataSet();
    return L && L->Locate(FLookupField, value, 0);
}

// May be called whether or not the list is open. The window is hidden first because
// updateOwnKeyHandler() reads PopupVisible().
void TqoDBLookupEdit::hideList()
{
    if (FLookupWindow->isVisible())
        FLookupWindow->hide();
    qApp->removeEventFilter(this);
    updateOwnKeyHandler();
}

// ---- typing --------------------------------------------------------------------------------

void TqoDBLookupEdit::Change()
{
    if (UpdatingText || !FLookupModeActive || !hasFocus() || !isVisible())
        return;
    TDataSet *L = lookupDataSet();
    TDataSet *R = recordDataSet();
    if (!L || !L->Active() || !R || !R->Active() || FLookupDisplay.isEmpty() || text().isEmpty())
        return;
    // Stays up to the end of the method: each setText() below emits textChanged and would
    // otherwise start another search.
    Raise guard(UpdatingText);
    fire(OnBeforeList, this);
    TField *D = L->FieldByName(FLookupDisplay);
    alignIndex(false);
    TField *K = L->FieldByName(FLookupField);
    const QVariant oldKey = K->Value();
    // Marks the row from before the search, to return to if the search ends on a row that does not
    // fit.
    const TBookmark mark = L->GetBookmark();
    const QString typed = text();

    // A leading slash makes the text a filter instead of a prefix. FOwnFilter records whether a
    // filter is now on, so that AcceptRow() and DataChange() know they may remove it.
    if (typed.startsWith(QLatin1Char('/')) && FAcceptSlash) {
        LikeFilter(true, L, typed, FLookupDisplay, QString());
        FOwnFilter = L->Filtered();
        if (!sameValue(K->Value(), oldKey))
            fire(OnScroll, this);
        return;
    }

    // Only the text before the cursor counts as typed; what follows it is usually left from an
    // earlier completion.
    const int P = cursorPosition();
    const QString prefix = typed.left(P);
    // An exact match is preferred. If the row then current does not begin with the prefix, a
    // second search accepts a partial match in either case.
    L->Locate(FLookupDisplay, prefix, 0);
    if (asciiUpper(D->AsString().left(P)) != asciiUpper(prefix))
        L->Locate(FLookupDisplay, prefix, loCaseInsensitive | loPartialKey);
    // P is at least 1 in this branch, since an empty prefix matches every label. Say the current
    // label is "Paris" and "Pax" was typed: P is 3 and no label fits. "Paris" comes back, from is
    // 2, and setSelection(5, -3) selects "ris" with the cursor after "Pa", as before the x.
    if (asciiUpper(D->AsString().left(P)) != asciiUpper(prefix)) {
        // Nothing starts with the text: the character just typed is refused and the rest
        // of the current label is offered.
        if (asciiUpper(D->AsString().left(P - 1)) != asciiUpper(prefix.left(P - 1))) {
            try {
                L->GotoBookmark(mark);
            } catch (const std::exception &) {
            }
        }
        const QString label = D->AsString();
        setText(label);
        const int from = qMax(0, P - 1);
        setSelection(int(label.length()), from - int(label.length()));
    } else if (typed != D->AsString()) {
        // The negative length selects backwards, which leaves the cursor at P. With "Pa" typed and
        // "Paris" found, setSelection(5, -3) selects "ris" and the cursor stays at 2. If the text
        // already equals the label, nothing is left to offer and this branch is skipped.
        const QString label = D->AsString();
        setText(label);
        setSelection(int(label.length()), P - int(label.length()));
    }
    if (!sameValue(K->Value(), oldKey))
        fire(OnScroll, this);
}

// ---- the list ------------------------------------------------------------------------------

void TqoDBLookupEdit::ShowPW(QObject *)
{
    setFocus(Qt::OtherFocusReason);
    if (!FLookupModeActive || !CanLookup())
        return;
    TDataSet *L = lookupDataSet();
    // Fires on opening only, before any row is read, so a handler can still prepare the lookup
    // data.
    if (!PopupVisible())
        fire(OnBeforeList, this);
    if (PopupVisible()) {
        hideList();
        Raise guard(UpdatingText);
        TField *F = Field();
        if (!F || F->IsNull() || F->AsString() == FEmptyValue) {
            setText(QString());
        } else {
            // With a filter on, the stored key might lie outside the visible rows and not be
            // found.
            if (L->Filtered())
                switchOffFilter();
            if (!FLookupDisplay.isEmpty() && locateKey(F->Value()))
                setText(L->FieldByName(FLookupDisplay)->AsString());
        }
        return;
    }

    const int W = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TqoLookupWindow *list = FLookupWindow;
    list->setDataSource(FLookupSource);
    list->OnDraw = OnDraw;
    list->setShowTitle(fShowGridHeader);
    list->setActiveRowLines(FActiveRowLines);
    // The list's columns are rebuilt at each opening, so changes made to FColumns in between take
    // effect here.
    list->Columns().Clear();
    list->resize(list->width(), 250);
    const QColor editColor = palette().color(QPalette::Base);
    list->setColor(editColor);

    // A column sized to its content is as wide as its widest text among the first rows.
    const auto contentWidth = [this, list](const TLookupColumn *lc) {
        const TDataSet *rows = lookupDataSet();
        const TField *f = rows && rows->Active() ? rows->FindField(lc->FieldName()) : nullptr;
        const QFontMetrics fm(list->font());
        int w = fm.horizontalAdvance(lc->LookupTitle()->Caption());
        if (f)
            for (int row = 0, count = qMin(rows->RecordCount(), 500); row < count; ++row)
                w = qMax(w, fm.horizontalAdvance(rows->displayTextAt(row, f)));
        // Adds room around the text: a widest text of 80 pixels with an average character of 7
        // gives 80 + 14 + 4 = 98. Reading stops at 500 rows to keep the opening quick on long
        // lists.
        return w + 2 * fm.averageCharWidth() + 4;
    };
    // total sums the column widths; offset is the width of the columns before the display column,
    // plus one. The list is moved left by offset, so the display column lies under the edit. With
    // widths 60, 200 and 80 and the second one the display column, offset stops at 61 and total
    // reaches 340.
    int total = 0, offset = 0;
    bool displayMet = false;
    int visibleColumns = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TLookupColumn *lc = FColumns->GetItem(i);
        if (!lc->Visible())
            continue;
        ++visibleColumns;
        TFieldColumn *c = list->AddColumn();
        c->setFieldName(lc->FieldName());
        if (lc->FieldName().toUpper() == FLookupDisplay.toUpper()) {
            c->setColor(editColor);
            c->setWidth(lc->AutoSize() ? contentWidth(lc) : width());
            displayMet = true;
        } else {
            c->setColor(lc->Color());
            c->setWidth(lc->AutoSize() ? contentWidth(lc) : lc->Width());
        }
        total += c->Width();
        if (!displayMet)
            offset = total + 1;
    }
    // The display field is not among the visible columns, so the list simply starts at the edit's
    // left side.
    if (!displayMet)
        offset = 0;
    // Without a visible column the list shows the display field alone. The scroll bar is taken off
    // the width because it is added again on resizing: an edit of 200 with a bar of 17 gives a
    // column of 183, and 200 plus the border for the list.
    if (FColumns->Count() == 0 || visibleColumns == 0) {
        offset = 0;
        TFieldColumn *c = list->AddColumn();
        c->setColor(editColor);
        if (!FLookupDisplay.isEmpty())
            c->setFieldName(FLookupDisplay);
        c->setWidth(width() - W);
        total = c->Width();
    }

    const QPoint origin = mapToGlobal(QPoint(0, 0));
    int X = origin.x() - offset;
    int Y = origin.y() + height();
    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenHeight = scr ? scr->geometry().height() : 768;
    // If 250 pixels do not fit below the edit, the list goes above it. On a screen 1080 high, an
    // edit at 900 with height 24 gives Y = 924; 1174 is too low, so Y becomes 924 - 274 = 650 and
    // the list ends at 900, the edit's upper side.
    if (screenHeight < Y + 250)
        Y -= height() + 250;
    // Room for the list's own border, so the columns given fit without a horizontal bar.
    list->resize(total + W + 2 * list->frameWidth(), 250);
    list->Show(QPoint(X, Y));
    // The filter sits on the application because a click on any other widget must close the list;
    // hideList() takes it off again. The key property is updated after Show() since it depends on
    // the list being visible.
    qApp->installEventFilter(this);
    updateOwnKeyHandler();
}

// Stores the key of the lookup dataset's current row in the record's field, shows its label and
// closes the list. Click and Enter both come here.
void TqoDBLookupEdit::AcceptRow(QObject *Sender)
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (!FLookupModeActive)
        return;
    try {
        // UpdatingData keeps DataChange() from reacting to the field written below. Both guards
        // are still up while the events fire, and down again before the catch block runs.
        Raise dataGuard(UpdatingData);
        Raise textGuard(UpdatingText);
        TDataSet *R = recordDataSet();
        TDataSet *L = lookupDataSet();
        if (!R || !L)
            return hideList();
        TField *F = R->FieldByName(DataField());
        TField *K = L->Active() ? L->FieldByName(FLookupField) : nullptr;
        // Called only where a value is really written, so accepting the row already stored does
        // not put the record into edit state.
        const auto editRecord = [R] {
            if (R->State() != dsEdit && R->State() != dsInsert)
                R->Edit();
        };
        bool written = false, chosen = false;
        // No usable row, because the lookup is closed or empty, has no current row or its key is
        // null, means the field is emptied with FEmptyValue.
        if (!K || L->IsEmpty() || L->RecNo() < 1 || K->IsNull()) {
            editRecord();
            F->setAsString(FEmptyValue);
            written = true;
        } else {
            chosen = true;
            const QVariant key = K->Value();
            if (F->IsNull() || !sameValue(F->Value(), key)) {
                editRecord();
                F->setValue(key);
                written = true;
            }
            if (!FLookupDisplay.isEmpty()) {
                TField *D = L->FieldByName(FLookupDisplay);
                if (!D->IsNull() && text() != D->AsString())
                    setText(D->AsString());
            }
        }
        // The filter typed to find the row has served: left on, it would hide the label of
        // every record whose key lies outside it.
        if (FOwnFilter) {
            switchOffFilter();
            // Removing the filter can change the current row, so the cursor is set back to the
            // chosen key before the events fire.
            if (chosen)
                locateKey(F->Value());
        }
        // OnChange is reserved for a value really written. Accepting the row already stored fires
        // just OnScroll and OnLookupValueChanged.
        if (written) {
            fire(OnScroll, Sender);
            fire(OnLookupValueChanged, Sender);
            fire(OnChange, Sender);
        } else if (chosen) {
            fire(OnScroll, Sender);
            fire(OnLookupValueChanged, Sender);
        }
        hideList();
    } catch (...) {
        // The refusal goes to the application's handler; the edit is left usable: guards
        // down, list closed, the label of the field's value shown.
        hideList();
        // A second failure while restoring the label is swallowed, so the first exception is the
        // one thrown on.
        try {
            RefreshValues();
        } catch (...) {
        }
        throw;
    }
}

// Goes back one step at a time. With the list open it only closes the list; a further call then
// empties the field or restores its label, depending on FEscapeClear.
void TqoDBLookupEdit::CancelLookup()
{
    if (!CanLookup() || PopupVisible()) {
        hideList();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    if (!FLookupModeActive) {
        setTextGuarded(QString());
        return;
    }
    try {
        Raise textGuard(UpdatingText);
        TDataSet *L = lookupDataSet();
        TDataSet *R = recordDataSet();
        if (L->Filtered())
            switchOffFilter();
        TField *F = R->FieldByName(DataField());
        // With FEscapeClear the record itself is changed: it goes into edit state and the field
        // receives FEmptyValue. Otherwise just the text changes, back to the stored key's label,
        // or to blank if the key has no row.
        if (FEscapeClear) {
            Raise dataGuard(UpdatingData);
            if (R->State() != dsEdit && R->State() != dsInsert)
                R->Edit();
            F->setAsString(FEmptyValue);
            setText(FDisplayEmpty);
        } else if (locateKey(F->Value())) {
            setText(L->FieldByName(FLookupDisplay)->AsString());
        } else {
            setText(QString());
        }
        fire(OnScroll, this);
    } catch (...) {
        try {
            RefreshValues();
        } catch (...) {
        }
        throw;
    }
    setFocus(Qt::OtherFocusReason);
}

// ---- showing the field's value -------------------------------------------------------------

void TqoDBLookupEdit::DataChange()
{
    // AcceptRow() and CancelLookup() raise UpdatingData while they write the field and set the
    // text themselves.
    if (UpdatingData || !FLookupModeActive || FLookupDisplay.isEmpty())
        return;
    TDataSet *L = lookupDataSet();
    TField *D = L && L->Active() ? L->FindField(FLookupDisplay) : nullptr;
    if (!D) {
        setTextGuarded(FDisplayEmpty);
        return;
    }
    if (FAlignment != D->Alignment()) {
        setTextGuarded(QString());
        setFieldAlignment(D->Alignment());
    }
    Raise guard(UpdatingText);
    // FDisplayEmpty stands in for an empty value only without the focus; with it the text is
    // blank, ready for typing.
    const QString emptyText = hasFocus() ? QString() : FDisplayEmpty;
    if (!DataSource())
        return;
    TDataSet *R = recordDataSet();
    if (!R) {
        setFieldAlignment(taLeftJustify);
        return;
    }
    if (!R->Active()) {
        setText(QString());
        return;
    }
    TField *F = Field();
    if (!F || F->IsNull() || F->AsString() == FEmptyValue) {
        setText(emptyText);
        return;
    }
    TField *K = L->FindField(FLookupField);
    // If the lookup cursor already stands on the key, neither the server nor a search is needed.
    bool found = K && sameValue(K->Value(), F->Value());
    if (!found && showServerLabel(L, D, F->Value(), emptyText))
        return;
    if (!found)
        found = locateKey(F->Value());
    if (!found && FOwnFilter && L->Filtered()) {
        // A filter typed here earlier must not hide the label of the record shown now.
        switchOffFilter();
        found = locateKey(F->Value());
    }
    if (!found)
        setText(emptyText);
    else
        setText(hasFocus() ? D->AsString() : D->DisplayText());
}

// Finds the label in the same order as DataChange(), but does not look at UpdatingData, so it also
// works on demand. AcceptRow() and CancelLookup() use it to restore the text after a failure.
void TqoDBLookupEdit::RefreshValues()
{
    if (!FLookupModeActive)
        return;
    TDataSet *L = lookupDataSet();
    TField *D = L && L->Active() ? L->FieldByName(FLookupDisplay) : nullptr;
    if (!D) {
        setTextGuarded(FDisplayEmpty);
        return;
    }
    if (FAlignment != D->Alignment()) {
        setTextGuarded(QString());
        setFieldAlignment(D->Alignment());
    }
    Raise guard(UpdatingText);
    const QString emptyText = hasFocus() ? QString() : FDisplayEmpty;
    if (!DataSource()) {
        setFieldAlignment(taLeftJustify);
        return;
    }
    TDataSet *R = recordDataSet();
    if (!R) {
        setText(QString());
        return;
    }
    TField *F = Field();
    if (!F || F->IsNull() || F->AsString() == FEmptyValue) {
        setText(emptyText);
        return;
    }
    TField *K = L->FindField(FLookupField);
    const bool read = K && sameValue(K->Value(), F->Value());
    if (!read && showServerLabel(L, D, F->Value(), emptyText))
        return;
    bool found = read || locateKey(F->Value());
    if (!found && FOwnFilter && L->Filtered()) {
        switchOffFilter();
        found = locateKey(F->Value());
    }
    setText(!found ? emptyText : hasFocus() ? D->AsString() : D->DisplayText());
}

// Removes every column bound to the field, ignoring case and surrounding blanks. It runs from the
// end so that a deletion does not shift the columns still to be visited.
void TqoDBLookupEdit::DeleteField(const QString &FieldName)
{
    const QString wanted = FieldName.trimmed().toUpper();
    for (int i = FColumns->Count() - 1; i >= 0; --i)
        if (FColumns->GetItem(i)->FieldName().trimmed().toUpper() == wanted)
            FColumns->Delete(i);
}

// ---- focus ---------------------------------------------------------------------------------

void TqoDBLookupEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // The Search and New buttons are shown only with the focus, so each change of focus needs a
    // new layout.
    SetEditRect();
    // The window coming back to the front is no entry into the edit: what was typed stays.
    if (!FLookupModeActive || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    Guarded([this] {
        if (CanLookup()) {
            {
                // For an empty field this removes the FDisplayEmpty text, which must not be taken
                // for typed input. A label already shown is kept. The guard ends before OnScroll
                // fires.
                Raise guard(UpdatingText);
                TField *F = Field();
                if (!F || F->IsNull() || F->AsString() == FEmptyValue)
                    setText(QString());
            }
            fire(OnScroll, this);
        } else {
            setTextGuarded(QString());
        }
    });
}

void TqoDBLookupEdit::showFieldLabelOnLeave()
{
    TDataSet *L = lookupDataSet();
    TDataSet *R = recordDataSet();
    // As CanLookup, the focus aside: the focus is already leaving.
    if (!FLookupModeActive || FLookupDisplay.isEmpty() || !L || !L->Active() || !R || !R->Active() ||
        DataField().isEmpty() || FLookupField.isEmpty())
        return;
    {
        Raise guard(UpdatingText);
        TField *F = Field();
        if (!F || F->IsNull() || F->AsString() == FEmptyValue) {
            setText(FDisplayEmpty);
        } else {
            // Any filter goes, not just a typed one, since it could hide the stored key. If the
            // key still has no row, the text stays as it is.
            switchOffFilter();
            if (locateKey(F->Value()))
                setText(L->FieldByName(FLookupDisplay)->AsString());
        }
    }
    fire(OnScroll, this);
}

void TqoDBLookupEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Another window taking the keyboard is no exit from the edit: the activation change
    // decides about the list, and the typed text stays for the operator's return.
    if (e->reason() == Qt::ActiveWindowFocusReason) {
        SetEditRect();
        return;
    }
    hideList();
    SetEditRect();
    // The focus has already left when the toolkit says so: the label of the stored value
    // comes back, so the text never shows a row that was not chosen.
    Guarded([this] { showFieldLabelOnLeave(); });
}

// Closes the list without choosing: the text returns to the label of the stored value and the
// field is not written. When a lookup is no longer possible, only the list is closed.
void TqoDBLookupEdit::cancelMode()
{
    if (!FLookupModeActive)
        return;
    if (PopupVisible() && CanLookup()) {
        Raise guard(UpdatingText);
        TDataSet *L = lookupDataSet();
        TField *F = Field();
        if (!F || F->IsNull() || F->AsString() == FEmptyValue) {
            setText(FDisplayEmpty);
        } else {
            switchOffFilter();
            if (locateKey(F->Value()) && !FLookupDisplay.isEmpty()) {
                TField *D = L->FieldByName(FLookupDisplay);
                setText(D->IsNull() ? FDisplayEmpty : D->AsString());
            }
        }
    }
    hideList();
}

bool TqoDBLookupEdit::eventFilter(QObject *watched, QEvent *e)
{
    // The filter is on the whole application and sees each mouse press before its target does. The
    // press is not used up here, so the widget clicked still gets it.
    if (e->type() == QEvent::MouseButtonPress && PopupVisible()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The edit and FDown count as inside because their own press or click calls ShowPW(),
        // which closes an open list. If the list were closed here already, that call would open it
        // again.
        const bool ours =
            w && (w == this || w == FDown || w == FLookupWindow || FLookupWindow->isAncestorOf(w));
        if (w && !ours)
            Guarded([this] { cancelMode(); });
    }
    return QLineEdit::eventFilter(watched, e);
}

// ---- keys and mouse ------------------------------------------------------------------------

void TqoDBLookupEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    const Qt::KeyboardModifiers shift = e->modifiers();
    if (key == Qt::Key_Left && BofLine() && FPreviousControl)
        MoveFocusTo(FPreviousControl, key);
    else if (key == Qt::Key_Right && EofLine() && FNextControl)
        MoveFocusTo(FNextControl, key);
    // From here on a key of 0 means that the key has been used up.
    if (key == 0) {
        e->accept();
        return;
    }
    // The last step of most keys. The form's handler comes first and may set key to 0; a handler
    // that fails also uses the key up. A handler that puts another key in its place does not
    // change what is typed, as QLineEdit receives the original event.
    const auto platform = [&] {
        if (FOnKeyDown && !Guarded([&] { FOnKeyDown(this, key, shift); }))
            key = 0;
        if (key == 0 || key == Qt::Key_Escape) {
            e->accept(); // Escape is never typed into the text
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Not used here: the window, then the main window (the next field) answer it.
            e->ignore();
            return;
        }
        QLineEdit::keyPressEvent(e);
    };
    // Without a possible lookup the edit acts as a plain line edit, apart from the handling of
    // Enter and Escape above.
    if (!CanLookup()) {
        platform();
        return;
    }
    TDataSet *L = lookupDataSet();
    switch (key) {
    case Qt::Key_Backspace: {
        // Widens the offered selection by one character to the left, then lets QLineEdit delete
        // it. In "Paris" with "ris" selected P is 2, so setSelection(1, 4) selects "aris" and "P"
        // remains, which Change() completes anew. Without this, Backspace would delete just the
        // offered rest and Change() would offer it again. A slash filter is edited as ordinary
        // text.
        if (!text().startsWith(QLatin1Char('/'))) {
            const int P = hasSelectedText() ? selectionStart() : cursorPosition();
            Guarded([&] {
                if (!text().isEmpty() && !FLookupDisplay.isEmpty())
                    setTextGuarded(L->FieldByName(FLookupDisplay)->AsString());
                const int len = int(text().length());
                if (P == 0)
                    setSelection(0, len);
                else
                    setSelection(P - 1, len - (P - 1));
                if (!PopupVisible())
                    ShowPW(this);
            });
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (PopupVisible()) {
            // Enter has served to accept the row. Key 0 makes the event accepted, so the main
            // window does not move to the next field as well. With the list closed the key is kept
            // and passed on.
            key = 0;
            Guarded([this] { AcceptRow(this); });
        }
        platform();
        return;
    case Qt::Key_Escape:
        Guarded([this] { CancelLookup(); });
        platform();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        Guarded([&] {
            if (!PopupVisible())
                ShowPW(this);
            alignIndex(true);
            try {
                int moved = 0;
                if (key == Qt::Key_Up && !(L->RecNo() <= 1))
                    moved = L->MoveBy(-1);
                else if (key == Qt::Key_Down && !(L->RecNo() >= L->RecordCount() && L->IsFetchComplete()))
                    moved = L->MoveBy(1);
                if (moved != 0)
                    fire(OnScroll, this);
            } catch (const std::exception &) {
            }
            if (!FLookupDisplay.isEmpty()) {
                // The text follows the row under the cursor, but the field keeps its value until
                // the row is accepted.
                try {
                    setTextGuarded(L->FieldByName(FLookupDisplay)->AsString());
                } catch (const std::exception &) {
                }
            }
        });
        platform();
        return;
    // Moving within the text must not open the list, as the default branch would.
    case Qt::Key_Left:
    case Qt::Key_Right:
        platform();
        return;
    case Qt::Key_F2:
        if (FShowNew && OnNew) {
            // The key counts as used only when there is a handler to answer it; otherwise it goes
            // on like any other. F3 works the same way.
            key = 0;
            Guarded([this] { OnNew(this); });
        }
        platform();
        return;
    case Qt::Key_F3:
        if (FShowSearch && OnSearch) {
            key = 0;
            Guarded([this] { OnSearch(this); });
        }
        platform();
        return;
    // A modifier pressed alone types nothing, so it must not open the list.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        platform();
        return;
    default:
        // The list is opened before the character goes in, so the search that Change() then runs
        // already moves a visible list.
        if (!PopupVisible())
            Guarded([this] { ShowPW(this); });
        platform();
        return;
    }
}

void TqoDBLookupEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (focusPolicy() != Qt::NoFocus && isEnabled())
            setFocus(Qt::MouseFocusReason);
        // A second click closes the list again, since ShowPW() switches between open and closed.
        Guarded([this] { ShowPW(this); });
    }
    QLineEdit::mousePressEvent(e);
}

void TqoDBLookupEdit::wheelEvent(QWheelEvent *e)
{
    TDataSet *L = lookupDataSet();
    if (!FLookupModeActive || !PopupVisible() || !hasFocus() || !L || !L->Active()) {
        QLineEdit::wheelEvent(e);
        return;
    }
    bool moved = false;
    Guarded([&] {
        alignIndex(true);
        // One wheel event moves one row, whatever the size of its delta. Turning towards the user
        // gives a negative delta and goes to the next row.
        const int delta = e->angleDelta().y();
        if (delta < 0 && !L->Eof())
            moved = L->MoveBy(1) != 0;
        else if (delta > 0 && !L->Bof())
            moved = L->MoveBy(-1) != 0;
        if (!FLookupDisplay.isEmpty())
            setTextGuarded(L->FieldByName(FLookupDisplay)->AsString());
        fire(OnScroll, this);
    });
    // At either end of the rows the event is ignored, so a parent that scrolls can use it.
    if (moved)
        e->accept();
    else
        e->ignore();
}

void TqoDBLookupEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    SetEditRect();
}

void TqoDBLookupEdit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) {
        const QColor c = palette().color(QPalette::Base);
        // The title is missing here on purpose of its colour: it is painted from FTitleColor, not
        // from the palette.
        for (TBarButton *b : {FSearch, FNew, FCancel, FDown}) {
            b->setColor(c);
            b->setBarColor(c);
        }
    } else if (e->type() == QEvent::EnabledChange) {
        // The element type is spelled out because the title and the buttons are of different
        // classes.
        for (QWidget *b : std::initializer_list<QWidget *>{FSearch, FNew, FCancel, FDown, FTitle})
            b->setEnabled(isEnabled());
    }
}

bool TqoDBLookupEdit::event(QEvent *e)
{
    // Its window losing the keyboard closes the list (the window's children are told by a
    // deactivation, not by an activation change).
    if (e->type() == QEvent::WindowDeactivate && PopupVisible()) {
        // Some platforms activate every window they show, the list included: the keyboard
        // goes back to the edit's window and the list stays open under the edit. (The list
        // is a transient of that window, which Qt then counts as active already: the
        // activation is asked of the window itself.)
        QWindow *own = window()->windowHandle();
        if (QApplication::activeWindow() == FLookupWindow && own)
            own->requestActivate();
        else
            hideList();
    }
    return QLineEdit::event(e);
}

// Places the title at the left, the buttons at the right, and sets the text margins so that text
// never runs beneath them. Needed after anything that changes size, focus or the options shown.
void TqoDBLookupEdit::SetEditRect()
{
    // FDown is the last button the constructor makes, so once it is set the title and the other
    // buttons exist too.
    if (!FDown)
        return;
    const bool focus = hasFocus();
    const bool down = FLookupModeActive;
    const bool search = FShowSearch && focus && FLookupModeActive;
    const bool cancel = FEscapeClear;
    const bool newBtn = FShowNew && focus && FLookupModeActive;
    const int top = 0;
    const int h = qMax(1, height() - 3);
    int x = width() - 22;
    int right = 0;
    // Goes from the right edge leftwards, and hidden buttons take no space. At a width of 200 with
    // Down and Cancel shown, they stand at 178 and 158 and right is 40. When the focus brings
    // Search, it takes 158, Cancel moves to 138 and right becomes 60.
    for (auto [button, visible] :
         {std::pair<TBarButton *, bool>{FDown, down}, {FSearch, search}, {FCancel, cancel}, {FNew, newBtn}}) {
        if (visible) {
            button->setGeometry(x, top, 20, h);
            button->show();
            x -= 20;
            right += 20;
        } else {
            button->hide();
            // A hidden button is also parked just outside the left edge.
            button->move(-button->width(), top);
        }
    }
    int left = 0;
    if (FShowTitle) {
        FTitle->setGeometry(0, top, FTitleWidth, h);
        FTitle->setPicture(FTitlePicture);
        FTitle->setCaption(FTitleCaption);
        FTitle->setTitleColor(LightenColor(FTitleColor, FColorDepth));
        FTitle->show();
        // Two pixels separate title and text: a title of 80 gives a left margin of 82.
        left = FTitleWidth + 2;
    } else {
        FTitle->hide();
        FTitle->move(-FTitle->width(), top);
    }
    setTextMargins(left, 0, right, 0);
}

// Builds a titled edit with the display field as its single list column. The parent owns the
// result. Escape restores the label instead of emptying the field, and the Cancel button stays
// hidden, because FEscapeClear is off.
TqoDBLookupEdit *NewLookupPicker(QWidget *Parent, TDataSource *Source, const QString &Field,
                                 const QString &Caption, int TitleWidth, TDataSource *List,
                                 const QString &Key, const QString &Display)
{
    auto *e = new TqoDBLookupEdit(Parent);
    e->setObjectName(QStringLiteral("e") + Field);
    e->setShowTitle(true);
    e->setTitleCaption(Caption);
    e->setTitleWidth(TitleWidth);
    e->setLookupSource(List);
    e->setLookupField(Key);
    e->setLookupDisplay(Display);
    e->LookupColumns().Add()->setFieldName(Display);
    e->setEscapeClear(false);
    // The record side is bound after the lookup side, so a data change reported during binding
    // finds the lookup source, key and display field already set.
    e->setDataSource(Source);
    e->setDataField(Field);
    // Leaves at most 260 pixels beside the title: a title of 90 limits the edit to 350.
    e->setMaximumWidth(TitleWidth + 260);
    return e;
}
