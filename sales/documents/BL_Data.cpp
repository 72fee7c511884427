#include "sales/documents/BL_Data.h"

#include "core/Globals.h"

const TSalesDocumentKind TBLDM::DeliveryNote = {
    .Header = "BL",
    .Lines = "DetailsBL",
    .Complement = 3,
    .Series = "(EXERCICE=?) AND (COMPLEMENT=3) AND (PFX=?)",
    .UsesPrefix = true,
    .DelayColumn = "BLOCAGE_BL",
    .LastSaved = &LastBLCode,
    .Products = "SELECT *\nFROM PRODUITS_BL",
    .DetailColumn = "TLIVRAISONS",
    .DetailOffset = 0,
    .CustomerOptional = true,
    .SourceLabel = "F. N° ",
    .ReportKind = "BL",
    .NotFound = "BL introuvable.",
    .PrefixChoice = 3,
};

TBLDM::TBLDM(QObject *parent) : TSalesDocumentData(DeliveryNote, parent)
{
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DetailsBL = Lines;
    dsDetailsBL = dsLines;
}
