#include "sales/documents/BLU.h"

const TSalesEditorElements TBLF::Elements = {"Bon de livraison", "GrilleBL", "CorpsBL",
                                             "Détails du bon",   "BL.sql",   "Saisie des prix en TTC",
                                             "Entête BL"};

TBLF::TBLF(QWidget *parent) : TSalesEditor(Elements, new TBLDM, parent)
{
    Data = static_cast<TBLDM *>(Frame());
}
