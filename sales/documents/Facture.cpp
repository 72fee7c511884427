#include "sales/documents/Facture.h"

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
}
