/*
 * Lays edits over the current row of a grid so that a document line can be typed in place, either
 * a new line for a searched product or the figures of an existing one. Sync reads the grid's
 * current record and decides which edits show, what they hold and where the focus goes. Typing in
 * a search edit locates a product in the shared product dataset, and setProduct keeps its code and
 * fills quantity and price. Enter on the last edit leads to ConfirmLine, which gathers the row
 * into a PricedEntry and leaves its acceptance to the Confirm callback. The owner supplies the
 * document's rules through such callbacks, several of which may stay unset.
 */
#include "stock/documents/PricedLineEntry.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "documents/lineentry/RowCells.h"
#include "stock/documents/DocumentWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace
{
// A typed number: the French decimal comma or a point.
double numberOf(const QLineEdit *e)
{
    // Typed as "1 234,5" this reads 1234.5; empty text or text that is no number gives 0.
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    return t.toDouble();
}
} // namespace

TPricedLineEntry::TPricedLineEntry(TProGrid *Grid, TDataSet *Produits, const QString &QuantityField,
                                   const QString &PriceField, const QString &DesignationField,
                                   QObject *parent)
    : QObject(parent), m_grid(Grid), m_produits(Produits), m_qty(QuantityField), m_price(PriceField),
      m_designation(DesignationField)
{
    // The edits are children of the viewport, so they share its coordinates with the grid's cells.
    // They start hidden and Sync shows those the row needs.
    QWidget *vp = Grid->viewport();
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(vp);
        e->setObjectName(QString::fromLatin1(name));
        e->hide();
        return e;
    };
    rxRef = edit("rxRef");
    rxD = edit("rxD");
    QteEdit = edit("QteEdit");
    PUEdit = edit("PUEdit");
    QteEdit->setAlignment(Qt::AlignRight);
    PUEdit->setAlignment(Qt::AlignRight);
    Minus = RowDeleteButton(vp, QStringLiteral("Minus"), QStringLiteral("Supprime cette ligne"));
    Minus->hide();

    m_overlay = new TLineEntryOverlay(Grid);
    m_overlay->AddEditor(rxD, m_designation);
    m_overlay->AddEditor(QteEdit, m_qty);
    m_overlay->AddEditor(PUEdit, m_price);
    auto *source = new TDataSource(this);
    source->setDataSet(Produits);
    DropDown = new TProductDropDown(rxRef, rxD, source, m_overlay);
    // Choosing a product ends the search and moves to the quantity, selected so that typing
    // replaces it. Stepping through the list only loads the product, and the focus stays in the
    // search edit.
    DropDown->OnChosen = [this](int Produit) {
        setProduct(Produit);
        QteEdit->setFocus();
        QteEdit->selectAll();
    };
    DropDown->OnStepped = [this](int Produit) { setProduct(Produit); };

    connect(rxRef, &QLineEdit::textEdited, this,
            GuardSlot([this](const QString &) { searchChanged(rxRef); }));
    connect(rxD, &QLineEdit::textEdited, this, GuardSlot([this](const QString &) { searchChanged(rxD); }));
    connect(Minus, &QToolButton::clicked, this, GuardSlot([this] {
                if (DeleteLine && DeleteLine())
                    Sync();
            }));
}

QLineEdit *TPricedLineEntry::AddMiddleEdit(const QString &Name, const QString &Field)
{
    // Call this before the first Sync: keys() reads Middle once, and an edit added later would get
    // neither key handling nor the event filter. Middle and m_middleFields grow together, as Sync
    // pairs them by index.
    auto *e = new QLineEdit(m_grid->viewport());
    e->setObjectName(Name);
    e->setAlignment(Qt::AlignRight);
    e->hide();
    Middle << e;
    m_middleFields << Field;
    m_overlay->AddEditor(e, Field);
    return e;
}

TLineEntry *TPricedLineEntry::keys()
{
    // Built on first use rather than in the constructor, so that the middle edits added in between
    // take their place between quantity and price.
    if (m_keys)
        return m_keys;
    // The row's keys are the document editors' (core's line entry), in the row's order.
    m_keys = new TLineEntry(m_grid->viewport(), this);
    m_keys->AddEdit(rxRef, TLineEntry::Search);
    m_keys->AddEdit(rxD, TLineEntry::Search);
    m_keys->AddEdit(QteEdit, TLineEntry::Value);
    for (QLineEdit *m : std::as_const(Middle))
        m_keys->AddEdit(m, TLineEntry::Value);
    m_keys->AddEdit(PUEdit, TLineEntry::Confirming);
    m_keys->OnConfirm = [this](bool Forward) {
        // The grid moves only when ConfirmLine returns true; a refused line, or a new product just
        // entered, leaves the move out.
        if (ConfirmLine()) {
            TDataSet *l = m_grid->DataSource()->DataSet();
            Forward ? l->Next() : l->Prior();
            Sync();
        }
        return true;
    };
    m_keys->OnClear = [this](QWidget *Edit) {
        DropDown->Hide();
        Clear();
        if (Edit == rxRef || Edit == rxD)
            QteEdit->setFocus();
    };
    m_keys->OnSearchEnter = [this](QWidget *Search) {
        DropDown->Hide();
        // A barcode is looked up whole; the row moves on only when a product carries it.
        return Search != rxRef || m_index != CbIndex || barcodeEntered();
    };
    m_keys->OnSearchKey = [this](QWidget *Search) {
        if (Search != rxRef || m_index != CbIndex)
            DropDown->Show();
    };
    // Installed after the line entry's filter, so seen first.
    for (QLineEdit *e : {rxRef, rxD, QteEdit})
        e->installEventFilter(this);
    for (QLineEdit *m : std::as_const(Middle))
        m->installEventFilter(this);
    return m_keys;
}

void TPricedLineEntry::SetSearchField(int Field)
{
    // A value outside RefIndex to CbIndex falls back to RefIndex. A barcode search keeps the REF
    // order, and the index is left alone when the dataset lacks the field.
    m_index = Field >= RefIndex && Field <= CbIndex ? Field : RefIndex;
    const QString field = m_index == RefOIndex ? QStringLiteral("REF_O") : QStringLiteral("REF");
    if (m_produits->FindField(field))
        m_produits->setIndexName(field);
    rxRef->setPlaceholderText(m_index == CbIndex ? QStringLiteral("Code à barres") : QString());
}

void TPricedLineEntry::setProduct(int Produit)
{
    // The figures go to 0 first, so nothing of the previous product remains when none is found or
    // Infos is unset.
    m_produit = Produit;
    QteEdit->setText(QStringLiteral("0"));
    PUEdit->setText(QStringLiteral("0"));
    if (Produit == 0 || !Infos)
        return;
    // What the document already holds of the product.
    const auto [qte, pu] = Infos(Produit);
    QteEdit->setText(QLocale().toString(qte));
    PUEdit->setText(QLocale().toString(pu));
}

void TPricedLineEntry::searchChanged(QLineEdit *Edit)
{
    if (Edit == rxRef && m_index == CbIndex)
        return; // a barcode is looked up whole, on Enter
    const QString field = Edit == rxD            ? QStringLiteral("D")
                          : m_index == RefOIndex ? QStringLiteral("REF_O")
                                                 : QStringLiteral("REF");
    if (!m_produits->Active() || Edit->text().isEmpty()) {
        setProduct(0);
        return;
    }
    m_produits->setIndexName(field);
    // A partial, case-insensitive match: typing "ab" can find "ABC12".
    if (!m_produits->Locate(field, Edit->text(), loCaseInsensitive | loPartialKey)) {
        setProduct(0);
        return;
    }
    QLineEdit *other = Edit == rxRef ? rxD : rxRef;
    // setText does not emit textEdited, so filling the other edit does not start a search from it.
    other->setText(
        m_produits->FieldByName(Edit == rxRef ? QStringLiteral("D") : QStringLiteral("REF"))->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

bool TPricedLineEntry::barcodeEntered()
{
    // A blank barcode counts as success, so Enter still moves on, and the current product is left
    // as it was.
    const QString text = rxRef->text();
    if (text.trimmed().isEmpty())
        return true;
    // Looked up as the other stock documents do; the message names a barcode that no
    // listed product carries.
    if (!LocateByBarcode(m_produits, QStringLiteral("CODE"), text)) {
        setProduct(0);
        rxRef->selectAll();
        return false;
    }
    rxD->setText(m_produits->FieldByName(QStringLiteral("D"))->AsString());
    setProduct(m_produits->FieldByName(QStringLiteral("CODE"))->AsInteger());
    return true;
}

void TPricedLineEntry::Clear()
{
    rxRef->clear();
    rxD->clear();
    setProduct(0);
}

// Option 5 puts the focus in the designation, otherwise in the reference.
void TPricedLineEntry::focusSearch()
{
    (OptTypeGest[5] ? rxD : rxRef)->setFocus();
}

void TPricedLineEntry::Sync()
{
    TDataSet *l = m_grid->DataSource() ? m_grid->DataSource()->DataSet() : nullptr;
    // Showing edits and moving the focus can lead back here, so m_syncing stops a nested call.
    if (m_syncing || !l || !l->Active())
        return;
    keys();
    m_syncing = true;
    // Unset callbacks have defaults: no row is new, a document is present and the price is
    // editable.
    const bool newRow = IsNewRow && IsNewRow();
    const bool any = !HasDocument || HasDocument();
    const bool priced = !PriceEditable || PriceEditable();
    // Read before any visibility changes: it tells a row just reached from one already being typed
    // on, whose entries a repeated Sync must keep.
    const bool wasSearching = rxD->isVisible();
    QteEdit->setVisible(any);
    PUEdit->setVisible(any && priced);
    for (int i = 0; i < Middle.size(); ++i) {
        Middle[i]->setVisible(any);
        if (!newRow)
            Middle[i]->setText(QLocale().toString(l->FieldByName(m_middleFields[i])->AsFloat()));
        else if (!wasSearching)
            Middle[i]->clear();
    }
    Minus->setVisible(!newRow && any);
    if (!newRow) {
        QteEdit->setText(QLocale().toString(l->FieldByName(m_qty)->AsFloat()));
        PUEdit->setText(QLocale().toString(l->FieldByName(m_price)->AsFloat()));
    }
    rxRef->setVisible(newRow && any);
    rxD->setVisible(newRow && any);
    if (!(newRow && any))
        DropDown->Hide();
    // Comes after the visibility changes, because place() positions the reference edit and the
    // delete button only if they are visible.
    place();
    if (newRow && any && !wasSearching) {
        Clear();
        focusSearch();
    } else if (!newRow && any) {
        QteEdit->setFocus();
        QteEdit->selectAll();
    }
    m_syncing = false;
}

void TPricedLineEntry::place()
{
    // The reference edit covers the first column, whatever the search field shows there.
    m_overlay->Place();
    TDataSet *l = m_grid->DataSource()->DataSet();
    if (rxRef->isVisible())
        LayOverCurrentRow(rxRef, m_grid, l, m_grid->Columns().GetItem(0)->FieldName());
    if (Minus->isVisible()) {
        const QRect r = CurrentRowCell(m_grid, l);
        // A square at the row's right end: with a right edge of 299 and a height of 20, it starts
        // at 279 and is 20 wide.
        Minus->setGeometry(r.right() - r.height(), r.top(), r.height(), r.height());
    }
}

void TPricedLineEntry::GoToNewLine()
{
    TDataSet *l = m_grid->DataSource()->DataSet();
    // IsNewRow judges the current record, so the search walks back from the last one until it
    // answers true or the beginning is reached.
    for (l->Last(); !l->Bof() && !(IsNewRow && IsNewRow()); l->Prior()) {
    }
    Sync();
    // Needed besides Sync, which keeps the search texts when the row was already a new one, as
    // after confirming a product.
    Clear();
    focusSearch();
}

bool TPricedLineEntry::ConfirmLine()
{
    PricedEntry e;
    e.NewRow = IsNewRow && IsNewRow();
    // An existing line passes product 0; Confirm has the grid's current record to go by.
    e.Produit = e.NewRow ? m_produit : 0;
    e.SearchEmpty = e.NewRow && rxRef->text().isEmpty() && rxD->text().isEmpty();
    e.Quantity = numberOf(QteEdit);
    // The price is read even when its edit is hidden, so PriceShown tells Confirm whether the user
    // could see it.
    e.PriceShown = PUEdit->isVisible();
    e.Price = numberOf(PUEdit);
    for (QLineEdit *m : Middle)
        e.Middle << numberOf(m);
    if (!Confirm || !Confirm(e))
        return false;
    // False here does not mean refusal: the line was accepted, but OnConfirm must not step away
    // from the new row. A new row with both searches empty returns true, and the grid moves.
    if (e.NewRow && !e.SearchEmpty) {
        GoToNewLine();
        return false; // stays on the new-line row for the next product
    }
    return true;
}

bool TPricedLineEntry::eventFilter(QObject *Watched, QEvent *Event)
{
    const int key = PlainKey(Event);
    if (key == 0)
        return false;
    const bool enter = IsEnterKey(key);
    bool handled = false;
    Guarded([&] {
        if (Watched == rxRef || Watched == rxD) {
            // Up and Down walk the dropped-down products; Enter takes the one shown.
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && DropDown->IsShown()) {
                DropDown->Step(key == Qt::Key_Down);
                handled = true;
            } else if (enter && DropDown->IsShown() && !(Watched == rxRef && m_index == CbIndex)) {
                // In barcode mode Enter on the reference is not taken here; it passes to the line
                // entry, whose OnSearchEnter looks the barcode up.
                DropDown->Choose();
                handled = true;
            }
        } else if (enter) {
            // Enter on the last edit of a row without a price edit confirms it.
            auto *w = static_cast<QWidget *>(Watched);
            // With another edit to go to, the key stays unhandled and the line entry receives it.
            if (!keys()->NextEdit(w)) {
                handled = true;
                keys()->OnConfirm(true);
            }
        }
    });
    // True stops the key before the line entry's own filter, so one Enter is not acted on twice.
    return handled;
}
