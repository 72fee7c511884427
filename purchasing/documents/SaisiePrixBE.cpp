/*
 * Shows the sale prices of a purchase document's products in a grid and lets them be typed in
 * place. The data object reads and writes the prices, while the row editor lays its edits over the
 * current row: four searches, then the price mode and its value. A search or a barcode brings up
 * the row, the focus goes to the mode, and the data object writes the price once the row is
 * posted.
 */
#include "purchasing/documents/SaisiePrixBE.h"

#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/GridRowEditor.h"
#include "purchasing/documents/RowSearches.h"
#include "core/datamodule/FocusRoutines.h"
#include "platform/Guard.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/documents/Amounts.h"

#include <QLineEdit>
#include <QVBoxLayout>

TSaisiePrixBE::TSaisiePrixBE(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSaisiePrixBE"));
    setWindowTitle(QStringLiteral("Saisie rapide des prix de vente"));
    Data = new TSaisiePrixBEData(this);
    auto *l = new QVBoxLayout(this);
    GProduits = BoundGrid(this, QStringLiteral("GProduits"), Data->dsPrix,
                          {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                           {QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine")},
                           {QStringLiteral("CB"), QStringLiteral("Code à barres")},
                           {QStringLiteral("D"), QStringLiteral("Désignation")},
                           {QStringLiteral("PUHT"), QStringLiteral("Prix d'achat")},
                           {QStringLiteral("LIBELLE"), QStringLiteral("Catégorie")},
                           {QStringLiteral("eNature"), QStringLiteral("Nature")},
                           {QStringLiteral("VALEUR"), QStringLiteral("Valeur")},
                           {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                           {QStringLiteral("Marge"), QStringLiteral("Marge")},
                           {QStringLiteral("HT"), QStringLiteral("Prix HT")},
                           {QStringLiteral("TTC"), QStringLiteral("PU TTC")}},
                          100);
    l->addWidget(GProduits);
    buildRowEditors();
}

void TSaisiePrixBE::buildRowEditors()
{
    Rows = new TGridRowEditor(GProduits, Data->dsPrix);
    // the list holds the document's products alone: nothing is added at its end
    Rows->AppendAtEnd = false;
    Rows->RowsOnly = true;
    // a price is typed row after row: a click on another row's value gives it the keys
    Rows->ClickGivesKeys();
    // Link comes after the Add calls because it ties only the searches known by then. The barcode
    // is added with false: it is resolved on Enter by barcodeEntered, not matched against its
    // column.
    auto *searches = new TRowSearches(Rows, Data->Prix);
    rxRef = searches->Add(QStringLiteral("rxRef"), QStringLiteral("REF"));
    rxRef_O = searches->Add(QStringLiteral("rxRef_O"), QStringLiteral("REF_O"));
    qoCB = searches->Add(QStringLiteral("qoCB"), QStringLiteral("CB"), {}, false);
    rxD = searches->Add(QStringLiteral("rxD"), QStringLiteral("D"));
    searches->Link();
    cbNature = Rows->AddChoice(QStringLiteral("NATURE"), QStringLiteral("eNature"), [] {
        TGridRowEditor::Choices modes;
        // These are the modes SalePriceModeLabel names and SalePriceOf can price; the range 0 to 5
        // has to stay the same in all three places.
        for (int mode = 0; mode <= 5; ++mode)
            modes.append({mode, SalePriceModeLabel(mode)});
        return modes;
    });
    cbNature->setObjectName(QStringLiteral("cbNature"));
    eValeur = Rows->AddField(QStringLiteral("VALEUR"));
    // the row found (the barcode's, looked for now) is priced next: its mode, then its value
    searches->Entered = [this](QLineEdit *Search) { return Search != qoCB || barcodeEntered(); };
    searches->Next = [this] { return cbNature; };
}

// True lets the focus move on to the price mode, false keeps it in the barcode. An empty text or a
// closed list stops at once, before a product could be created.
bool TSaisiePrixBE::barcodeEntered()
{
    const QString text = qoCB->text().trimmed();
    if (text.isEmpty() || !Data->Prix->Active())
        return false;
    // Asked before ProductOfBarcodeOrNew, which may create the product: afterwards a new one could
    // not be told from one already known, and only a new one calls for reading the list again.
    const bool known = ProductOfBarcode(text) != 0;
    const int product = ProductOfBarcodeOrNew(text, this);
    // A product just created is listed with the document's, when it is one of them.
    if (product != 0 && !known)
        Data->Refresh(product);
    // A product can exist without being on this document. The text then stays, selected, so that
    // the next barcode replaces it.
    if (!LocateByBarcode(Data->Prix, QStringLiteral("PRODUIT"), text)) {
        qoCB->setFocus();
        qoCB->selectAll();
        return false;
    }
    qoCB->clear();
    return true;
}
