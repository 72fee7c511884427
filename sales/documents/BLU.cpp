#include "sales/documents/BLU.h"

#include "sales/documents/DocumentHeaderWidgets.h"

#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QTabWidget>

const TSalesEditorElements TBLF::Elements = {
    .Caption = "Bon de livraison",
    .LineGrid = "GrilleBL",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails du bon",
    .ListTemplate = "BL.sql",
    .TtcCaption = "Saisie des prix en TTC",
    .NavigatorCaption = "Entête BL",
    .FirstPage = "Bon de livraison",
    .CancelNewQuestion = nullptr,
    .RetailBox = true,
    .NatureChoice = false,
};

TBLF::TBLF(QWidget *parent) : TSalesEditor(Elements, new TBLDM, parent)
{
    Data = static_cast<TBLDM *>(Frame());
    Commandes = new TPendingOrdersPage(this);
    Corps->insertTab(1, Commandes, QStringLiteral("Commandes en instance"));
    HeaderWidgets = new TDocumentHeaderWidgets(this, true);
    Factures = new TInvoicesToDeliverPage(this);
    Corps->insertTab(2, Factures, QStringLiteral("Factures"));
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int index) {
                if (Corps->widget(index) == Commandes)
                    Commandes->Open();
                else if (Corps->widget(index) == Factures)
                    Factures->Open();
            }));
}

void TBLF::DocumentShown(bool Ready)
{
    HeaderWidgets->Show(Ready, true);
    // Invoices issued before delivery are delivered by ordinary notes only.
    Corps->setTabVisible(Corps->indexOf(Factures),
                         Ready && Data->BL->FieldByName(QStringLiteral("DETAIL"))->AsInteger() == 0);
}
