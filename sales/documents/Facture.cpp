#include "sales/documents/Facture.h"
#include "components/qoDataSet.h"

#include "platform/Guard.h"
#include "sales/documents/InvoiceDeliveriesPage.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QTabWidget>

const TSalesEditorElements TFactureF::Elements = {
    .Caption = "Facture produits",
    .LineGrid = "GrilleFacture",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails de la facture",
    .ListTemplate = "F10.sql",
    .TtcCaption = "Saisie des prix : TTC",
    .NavigatorCaption = "Entête Facture",
    .FirstPage = "Facture",
    .CancelNewQuestion = "Désirez vous abandonner la création de cette facture",
    .RetailBox = false,
    .NatureChoice = true,
};

const TSalesEditorElements TFacturePrestationF::Elements = {
    .Caption = "Facture prestation",
    .LineGrid = "GrilleFacture",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails de la facture",
    .ListTemplate = "F11.sql",
    .TtcCaption = "Saisie des prix : TTC",
    .NavigatorCaption = "Facture",
    .FirstPage = "Facture",
    .CancelNewQuestion = "Désirez vous abandonner la création de cette facture",
    .RetailBox = false,
    .NatureChoice = false,
};

TFF::TFF(const TSalesEditorElements &Elements, int Family, QWidget *parent)
    : TSalesEditor(Elements, new TFactureDM(Family), parent)
{
    Data = static_cast<TFactureDM *>(Frame());
    Commandes = new TPendingOrdersPage(this);
    Corps->insertTab(1, Commandes, QStringLiteral("Commandes"));
    Livraisons = new TInvoiceDeliveriesPage(this);
    Corps->insertTab(2, Livraisons, QStringLiteral("Livraisons"));
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int index) {
                if (Corps->widget(index) == Commandes)
                    Commandes->Open();
                else if (Corps->widget(index) == Livraisons)
                    Livraisons->Open();
            }));
}

void TFF::DocumentShown(bool Ready)
{
    // Lines come from delivery notes into the invoices that invoice deliveries (and service
    // invoices), from orders into those not made of notes alone.
    const int nature = Ready ? Data->Header->FieldByName(QStringLiteral("DETAIL"))->AsInteger() : 0;
    Corps->setTabVisible(Corps->indexOf(Livraisons), Ready && nature != 7 && nature != 8 && nature != 9);
    Corps->setTabVisible(Corps->indexOf(Commandes), Ready && nature != 8 && nature != 10);
}
