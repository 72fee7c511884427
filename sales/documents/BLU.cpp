#include "sales/documents/BLU.h"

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
}
