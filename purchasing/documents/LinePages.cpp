/*
 * Keeps one number edit laid over the ECART cell of the current line, in a grid that is itself
 * read-only. A data link reports each change or scroll of the lines and follow() then moves and
 * refills the edit. Keys typed in the edit go through the event filter, which stores the value
 * with Write() before it moves the dataset, and that scroll brings the edit to the new row.
 * m_writing keeps the link's notices from refilling the edit while Write() is storing.
 */
#include "purchasing/documents/LinePages.h"

#include "components/ProGrid.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/FocusRoutines.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/EntryEdits.h"
#include "purchasing/documents/PurchaseFrame.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// A missing, closed or empty dataset counts as the placeholder too, so callers need this one test
// before they read a field.
bool placeholder(TDataSet *L)
{
    return !L || !L->Active() || L->IsEmpty() ||
           L->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == TPurchaseFrame::Placeholder;
}

// Follows the lines for a page that is not a data-aware control itself.
struct Follower : TDataLink {
    std::function<void()> Changed;
    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled(int) override { Changed(); }
};
} // namespace

struct TLineDeviations::Link : Follower {
};

// ---- Ecarts -------------------------------------------------------------------------------

TLineDeviations::TLineDeviations(TDataSource *Lines, const QString &LotCaption, QWidget *parent)
    : QWidget(parent), m_link(new Link)
{
    setObjectName(QStringLiteral("TLineDeviations"));
    auto *l = new QVBoxLayout(this);
    Grid = BoundGrid(this, QStringLiteral("GEcarts"), Lines,
                     {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                      {QStringLiteral("D"), QStringLiteral("Désignation")},
                      {QStringLiteral("NUMERO"), LotCaption},
                      {QStringLiteral("ECART"), QStringLiteral("Ecarts")}},
                     140);
    Grid->setReadOnly(true);
    l->addWidget(Grid);
    eEcart = NumberEdit(Grid, QStringLiteral("eEcart"), 140);
    eEcart->installEventFilter(this);
    // Set before the link gets its source: the link calls Changed without testing it, and calling
    // an empty std::function throws.
    m_link->Changed = [this] { follow(); };
    m_link->setDataSource(Lines);
}

TLineDeviations::~TLineDeviations() = default;

TDataSet *TLineDeviations::lines() const
{
    return m_link->DataSet();
}

void TLineDeviations::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // follow() does not place the edit while the page is hidden, so it has to catch up here.
    follow();
}

void TLineDeviations::follow()
{
    if (m_writing)
        return;
    TDataSet *L = lines();
    // While the line is being edited the edit keeps its text and place and just its visibility is
    // settled, so typing is not overwritten.
    if (!isVisible() || placeholder(L) || TPurchaseFrame::Editing(L)) {
        eEcart->setVisible(!placeholder(L) && isVisible());
        return;
    }
    const int row = Grid->DataLink ? qMax(0, Grid->DataLink->ActiveRecord()) : 0;
    const int column = Grid->ColumnIndex(QStringLiteral("ECART"));
    // The edit is a child of the grid, so these are grid coordinates: for row 2 the top is the
    // title height plus two row heights plus 1.
    eEcart->setGeometry(Grid->ColumnLeft(column) + 1,
                        Grid->PaintedTitleHeight() + row * Grid->RowHeight() + 1,
                        Grid->Columns()[column]->Width() - 1, Grid->RowHeight());
    eEcart->setText(ShownNumber(L->FieldByName(QStringLiteral("ECART"))->AsFloat()));
    eEcart->show();
    eEcart->raise();
}

void TLineDeviations::Write()
{
    TDataSet *L = lines();
    if (placeholder(L))
        return;
    const double value = TypedNumber(eEcart);
    TField *ecart = L->FieldByName(QStringLiteral("ECART"));
    // An unchanged value writes nothing, so walking through the lines with Enter does not post
    // each of them.
    if (!TPurchaseFrame::Editing(L) && ecart->AsFloat() == value)
        return;
    const QString typed = eEcart->text();
    try {
        // The flag falls back when the try block is left, thus before the catch runs. The Cancel
        // there can therefore make follow() refill the edit, which is why the typed text is saved
        // beforehand and put back after it.
        const QScopedValueRollback<bool> writing(m_writing, true);
        if (!TPurchaseFrame::Editing(L))
            L->Edit();
        ecart->setAsFloat(value);
        L->Post();
    } catch (...) {
        // the line keeps what is stored; the edit keeps what the operator typed
        if (TPurchaseFrame::Editing(L))
            L->Cancel();
        eEcart->setText(typed);
        throw;
    }
    follow();
}

bool TLineDeviations::eventFilter(QObject *o, QEvent *e)
{
    if (o != eEcart || e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Returning false leaves the key to the edit itself, so Shift with an arrow or Ctrl with a
    // letter keeps its usual effect.
    if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // When Write() throws, the move is skipped and the operator stays on the refused line.
        Guarded([this, up = k->key() == Qt::Key_Up] {
            Write();
            TDataSet *L = lines();
            up ? L->Prior() : L->Next();
            FocusAndSelect(placeholder(L) ? static_cast<QWidget *>(Grid) : eEcart);
        });
        return true;
    case Qt::Key_Escape:
        follow();
        eEcart->selectAll();
        return true;
    default:
        return false;
    }
}

void TLinePages::Build(QTabWidget *Bottom, TDataSource *Lines, const QString &LotCaption)
{
    Pages = Bottom;
    // Bottom is the Qt parent and so owns the page; Deviations is a plain pointer to it.
    Deviations = new TLineDeviations(Lines, LotCaption, Bottom);
    Bottom->addTab(Deviations, QStringLiteral("Ecarts"));
}
