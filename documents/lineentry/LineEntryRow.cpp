#include "documents/lineentry/LineEntryRow.h"
#include "core/session/OptionNames.h"

#include "components/NumberKeys.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/session/Rights.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/RowDropDown.h"
#include "documents/lineentry/TypedKeeper.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

void TLineEntryRow::init()
{
    // Lines come one by one under the operator's keys: the vertical bar showing up with the
    // second row would narrow the rows' area and draw the whole grid again as the first line is
    // written (the header's write already costs that line more than the next).
    m_grid->setKeepsVerticalBar(true);
    Overlay = new TLineEntryOverlay(m_grid);
    // A click on the new-line row begins a line there; on a stored line, a click on a value of the
    // line gives the keys to its edit.
    Overlay->ClickTarget = [this](int X) -> QWidget * {
        if ((IsNewRow && IsNewRow()) || StartSearch()->isVisible())
            return StartSearch();
        auto *cell = qobject_cast<QLineEdit *>(Overlay->EditorAt(X));
        return cell && lineEdits().contains(cell) ? cell : nullptr;
    };
}

TLineEntryRow::TLineEntryRow(TProGrid *Grid, TDataSet *Products, QObject *Owner)
    : QObject(Owner), m_grid(Grid), m_produits(Products)
{
    init();
    m_keys = new TLineEntry(Grid->viewport(), Owner);
    auto *ref = new TRecherche(Grid->viewport());
    auto *d = new TRecherche(Grid->viewport());
    Ref = ref;
    D = d;
    for (TRecherche *r : {ref, d}) {
        if (Products)
            r->setDataSet(Products);
        r->hide();
    }
    ref->setField(QStringLiteral("REF"));
    d->setField(QStringLiteral("D"));
    m_keys->AddEdit(Ref, TLineEntry::Search);
    m_keys->AddEdit(D, TLineEntry::Search);
    m_keys->OnSearchKey = [this](QWidget *) { ShowProducts(); };
    for (QLineEdit *r : {Ref, D}) {
        r->installEventFilter(this);
        connect(r, &QLineEdit::textChanged, this, [this, r] { keepBlank(r); });
        connect(r, &QLineEdit::textEdited, this, [this] { m_blank = false; });
    }

    ProductWindow = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    ProductWindow->setObjectName(QStringLiteral("VueProduit"));
    ProductWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    ProductWindow->resize(720, 240);
    auto *v = new QVBoxLayout(ProductWindow);
    v->setContentsMargins(1, 1, 1, 1);
    ProductList = new TProGrid(ProductWindow);
    ProductList->setObjectName(QStringLiteral("dbProd"));
    ProductList->setReadOnly(true);
    // The operator goes on typing in the search while the list follows.
    ProductList->setFocusPolicy(Qt::NoFocus);
    v->addWidget(ProductList);
    Overlay->SetFloatingWindow(ProductWindow);
    ProductWindow->installEventFilter(this);
    ProductList->OnClick = [this](QObject *) {
        Guarded([this] {
            HideProducts();
            m_blank = false;
            if (OnProductClicked) {
                OnProductClicked();
                return;
            }
            const TDataSet *p = RefSearch()->DataSet();
            if (!p || !p->Active() || p->IsEmpty())
                return;
            const QString field = RefSearch()->Field();
            Ref->setText(p->FieldByName(field.isEmpty() ? QStringLiteral("REF") : field)->AsString());
            D->setText(p->FieldByName(QStringLiteral("D"))->AsString());
            TakeSearchedProduct();
            FocusAndSelect(Keys()->FirstValueEdit());
        });
    };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) { focusChanged(Now); });
    // A click on another line leaves this one: what was typed over it is written first.
    Grid->viewport()->installEventFilter(this);
}

TLineEntryRow::TLineEntryRow(TProGrid *Grid, TDataSet *Produits, const QString &RefName, const QString &DName,
                             const QString &QuantityField, const QString &DesignationField, QObject *Owner)
    : QObject(Owner), m_grid(Grid), m_productRow(true), m_produits(Produits), m_qty(QuantityField),
      m_designation(DesignationField)
{
    init();
    QWidget *vp = Grid->viewport();
    auto edit = [&](const QString &name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(name);
        e->hide();
        return e;
    };
    Ref = edit(RefName);
    D = edit(DName);
    QteEdit = edit(QStringLiteral("QteEdit"));
    QteEdit->setAlignment(Qt::AlignRight);
    AddMinus();
    Overlay->AddEditor(D, m_designation);

    auto *source = new TDataSource(this);
    source->setDataSet(Produits);
    DropDown = new TRowDropDown(Grid, QStringLiteral("VueProduit"), source, {Ref, D});
    DropDown->setShowTitle(false);
    DropDown->AddColumn(QStringLiteral("REF"), QStringLiteral("Réf."), 100);
    DropDown->AddColumn(QStringLiteral("D"), QStringLiteral("Désignation"), 260);
    DropDown->AddColumn(QStringLiteral("STOCK"), QStringLiteral("Stock"), 80);
    DropDown->AddColumn(QStringLiteral("CMUP"), QStringLiteral("CMUP"), 80);
    DropDown->OnChoose = [this] { takeProduct(true); };
    ProductWindow = DropDown;
    ProductList = DropDown;

    // A click on another line leaves this one: what was typed over it is written first.
    vp->installEventFilter(this);
    connect(Ref, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) { searchChanged(Ref); }));
    connect(D, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) { searchChanged(D); }));
}

TLineEntryRow::~TLineEntryRow()
{
    // A window of its own has no parent to take it along.
    if (!m_productRow) {
        // The grid may be gone already: the events of the window going no longer come here.
        ProductWindow->removeEventFilter(this);
        delete ProductWindow;
    }
}

TRecherche *TLineEntryRow::RefSearch() const
{
    return m_productRow ? nullptr : static_cast<TRecherche *>(Ref);
}

TRecherche *TLineEntryRow::DSearch() const
{
    return m_productRow ? nullptr : static_cast<TRecherche *>(D);
}

TLineEntry *TLineEntryRow::Keys()
{
    if (!m_keys)
        makeProductKeys();
    return m_keys;
}

// ---- Building the row ---------------------------------------------------------------------------

void TLineEntryRow::SetSearchColumns(const QString &RefColumn, const QString &DColumn, int DSpan)
{
    Overlay->AddEditor(Ref, RefColumn);
    Overlay->AddEditor(D, DColumn, DSpan);
}

QLineEdit *TLineEntryRow::AddValue(const QString &Name, const QString &Column, TLineEntry::Role Role)
{
    auto *e = new QLineEdit(m_grid->viewport());
    e->setObjectName(Name);
    e->setAlignment(Qt::AlignRight);
    TypeNumbers(e);
    AddEditor(e, Column, Role);
    return e;
}

void TLineEntryRow::AddEditor(QWidget *Editor, const QString &Column, std::optional<TLineEntry::Role> Role)
{
    Overlay->AddEditor(Editor, Column);
    auto *e = qobject_cast<QLineEdit *>(Editor);
    if (e)
        m_values << e;
    if (e && (Role == TLineEntry::Value || Role == TLineEntry::Confirming))
        m_lineValues << e;
    if (Role)
        Keys()->AddEdit(Editor, *Role);
}

QToolButton *TLineEntryRow::rowButton(const QString &Name, const QString &Text, const QString &Hint,
                                      bool First)
{
    QToolButton *b = Overlay->AddRowButton(Name, Text, Hint, First);
    m_rowButtons << b;
    return b;
}

QToolButton *TLineEntryRow::AddButton(const QString &Name, const QString &Text, const QString &Hint)
{
    return rowButton(Name, Text, Hint);
}

void TLineEntryRow::AddMinus()
{
    // A product row has its delete button from the start; the line operations take it.
    if (Minus)
        return;
    // The delete button comes first, whatever the window put on the row before.
    Minus =
        rowButton(QStringLiteral("Minus"), QStringLiteral("-"), QStringLiteral("Supprime cette ligne"), true);
}

void TLineEntryRow::AddInfos(const QString &Name)
{
    InfosLine = rowButton(Name, QStringLiteral("..."), QStringLiteral("Informations complémentaires"));
}

void TLineEntryRow::SetProductColumns(TDataSource *Source, const QList<QPair<QString, QString>> &Columns,
                                      int Width)
{
    ProductList->setDataSource(Source);
    int total = 0;
    for (const auto &c : Columns) {
        TFieldColumn *col = ProductList->AddColumn();
        col->setFieldName(c.first);
        col->Title()->setCaption(c.second);
        col->setWidth(Width);
        total += Width;
    }
    ProductWindow->resize(qMax(ProductWindow->width(), total + 40), ProductWindow->height());
}

QList<QPair<QString, QString>> TLineEntryRow::StockColumns()
{
    return {{QStringLiteral("REF"), QStringLiteral("Réf.")},
            {QStringLiteral("D"), QStringLiteral("Désignation")},
            {QStringLiteral("STOCK"), QStringLiteral("Stock")},
            {QStringLiteral("CMUP"), QStringLiteral("PMP")}};
}

QBoxLayout *TLineEntryRow::ProductLayout() const
{
    return qobject_cast<QBoxLayout *>(ProductWindow->layout());
}

void TLineEntryRow::AddProductTool(QWidget *Tool)
{
    if (!m_tools) {
        m_tools = new QHBoxLayout;
        m_tools->setContentsMargins(2, 0, 2, 2);
        m_tools->addStretch(1);
        ProductLayout()->addLayout(m_tools);
    }
    Tool->setParent(ProductWindow);
    m_tools->insertWidget(m_tools->count() - 1, Tool);
}

// ---- The product list ---------------------------------------------------------------------------

void TLineEntryRow::ShowProducts()
{
    if (m_productRow) {
        DropDown->Popup(m_grid->viewport(), Overlay->CurrentRowRect());
        return;
    }
    if (!Ref->isVisible() && !D->isVisible())
        return;
    if (QWidget *f = QApplication::focusWidget(); f == Ref || f == D)
        m_typing = f;
    ProductWindow->show();
    ProductWindow->raise();
    Overlay->Place();
}

void TLineEntryRow::HideProducts()
{
    ProductWindow->hide();
}

bool TLineEntryRow::ProductsShown() const
{
    return ProductWindow->isVisible();
}

bool TLineEntryRow::ChoosingProduct() const
{
    const QWidget *f = QApplication::focusWidget();
    return ProductWindow->isVisible() || f == Ref || f == D || (f && ProductWindow->isAncestorOf(f));
}

void TLineEntryRow::focusChanged(QWidget *Now)
{
    // No focus at all is the window losing activation (the list itself appearing, on some
    // platforms), not the operator leaving the searches.
    if (!ProductWindow->isVisible() || !Now)
        return;
    if (Now == Ref || Now == D || Now == ProductWindow || ProductWindow->isAncestorOf(Now))
        return;
    HideProducts();
}

bool TLineEntryRow::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonPress && Watched == m_grid->viewport())
        return leaveRowFor(static_cast<QMouseEvent *>(Event));
    // The lines taken out of the operator's sight by the program (another window's tab, another
    // page of this one), not by the system minimising it.
    if (Event->type() == QEvent::Hide && Watched == m_grid->viewport()) {
        if (!Event->spontaneous())
            writeOnceHidden();
        return false;
    }
    return m_productRow ? productRowEvent(Watched, Event) : productWindowEvent(Watched, Event);
}

namespace
{
// A value typed over on a stored line, and the edit it was typed in.
struct TypedOver {
    QPointer<QLineEdit> Edit;
    QString Text;
};

// The values typed over on the row (its edits that write the line, as the row lays them).
QList<TypedOver> TypedOn(const QList<QLineEdit *> &Edits, const QWidget *Grid)
{
    QList<TypedOver> typed;
    for (QLineEdit *e : Edits)
        if (e->isVisibleTo(Grid) && e->isModified())
            typed.append({e, e->text()});
    return typed;
}

// A refusal showed the line again as it is stored: what was typed over comes back on it, still to
// be written, and the keys to the edit they were in (else the first one typed over).
void GiveBack(const QList<TypedOver> &Typed, QWidget *Focus)
{
    for (const TypedOver &t : Typed)
        if (t.Edit && t.Edit->text() != t.Text) {
            t.Edit->setText(t.Text);
            t.Edit->setModified(true); // still to be written
        }
    const bool inRow = std::any_of(Typed.cbegin(), Typed.cend(),
                                   [Focus](const TypedOver &T) { return T.Edit && T.Edit == Focus; });
    QWidget *back = inRow ? Focus : Typed.isEmpty() ? nullptr : Typed.first().Edit.data();
    if (back && back->isVisible() && back->isEnabled())
        FocusAndSelectAtOnce(back);
}
} // namespace

// The grid moves to the line clicked once the line left holds what was typed over it, written as
// Enter writes it. A refusal is shown and keeps the row, its typing and the keys where they are:
// the click moves nothing, so nothing typed lands on another line.
bool TLineEntryRow::leaveRowFor(const QMouseEvent *Press)
{
    if (Press->button() != Qt::LeftButton)
        return false;
    const int y = Press->position().toPoint().y();
    const int by = m_grid->RowOffsetAt(y);
    TDataSet *l = lines();
    if (by == 0 || !HasPending())
        return false;
    const int at = l->RecNo();
    const int clicked = at + by;
    // What was typed over, should the refusal show the line again as it is stored.
    const QList<TypedOver> typed = TypedOn(lineEdits(), m_grid);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    bool written = false;
    Guarded([&] { written = writePending(by > 0); });
    if (!written) {
        if (l->Active() && l->RecNo() == at)
            GiveBack(typed, focus);
        return true;
    }
    // Written, the lines may have moved on or been read again: the line clicked is made current
    // by its place, which a line written over keeps.
    if (l->Active() && l->RecNo() != clicked)
        l->MoveBy(clicked - l->RecNo());
    if (m_grid->RowOffsetAt(y) == 0)
        return false; // the grid takes the click on the line now under it
    m_grid->setFocus(Qt::MouseFocusReason);
    return true;
}

QList<QLineEdit *> TLineEntryRow::lineEdits() const
{
    QList<QLineEdit *> edits;
    if (m_productRow) {
        edits << QteEdit << Middle;
        if (PUEdit)
            edits << PUEdit;
    } else {
        for (const QPointer<QLineEdit> &e : m_lineValues)
            if (e)
                edits << e;
    }
    return edits;
}

// What was typed over a stored line is written as Enter writes it when the row is left unseen:
// once the hiding is over, so that the refusal of a line (its question or message) never comes
// from inside the hiding. A refusal keeps the typing on the row, found again when the operator
// comes back.
void TLineEntryRow::writeOnceHidden()
{
    // Only a stored line typed over: a new line being typed may be hidden by its own steps (a
    // recipe copy shown in place of the lines) and waits for its Enter.
    if (m_hiddenWrite || (IsNewRow && IsNewRow()) || !HasPending())
        return;
    m_hiddenWrite = true;
    QTimer::singleShot(0, this, [this] {
        m_hiddenWrite = false;
        TDataSet *l = lines();
        if (!HasPending())
            return;
        const int at = l->RecNo();
        const QList<TypedOver> typed = TypedOn(lineEdits(), m_grid);
        const QPointer<QWidget> focus = QApplication::focusWidget();
        bool written = false;
        Guarded([&] { written = writePending(true); });
        if (!written && l->Active() && l->RecNo() == at)
            GiveBack(typed, nullptr);
        // The keys stay in the window on screen, never on a control of this one out of sight.
        if (QWidget *now = QApplication::focusWidget(); now && now != focus && !now->isVisible()) {
            if (focus && focus->isVisible())
                focus->setFocus();
            else
                now->clearFocus();
        }
    });
}

bool TLineEntryRow::writePending(bool Forward)
{
    if (m_productRow)
        ConfirmLine();
    else if (Keys()->OnConfirm)
        Keys()->OnConfirm(Forward);
    // Written or refused: a refusal showed or raised its message; what is still typed is pending.
    return !HasPending();
}

bool TLineEntryRow::productWindowEvent(QObject *Watched, QEvent *Event)
{
    // The keys leave the searches for the row's own edits: the product is taken as the list
    // shows it (the focus is already the edit's while the search hears it going).
    if ((Watched == Ref || Watched == D) && Event->type() == QEvent::FocusOut) {
        QWidget *now = QApplication::focusWidget();
        if (now && now != Ref && now != D && m_grid->viewport()->isAncestorOf(now))
            Guarded([this] { TakeSearchedProduct(); });
        return false;
    }
    // The operator's own key in a search: what the searches show from now on is his choice.
    if ((Watched == Ref || Watched == D) && Event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(Event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break;
        default:
            m_blank = false;
        }
        return false;
    }
    // Some window systems activate a new tool window whatever its flags: unless the operator
    // clicked into it, he is still typing in the search, which gets the activation back.
    if (Watched == ProductWindow && Event->type() == QEvent::WindowActivate &&
        QApplication::mouseButtons() == Qt::NoButton && m_typing) {
        QWidget *search = m_typing;
        search->window()->activateWindow();
        search->setFocus(Qt::OtherFocusReason);
    }
    return QObject::eventFilter(Watched, Event);
}

// ---- Following the lines ------------------------------------------------------------------------

bool TLineEntryRow::Follow(bool NewRow)
{
    const bool wasHidden = Ref->isHidden();
    Ref->setVisible(NewRow);
    D->setVisible(NewRow);
    for (QToolButton *b : std::as_const(m_rowButtons))
        b->setVisible(!NewRow);
    HideProducts();
    Overlay->Place();
    // A stored line shown: the next new line takes its product afresh, even the same one (the
    // document may hold a line of it now).
    if (!NewRow)
        m_taken = 0;
    return NewRow && wasHidden;
}

QLineEdit *TLineEntryRow::StartSearch() const
{
    if (FirstSearch)
        return FirstSearch;
    return OptTypeGest[Gest::NewLineOnDesignation] ? D : Ref;
}

void TLineEntryRow::ClearSearches()
{
    HideProducts();
    if (m_productRow) {
        Ref->clear();
        D->clear();
    } else {
        RefSearch()->ForceClear();
        DSearch()->ForceClear();
    }
    m_blank = true;
    m_taken = 0;
}

void TLineEntryRow::ProductListMoved()
{
    if (ChoosingProduct())
        TakeSearchedProduct();
}

void TLineEntryRow::TakeSearchedProduct()
{
    if (m_productRow || !OnProductTaken || !m_produits || !m_produits->Active() || m_produits->IsEmpty())
        return;
    if (Ref->text().isEmpty() && D->text().isEmpty())
        return;
    const int produit = m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (produit == m_taken)
        return;
    if (!m_puttingBack)
        OnProductTaken(produit);
    m_taken = produit;
}

// The searches show the product list's current product when it moves, which is the product
// being chosen while the operator types. On a row nobody typed into yet, a list re-read or moved
// by the window (a supplier chosen, a line written) would show a product nobody chose.
void TLineEntryRow::keepBlank(QLineEdit *Search)
{
    if (Ref->text().isEmpty() && D->text().isEmpty()) {
        m_blank = true;
        m_taken = 0; // the searches emptied: the next product is a new choice
    } else if (m_blank && !Search->text().isEmpty())
        static_cast<TRecherche *>(Search)->ForceClear();
}

void TLineEntryRow::Restart(const QList<QLineEdit *> &Zeroed, QWidget *Resume, bool NewRow)
{
    ClearSearches();
    for (QLineEdit *e : Zeroed)
        e->setText(QStringLiteral("0"));
    // Called while the line just confirmed is being written and shown: the window is painted
    // once that is done, not half-way through it.
    FocusAndSelectAtOnce(NewRow ? StartSearch() : Resume);
}

void TLineEntryRow::GoToNewLine(TDataSet *Lines)
{
    if (Lines->Active())
        Lines->Last();
    FocusAndSelectAtOnce(StartSearch());
}

// ---- What was typed -----------------------------------------------------------------------------

TTypedRow TLineEntryRow::Typed() const
{
    QList<QWidget *> row;
    for (const Leading &l : m_leading)
        row << l.Choice;
    row << Ref << D << m_choices;
    if (QteEdit)
        row << QteEdit;
    for (QLineEdit *m : Middle)
        row << m;
    if (PUEdit)
        row << PUEdit;
    for (const QPointer<QLineEdit> &e : m_values)
        if (e)
            row << e;
    return TTypedRow::Take(row);
}

void TLineEntryRow::PutBack(const TTypedRow &Typed, const std::function<void(QWidget *)> &Search)
{
    QLineEdit *search = !Typed.TextOf(Ref).isEmpty() ? Ref : D;
    const QString text = Typed.TextOf(search);
    if (text.isEmpty() || !search->isVisible())
        return;
    // In the search as the operator left it: the product found by its text, then taken as
    // Enter there takes it.
    search->setFocus(Qt::OtherFocusReason);
    m_blank = false;
    search->setText(text);
    // The product found comes back with the values typed for it: nothing is proposed over them.
    const QScopedValueRollback puttingBack(m_puttingBack, true);
    if (Search)
        Search(search);
    else if (m_productRow && search == Ref && m_index == CbIndex)
        barcodeEntered();
    else if (m_productRow)
        searchChanged(search);
    HideProducts();
    if (!m_productRow)
        TakeSearchedProduct();
    Typed.Restore({Ref, D}, Keys()->FirstValueEdit());
}

void TLineEntryRow::KeepTyped(std::function<void()> ToNewLine, std::function<bool()> OnNewRow,
                              std::function<void(QWidget *)> Search)
{
    TLineEntry *keys = Keys();
    if (!ToNewLine)
        ToNewLine = [this] { GoToNewLine(); };
    // The new-line row as laid: its searches shown. A row laid over the written line meanwhile is
    // emptied when it comes back.
    if (!OnNewRow)
        OnNewRow = [this] { return IsNewRow && IsNewRow() && D->isVisibleTo(m_grid); };
    const TTypedKeeper keeper{.Lines = [this] { return lines(); },
                              .Take = [this] { return Typed(); },
                              .PutBack = [this, Search](const TTypedRow &T) { PutBack(T, Search); },
                              .OnNewRow = std::move(OnNewRow),
                              .GoToNewLine = std::move(ToNewLine)};
    keys->OnConfirm = [keeper, confirm = keys->OnConfirm](bool Forward) {
        return keeper.Confirm([&] { return confirm(Forward); });
    };
}

// ---- A product row ------------------------------------------------------------------------------

std::optional<double> TLineEntryRow::Number(const QLineEdit *Edit)
{
    bool ok = false;
    const double v = TypedNumber(Edit->text(), ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

namespace
{
QString shown(const QVariant &V)
{
    return V.isNull() ? QString() : QLocale().toString(V.toDouble());
}
} // namespace

TDataSet *TLineEntryRow::lines() const
{
    return m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
}

void TLineEntryRow::AddChoice(QWidget *Choice, const QString &Column)
{
    Choice->hide();
    m_choices << Choice;
    Overlay->AddEditor(Choice, Column);
}

void TLineEntryRow::AddLeadingChoice(QWidget *Choice, const QString &Column, bool EveryRow)
{
    Choice->hide();
    m_leading << Leading{Choice, EveryRow};
    Overlay->AddEditor(Choice, Column);
}

void TLineEntryRow::SetListFields(const QString &RefField, const QString &DField)
{
    m_refField = RefField;
    m_dField = DField;
}

void TLineEntryRow::SetListColumns(std::initializer_list<RowColumn> Columns)
{
    DropDown->Columns().Clear();
    for (const RowColumn &c : Columns)
        DropDown->AddColumn(QString::fromLatin1(c.Field), QString::fromUtf8(c.Title), c.Width);
}

QLineEdit *TLineEntryRow::AddMiddleEdit(const QString &Name, const QString &Field)
{
    auto *e = new QLineEdit(m_grid->viewport());
    e->setObjectName(Name);
    e->setAlignment(Qt::AlignRight);
    e->hide();
    Middle << e;
    m_middleFields << Field;
    return e;
}

QLineEdit *TLineEntryRow::AddPrice(const QString &Name, const QString &Field)
{
    PUEdit = new QLineEdit(m_grid->viewport());
    PUEdit->setObjectName(Name);
    PUEdit->setAlignment(Qt::AlignRight);
    PUEdit->hide();
    m_price = Field;
    return PUEdit;
}

void TLineEntryRow::makeProductKeys()
{
    // The editors laid in the row's order, once every one is known.
    Overlay->AddEditor(QteEdit, m_qty);
    for (int i = 0; i < Middle.size(); ++i)
        Overlay->AddEditor(Middle[i], m_middleFields[i]);
    if (PUEdit)
        Overlay->AddEditor(PUEdit, m_price);
    m_keys = new TLineEntry(m_grid->viewport(), this);
    for (const Leading &l : std::as_const(m_leading))
        m_keys->AddEdit(l.Choice, TLineEntry::Choice);
    m_keys->AddEdit(Ref, TLineEntry::Search);
    m_keys->AddEdit(D, TLineEntry::Search);
    for (QWidget *c : std::as_const(m_choices))
        m_keys->AddEdit(c, TLineEntry::Value);
    m_keys->AddEdit(QteEdit, PUEdit || !Middle.isEmpty() ? TLineEntry::Value : TLineEntry::Confirming);
    for (QLineEdit *m : std::as_const(Middle))
        m_keys->AddEdit(m, TLineEntry::Value);
    if (PUEdit)
        m_keys->AddEdit(PUEdit, TLineEntry::Confirming);
    m_keys->OnConfirm = [this](bool Forward) {
        if (ConfirmLine()) {
            TDataSet *l = lines();
            Forward ? l->Next() : l->Prior();
            Sync();
        }
        return true;
    };
    m_keys->OnClear = [this](QWidget *Edit) {
        DropDown->hide();
        Clear();
        if (Edit == Ref || Edit == D)
            QteEdit->setFocus();
    };
    m_keys->OnSearchEnter = [this](QWidget *Search) {
        DropDown->hide();
        // A barcode is looked up whole; the row moves on only when a product carries it.
        return Search != Ref || m_index != CbIndex || barcodeEntered();
    };
    m_keys->OnSearchKey = [this](QWidget *Search) {
        if (Search != Ref || m_index != CbIndex)
            DropDown->Popup(m_grid->viewport(), Overlay->CurrentRowRect());
    };
    m_keys->OnEnd = [this](QWidget *Edit, bool Forward) { return handOver(Edit, Forward); };
    // Installed after the line entry's filter, so seen first: Up and Down step the list.
    for (QLineEdit *e : {Ref, D})
        e->installEventFilter(this);
}

void TLineEntryRow::SetEnds(QWidget *Edit, std::optional<HandOver> AtStart, std::optional<HandOver> AtEnd)
{
    m_atStart.remove(Edit);
    m_atEnd.remove(Edit);
    if (AtStart)
        m_atStart.insert(Edit, *AtStart);
    if (AtEnd)
        m_atEnd.insert(Edit, *AtEnd);
}

bool TLineEntryRow::handOver(QWidget *Edit, bool Forward)
{
    const QHash<QWidget *, HandOver> &ends = Forward ? m_atEnd : m_atStart;
    const auto to = ends.constFind(Edit);
    if (to == ends.constEnd())
        return false;
    if (to->Edit) {
        if (!to->Edit->isVisible() || !to->Edit->isEnabled())
            return true;
        if (to->Select) {
            FocusAndSelect(to->Edit);
        } else {
            to->Edit->setFocus(Qt::OtherFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(to->Edit))
                e->deselect();
        }
    } else if (to->Column >= 0) {
        m_grid->setSelectedIndex(to->Column);
        m_grid->setFocus(Qt::OtherFocusReason);
        if (OnGridColumn)
            OnGridColumn(to->Column);
    }
    return true;
}

void TLineEntryRow::SetSearchField(int Field)
{
    m_index = Field >= RefIndex && Field <= CbIndex ? Field : RefIndex;
    const QString field = m_index == RefOIndex ? QStringLiteral("REF_O") : m_refField;
    if (m_produits->FindField(field))
        orderBy(field);
    Ref->setPlaceholderText(m_index == CbIndex ? QStringLiteral("Code à barres") : QString());
}

void TLineEntryRow::orderBy(const QString &Field)
{
    // A list without an index of the field is read in packets and searched on the server:
    // ordering it here would read it whole.
    for (const TIndexDef &d : m_produits->IndexDefs())
        if (d.Name.compare(Field, Qt::CaseInsensitive) == 0) {
            m_produits->setIndexName(Field);
            return;
        }
}

void TLineEntryRow::setProduct(int Produit)
{
    m_produit = Produit;
    QteEdit->setText(QStringLiteral("0"));
    if (PUEdit)
        PUEdit->setText(QStringLiteral("0"));
    if (Produit == 0 || !Infos)
        return;
    // What the document already holds of the product.
    const auto [qte, pu] = Infos(Produit);
    QteEdit->setText(shown(qte));
    if (PUEdit)
        PUEdit->setText(shown(pu));
}

void TLineEntryRow::takeProduct(bool Chosen)
{
    if (!m_produits->Active() || m_produits->IsEmpty())
        return;
    Ref->setText(m_produits->FieldByName(m_refField)->AsString());
    D->setText(m_produits->FieldByName(m_dField)->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
    if (Chosen)
        FocusAndSelect(Keys()->FirstValueEdit());
}

void TLineEntryRow::searchChanged(QLineEdit *Edit)
{
    if (Edit == Ref && m_index == CbIndex)
        return; // a barcode is looked up whole, on Enter
    const QString field = Edit == D ? m_dField : m_index == RefOIndex ? QStringLiteral("REF_O") : m_refField;
    if (!m_produits->Active() || Edit->text().isEmpty()) {
        setProduct(0);
        return;
    }
    orderBy(field);
    if (!m_produits->Locate(field, Edit->text(), loCaseInsensitive | loPartialKey)) {
        setProduct(0);
        return;
    }
    QLineEdit *other = Edit == Ref ? D : Ref;
    other->setText(m_produits->FieldByName(Edit == Ref ? m_dField : m_refField)->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

bool TLineEntryRow::barcodeEntered()
{
    const QString text = Ref->text();
    if (text.trimmed().isEmpty())
        return true;
    if (!LocateByBarcode(m_produits, QStringLiteral("CODE"), text)) {
        setProduct(0);
        Ref->selectAll();
        return false;
    }
    D->setText(m_produits->FieldByName(m_dField)->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
    return true;
}

void TLineEntryRow::Clear()
{
    Ref->clear();
    D->clear();
    setProduct(0);
    if (OnClear)
        OnClear();
}

void TLineEntryRow::Sync()
{
    TDataSet *l = lines();
    if (m_syncing || !l || !l->Active())
        return;
    Keys();
    m_syncing = true;
    const bool newRow = IsNewRow && IsNewRow();
    const bool any = !Editable || Editable();
    const bool priced = !PriceEditable || PriceEditable();
    const bool wasSearching = D->isVisible();
    QteEdit->setVisible(any);
    if (PUEdit)
        PUEdit->setVisible(any && priced);
    for (int i = 0; i < Middle.size(); ++i) {
        Middle[i]->setVisible(any);
        if (!newRow)
            Middle[i]->setText(QLocale().toString(l->FieldByName(m_middleFields[i])->AsFloat()));
        else if (!wasSearching)
            Middle[i]->clear();
    }
    Minus->setVisible(!newRow && (Deletable ? Deletable() : any));
    // A line's comment is a stored line's, like its deletion.
    if (InfosLine)
        InfosLine->setVisible(!newRow && any);
    if (!newRow) {
        QteEdit->setText(QLocale().toString(l->FieldByName(m_qty)->AsFloat()));
        if (PUEdit)
            PUEdit->setText(QLocale().toString(l->FieldByName(m_price)->AsFloat()));
    }
    for (QWidget *w : {static_cast<QWidget *>(Ref), static_cast<QWidget *>(D)})
        w->setVisible(newRow && any);
    for (QWidget *c : std::as_const(m_choices))
        c->setVisible(newRow && any);
    for (const Leading &lead : std::as_const(m_leading))
        lead.Choice->setVisible(any && (newRow || lead.EveryRow));
    if (!(newRow && any))
        DropDown->hide();
    place();
    const bool focus = !TakesFocus || TakesFocus();
    if (newRow && any && !wasSearching) {
        Clear();
        if (OnArrive) {
            try {
                OnArrive();
            } catch (...) {
            }
        }
        if (focus)
            StartSearch()->setFocus();
    } else if (!newRow && any && focus) {
        QteEdit->setFocus();
        QteEdit->selectAll();
    }
    if (OnSync)
        OnSync();
    m_syncing = false;
}

void TLineEntryRow::place()
{
    // The reference edit covers the first column after the leading choices, whatever the
    // search field shows there.
    if (Ref->isVisible())
        Overlay->AddEditor(Ref, m_grid->Columns().GetItem(int(m_leading.size()))->FieldName());
    Overlay->Place();
    if (DropDown->isVisible())
        DropDown->Popup(m_grid->viewport(), Overlay->CurrentRowRect());
}

void TLineEntryRow::GoToNewLine()
{
    TDataSet *l = lines();
    for (l->Last(); !l->Bof() && !(IsNewRow && IsNewRow()); l->Prior()) {
    }
    Sync();
    Clear();
    StartSearch()->setFocus();
}

bool TLineEntryRow::ConfirmLine()
{
    ProductEntry e;
    e.NewRow = IsNewRow && IsNewRow();
    e.Produit = e.NewRow ? m_produit : 0;
    e.SearchEmpty = e.NewRow && Ref->text().isEmpty() && D->text().isEmpty();
    const std::optional<double> q = Number(QteEdit);
    e.QuantityValid = q.has_value();
    e.Quantity = q.value_or(0);
    // What the row shows, whether its window is on screen or not: a line left unseen is written too.
    e.PriceShown = PUEdit && PUEdit->isVisibleTo(m_grid);
    e.Price = PUEdit ? Number(PUEdit).value_or(0) : 0;
    for (QLineEdit *m : std::as_const(Middle))
        e.Middle << Number(m).value_or(0);
    if (ProductRequired && e.NewRow && e.Produit == 0) {
        if (e.SearchEmpty)
            return false;
        // The beep alone leaves the operator guessing why nothing happened; his search stays.
        QApplication::beep();
        // Refused inside the Enter that confirms the line: the keys typed after it wait for
        // the refusal rather than run before it is shown.
        FocusAndSelectAtOnce(StartSearch());
        throw Exception(QStringLiteral("Produit introuvable."));
    }
    // Letters in a value edit are not a value of 0: they stay in the edit, with the reason.
    if (!(e.NewRow && e.SearchEmpty)) {
        auto refuse = [](QLineEdit *Edit, const QString &Message) {
            QApplication::beep();
            FocusAndSelectAtOnce(Edit);
            throw Exception(Message);
        };
        if (e.PriceShown && !Number(PUEdit))
            refuse(PUEdit, QStringLiteral("Prix invalide"));
        for (QLineEdit *m : std::as_const(Middle))
            if (m->isVisibleTo(m_grid) && !Number(m))
                refuse(m, QStringLiteral("« %1 » n'est pas une valeur numérique correcte.").arg(m->text()));
    }
    if (!Confirm || !Confirm(e))
        return false;
    if (e.NewRow && !e.SearchEmpty) {
        GoToNewLine();
        return false; // stays on the new-line row for the next product
    }
    return true;
}

bool TLineEntryRow::HasPending() const
{
    const TDataSet *l = lines();
    if (!l || !l->Active())
        return false;
    if (!m_productRow) {
        // A stored line (the searches are the new-line row's): a value typed over on its row.
        if ((IsNewRow && IsNewRow()) || Ref->isVisibleTo(m_grid) || D->isVisibleTo(m_grid))
            return false;
        const QList<QLineEdit *> edits = lineEdits();
        return std::any_of(edits.cbegin(), edits.cend(),
                           [this](const QLineEdit *E) { return E->isVisibleTo(m_grid) && E->isModified(); });
    }
    // The row's own choice of edits, whether its window is on screen or not (another tab shown).
    if (!QteEdit->isVisibleTo(m_grid))
        return false;
    if (IsNewRow && IsNewRow())
        return m_produit != 0 && QteEdit->isModified();
    // A stored line: an edit of the row whose typing differs from what the line holds.
    const auto typedOver = [this, l](const QLineEdit *Edit, const QString &Field) {
        if (!Edit || Field.isEmpty() || !Edit->isVisibleTo(m_grid) || !Edit->isModified())
            return false;
        const std::optional<double> v = Number(Edit);
        return !v || *v != l->FieldByName(Field)->AsFloat();
    };
    if (typedOver(QteEdit, m_qty) || typedOver(PUEdit, m_price))
        return true;
    for (int i = 0; i < Middle.size(); ++i)
        if (typedOver(Middle[i], m_middleFields[i]))
            return true;
    return false;
}

bool TLineEntryRow::ConfirmPending()
{
    return !HasPending() || writePending(true);
}

bool TLineEntryRow::productRowEvent(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusIn && OnSearchFocus && (Watched == Ref || Watched == D)) {
        Guarded([&] { OnSearchFocus(static_cast<QLineEdit *>(Watched)); });
        return false;
    }
    auto *k = Event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(Event) : nullptr;
    const bool plain = k && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!plain || (Watched != Ref && Watched != D) || !DropDown->isVisible())
        return false;
    const int key = k->key();
    bool handled = false;
    Guarded([&] {
        // Up and Down walk the dropped-down products; Enter takes the one shown.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (m_produits->Active())
                key == Qt::Key_Down ? m_produits->Next() : m_produits->Prior();
            takeProduct(false);
            handled = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   !(Watched == Ref && m_index == CbIndex)) {
            DropDown->hide();
            takeProduct(true);
            handled = true;
        }
    });
    return handled;
}
