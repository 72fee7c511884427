/*
 * Edits a product's opening stock: a read-only grid shows the rows, and two edits laid over the
 * current row take the quantity and the price. The opener sets DataSet and Produits before showing
 * the dialog, because the first show binds the grid and shapes its columns from them. Typing
 * reaches the dataset through writeEdits, and SetCurrentColumn and showEdits bring the current row
 * back into the edits. The dataset state decides what Enter, the arrows and the buttons do. The
 * dialog ends with 1 after saving and 2 after giving up.
 */
#include "stock/products/StockInitial.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoHeaders.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "stock/products/Lots.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Indexed by m_column, so the order must stay quantity, then price: SetCurrentColumn(1) looks up
// PRIX and focuses ePRIX.
const char *const Columns[] = {"QTE", "PRIX"};
}

TInitialStore::TInitialStore(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InitialStore"));
    setWindowTitle(QStringLiteral("Saisie du stock initial"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    Header = new TqoHeader(this);
    Header->setCaption(QStringLiteral("Saisie du stock initial"));
    Header->setFixedHeight(26);
    lay->addWidget(Header);

    dsStockInitial = new TDataSource(this);
    dsStockInitial->setObjectName(QStringLiteral("dsStockInitial"));
    GStock = new TProGrid(this);
    GStock->setObjectName(QStringLiteral("GStock"));
    GStock->setReadOnly(true);
    GStock->setDataSource(dsStockInitial);
    struct Col {
        const char *field;
        const char *title;
        int width;
    };
    // QTE and PRIX must come first: OnClick takes grid positions 0 and 1 as m_column values, and
    // the columns FormShow drops all lie behind them.
    for (const Col &c : {Col{"QTE", "Quantité", 90}, Col{"PRIX", "Prix de réouverture", 110},
                         Col{"NUMERO", "Numéro de lot", 110}, Col{"Extension", "Extension", 80},
                         Col{"Couleur", "Couleur", 80}, Col{"Taille", "Taille", 70},
                         Col{"EXPDATE", "Date d'expiration", 100}}) {
        TFieldColumn *col = GStock->AddColumn();
        col->setFieldName(QString::fromLatin1(c.field));
        col->Title()->setCaption(QString::fromUtf8(c.title));
        col->setWidth(c.width);
    }
    GStock->installEventFilter(this);
    GStock->viewport()->installEventFilter(this); // an empty grid paints no cell: place on resize
    GStock->OnClick = [this](QObject *) {
        const int col = GStock->SelectedIndex();
        if (col == 0 || col == 1)
            SetCurrentColumn(col);
    };
    // Moving widgets during a paint can trigger more painting, so placing waits for the event
    // loop.
    GStock->OnDraw = [this](QObject *, const QRect &, int, TFieldColumn *, TPaintState, QPainter &) {
        QTimer::singleShot(0, this, [this] { placeEdits(); });
    };
    GStock->setMinimumHeight(160);
    lay->addWidget(GStock, 1);

    eQTE = new TRxCalcEdit(GStock->viewport());
    eQTE->setObjectName(QStringLiteral("eQTE"));
    eQTE->setDecimalPlaces(6);
    ePRIX = new TRxCalcEdit(GStock->viewport());
    ePRIX->setObjectName(QStringLiteral("ePRIX"));
    ePRIX->setDecimalPlaces(6);
    for (TRxCalcEdit *e : {eQTE, ePRIX}) {
        e->installEventFilter(this);
        e->hide();
        // QLineEdit emits textEdited for typing and not for setText, which keeps a reload of the
        // edits apart from a change to the row.
        connect(e, &QLineEdit::textEdited, this, [this] { Guarded([this] { writeEdits(); }); });
    }
    m_overlay = new TLineEntryOverlay(GStock);
    m_overlay->AddEditor(eQTE, QString::fromLatin1(Columns[0]));
    m_overlay->AddEditor(ePRIX, QString::fromLatin1(Columns[1]));
    Supprimer = m_overlay->AddRowButton(QStringLiteral("Supprimer"), QStringLiteral("X"),
                                        QStringLiteral("Supprimer cette ligne"));
    connect(Supprimer, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteRow(); }); });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 8);
    bar->addStretch(1);
    Ok = new TqoButton(QStringLiteral("&Enregistrer et fermer"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setFixedSize(150, 25);
    Annuler = new TqoButton(QStringLiteral("&Fermer"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setFixedSize(100, 25);
    Annuler->setCancel(true);
    bar->addWidget(Ok);
    bar->addWidget(Annuler);
    lay->addLayout(bar);
    connect(Ok, &TqoButton::clicked, this, [this] { Guarded([this] { OkClick(); }); });
    connect(Annuler, &TqoButton::clicked, this, [this] { Guarded([this] { AnnulerClick(); }); });
}

TInitialStore::~TInitialStore() = default;

bool TInitialStore::lotManaged() const
{
    return Produits && Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 0;
}

int TInitialStore::productCode() const
{
    return Produits ? Produits->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

bool TInitialStore::editing() const
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// Runs once, since DataSet and Produits are assigned after construction. The titles are set before
// any column is dropped, while NUMERO and Extension can still be found.
void TInitialStore::FormShow()
{
    TDM::ApplyFormLook(this);
    dsStockInitial->setDataSet(DataSet);
    GStock->Columns()[GStock->ColumnIndex(QStringLiteral("NUMERO"))]->Title()->setCaption(LotNumberCaption());
    GStock->Columns()[GStock->ColumnIndex(QStringLiteral("Extension"))]->Title()->setCaption(
        LotExtensionCaption());
    auto drop = [this](const char *field) { GStock->DeleteColumn(QString::fromLatin1(field)); };
    // A product without lots keeps quantity and price; a lot-managed one also keeps NUMERO and
    // loses the details whose option is off. With the expiry date as the one option on, the grid
    // ends as QTE, PRIX, NUMERO, EXPDATE.
    if (!lotManaged()) {
        for (const char *f : {"NUMERO", "Extension", "Couleur", "Taille", "EXPDATE"})
            drop(f);
    } else {
        if (!OptLot[LotField::Extension])
            drop("Extension");
        if (!OptLot[LotField::ExpiryDate])
            drop("EXPDATE");
        if (!OptLot[LotField::Colour])
            drop("Couleur");
        if (!OptLot[LotField::Size])
            drop("Taille");
    }
    // The dialog narrows by what the grid lost.
    int width = GStock->IndicatorWidth() + 24;
    for (int i = 0; i < GStock->Columns().Count(); ++i)
        width += GStock->Columns()[i]->Width();
    // Without lot columns the sum is 90 + 110 + 24 = 224 plus the indicator, so the floor of 300
    // applies unless the indicator is wider than 76.
    resize(qMax(width, 300), qMax(height(), 260));
    GStock->setFocus(Qt::OtherFocusReason);
    SetCurrentColumn(0);
}

void TInitialStore::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow, so a second show does not look for columns already dropped.
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TInitialStore::SetCurrentColumn(int Column)
{
    // Clamped, so 5 becomes 1 and -1 becomes 0. showEdits comes before the focus because it shows
    // the chosen edit and loads the value that selectAll then marks for overtyping.
    m_column = qBound(0, Column, 1);
    GStock->setSelectedIndex(GStock->ColumnIndex(QString::fromLatin1(Columns[m_column])));
    showEdits();
    TRxCalcEdit *e = m_column == 0 ? eQTE : ePRIX;
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
}

void TInitialStore::showEdits()
{
    if (!DataSet || !DataSet->Active())
        return;
    // The editing() test covers a first row still being inserted; with no row at all, both edits
    // show 0.
    const bool has = !DataSet->IsEmpty() || editing();
    eQTE->setValue(has ? DataSet->FieldByName(QStringLiteral("QTE"))->AsFloat() : 0.0);
    ePRIX->setValue(has ? DataSet->FieldByName(QStringLiteral("PRIX"))->AsFloat() : 0.0);
    placeEdits();
    updateButtons();
}

void TInitialStore::placeEdits()
{
    if (!DataSet || !DataSet->Active())
        return;
    TRxCalcEdit *e = m_column == 0 ? eQTE : ePRIX;
    (m_column == 0 ? ePRIX : eQTE)->hide();
    e->show();
    Supprimer->setVisible(!DataSet->IsEmpty());
    m_overlay->Place();
    // The grid hands the typing over to the edit of its current cell.
    if (e->isVisible() && focusWidget() == GStock) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

void TInitialStore::updateButtons()
{
    Ok->setEnabled(editing());
}

void TInitialStore::writeEdits()
{
    if (!DataSet || !DataSet->Active())
        return;
    // The first keystroke opens the row: a new one on an empty dataset, otherwise an edit of the
    // current one. Later keystrokes find it open.
    if (!editing()) {
        if (DataSet->IsEmpty())
            DataSet->Append();
        else
            DataSet->Edit();
    }
    // The frame may refuse the row at once (a product without lots keeps one row).
    if (!editing())
        return;
    // Both values are written whichever edit was typed in, so showEdits must have loaded the
    // current row into both beforehand.
    DataSet->FieldByName(QStringLiteral("QTE"))->setAsFloat(eQTE->Value());
    DataSet->FieldByName(QStringLiteral("PRIX"))->setAsFloat(ePRIX->Value());
    updateButtons();
}

// Needs a row open for editing, as the choice goes into its LOT field. On refusal the row stays
// pending, and the caller decides whether to keep or cancel it.
bool TInitialStore::chooseLot()
{
    TFLots lots(this);
    lots.OpenLots(productCode(), -1);
    if (lots.exec() != 1)
        return false;
    DataSet->FieldByName(QStringLiteral("LOT"))->setAsInteger(lots.Tag);
    return true;
}

// Enter on the quantity moves to the price; on the price it finishes the row. With two stored lot
// rows, Enter on the price of row 1 goes to row 2; there Next reaches the end, so a new row is
// appended. Posting a new row appends another at once.
void TInitialStore::GKeyPress()
{
    if (!DataSet || !DataSet->Active())
        return;
    if (m_column == 0) {
        SetCurrentColumn(1);
        return;
    }
    if (editing())
        writeEdits();
    // Read before Post, which ends the insert state that the choice of the next row depends on.
    const bool inserting = DataSet->State() == dsInsert;
    if (inserting) {
        if (lotManaged()) {
            if (!chooseLot())
                return;
        } else {
            DataSet->FieldByName(QStringLiteral("LOT"))->setAsInteger(0);
        }
    }
    if (editing())
        DataSet->Post();
    if (!lotManaged()) {
        done(1);
        return;
    }
    DataSet->Next();
    if (inserting || DataSet->Eof())
        DataSet->Append();
    SetCurrentColumn(0);
}

void TInitialStore::OkClick()
{
    if (!DataSet || !DataSet->Active())
        return;
    if (editing())
        writeEdits();
    // Unlike Enter, which leaves the new row pending, refusing the lot here cancels it and closes
    // with 2.
    if (DataSet->State() == dsInsert && lotManaged() && !chooseLot()) {
        DataSet->Cancel();
        done(2);
        return;
    }
    if (DataSet->State() == dsInsert && !lotManaged())
        DataSet->FieldByName(QStringLiteral("LOT"))->setAsInteger(0);
    if (editing())
        DataSet->Post();
    done(1);
}

// Gives up the pending row; rows posted earlier stay written although the result is 2.
void TInitialStore::AnnulerClick()
{
    if (editing())
        DataSet->Cancel();
    done(2);
}

void TInitialStore::DeleteRow()
{
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return;
    if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    // A row being inserted is not stored yet, so Cancel is enough to remove it; a Delete after
    // that would fall on another row.
    if (DataSet->State() == dsInsert) {
        DataSet->Cancel();
    } else {
        if (editing())
            DataSet->Cancel();
        DataSet->Delete();
    }
    showEdits();
}

bool TInitialStore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GStock->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { placeEdits(); });
    if (event->type() != QEvent::KeyPress || !(watched == GStock || watched == eQTE || watched == ePRIX))
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Guarded([this] { GKeyPress(); });
        return true;
    }
    // The grid takes every key it is handed, so Esc typed in it or in an edit laid over its
    // cell would never reach "&Fermer": it is "&Fermer" here.
    if (key == Qt::Key_Escape &&
        !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Guarded([this] { AnnulerClick(); });
        return true;
    }
    // Past this point the watched object is one of the two edits, which the cast below relies on.
    if (watched == GStock || (k->modifiers() & Qt::ShiftModifier))
        return QDialog::eventFilter(watched, event);
    auto *e = static_cast<TRxCalcEdit *>(watched);
    // Left changes column when the cursor is at the start and nothing is selected.
    // SetCurrentColumn selects the whole text, so the first Left after it just clears the
    // selection. On the quantity the key is swallowed.
    if (key == Qt::Key_Left && e->cursorPosition() == 0 && !e->hasSelectedText()) {
        if (m_column > 0)
            SetCurrentColumn(m_column - 1);
        return true;
    }
    if (key == Qt::Key_Right && e->cursorPosition() == e->text().size() && !e->hasSelectedText()) {
        if (m_column < 1)
            SetCurrentColumn(m_column + 1);
        return true;
    }
    // A changed row is posted before the move; if Post throws, the move is skipped. An inserted
    // row is left out because its lot is settled by Enter or the save button.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && DataSet && DataSet->State() != dsInsert) {
        Guarded([this, key] {
            if (editing())
                DataSet->Post();
            key == Qt::Key_Up ? DataSet->Prior() : DataSet->Next();
            SetCurrentColumn(m_column);
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
