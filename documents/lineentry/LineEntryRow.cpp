#include "documents/lineentry/LineEntryRow.h"

#include "components/ProGrid.h"
#include "components/NumberKeys.h"
#include "components/Recherche.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/session/Rights.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TLineEntryRow::TLineEntryRow(TProGrid *Grid, TDataSet *Products, QObject *Owner)
    : QObject(Owner), m_grid(Grid)
{
    Overlay = new TLineEntryOverlay(Grid);
    Keys = new TLineEntry(Grid->viewport(), Owner);
    Ref = new TRecherche(Grid->viewport());
    Designation = new TRecherche(Grid->viewport());
    for (TRecherche *r : {Ref, Designation}) {
        if (Products)
            r->setDataSet(Products);
        r->hide();
    }
    Ref->setField(QStringLiteral("REF"));
    Designation->setField(QStringLiteral("D"));
    Keys->AddEdit(Ref, TLineEntry::Search);
    Keys->AddEdit(Designation, TLineEntry::Search);
    Keys->OnSearchKey = [this](QWidget *) { ShowProducts(); };
    for (TRecherche *r : {Ref, Designation}) {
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
            const TDataSet *p = Ref->DataSet();
            if (!p || !p->Active() || p->IsEmpty())
                return;
            Ref->setText(
                p->FieldByName(Ref->Field().isEmpty() ? QStringLiteral("REF") : Ref->Field())->AsString());
            Designation->setText(p->FieldByName(QStringLiteral("D"))->AsString());
            FocusAndSelect(Keys->FirstValueEdit());
        });
    };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) { focusChanged(Now); });
    // A click on the new-line row begins a line there.
    Overlay->ClickTarget = [this] { return StartSearch(); };
}

TLineEntryRow::~TLineEntryRow()
{
    delete ProductWindow;
}

void TLineEntryRow::SetSearchColumns(const QString &RefColumn, const QString &DColumn, int DSpan)
{
    Overlay->AddEditor(Ref, RefColumn);
    Overlay->AddEditor(Designation, DColumn, DSpan);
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
    if (auto *e = qobject_cast<QLineEdit *>(Editor))
        m_values << e;
    if (Role)
        Keys->AddEdit(Editor, *Role);
}

QToolButton *TLineEntryRow::rowButton(const QString &Name, const QString &Text, const QString &Hint,
                                      bool First)
{
    auto *b = new QToolButton(m_grid->viewport());
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    Overlay->AddAtRowEnd(b, First);
    m_rowButtons << b;
    return b;
}

QToolButton *TLineEntryRow::AddButton(const QString &Name, const QString &Text, const QString &Hint)
{
    return rowButton(Name, Text, Hint);
}

void TLineEntryRow::AddMinus()
{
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

void TLineEntryRow::ShowProducts()
{
    if (!Ref->isVisible() && !Designation->isVisible())
        return;
    if (QWidget *f = QApplication::focusWidget(); f == Ref || f == Designation)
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

bool TLineEntryRow::eventFilter(QObject *Watched, QEvent *Event)
{
    // The operator's own key in a search: what the searches show from now on is his choice.
    if ((Watched == Ref || Watched == Designation) && Event->type() == QEvent::KeyPress) {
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

bool TLineEntryRow::ChoosingProduct() const
{
    const QWidget *f = QApplication::focusWidget();
    return ProductWindow->isVisible() || f == Ref || f == Designation ||
           (f && ProductWindow->isAncestorOf(f));
}

void TLineEntryRow::focusChanged(QWidget *Now)
{
    // No focus at all is the window losing activation (the list itself appearing, on some
    // platforms), not the operator leaving the searches.
    if (!ProductWindow->isVisible() || !Now)
        return;
    if (Now == Ref || Now == Designation || Now == ProductWindow || ProductWindow->isAncestorOf(Now))
        return;
    HideProducts();
}

bool TLineEntryRow::Follow(bool NewRow)
{
    const bool wasHidden = Ref->isHidden();
    Ref->setVisible(NewRow);
    Designation->setVisible(NewRow);
    for (QToolButton *b : std::as_const(m_rowButtons))
        b->setVisible(!NewRow);
    HideProducts();
    Overlay->Place();
    return NewRow && wasHidden;
}

QWidget *TLineEntryRow::StartSearch() const
{
    return OptTypeGest[5] ? static_cast<QWidget *>(Designation) : static_cast<QWidget *>(Ref);
}

void TLineEntryRow::ClearSearches()
{
    HideProducts();
    Ref->ForceClear();
    Designation->ForceClear();
    m_blank = true;
}

// The searches show the product list's current product when it moves, which is the product
// being chosen while the operator types. On a row nobody typed into yet, a list re-read or moved
// by the window (a supplier chosen, a line written) would show a product nobody chose.
void TLineEntryRow::keepBlank(TRecherche *Search)
{
    if (Ref->text().isEmpty() && Designation->text().isEmpty())
        m_blank = true;
    else if (m_blank && !Search->text().isEmpty())
        Search->ForceClear();
}

TTypedRow TLineEntryRow::Typed() const
{
    QList<QWidget *> edits{Ref, Designation};
    for (const QPointer<QLineEdit> &e : m_values)
        if (e)
            edits << e;
    return TTypedRow::Take(edits);
}

void TLineEntryRow::PutBack(const TTypedRow &Typed, const std::function<void(QWidget *)> &Search)
{
    const QString ref = Typed.TextOf(Ref);
    TRecherche *search = !ref.isEmpty() ? Ref : Designation;
    const QString typed = !ref.isEmpty() ? ref : Typed.TextOf(Designation);
    if (typed.isEmpty() || !search->isVisible())
        return;
    // In the search as the operator left it: the product found by its text, then taken by the
    // window as Enter there takes it.
    search->setFocus(Qt::OtherFocusReason);
    m_blank = false;
    search->setText(typed);
    if (Search)
        Search(search);
    HideProducts();
    Typed.Restore({Ref, Designation}, Keys->FirstValueEdit());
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
