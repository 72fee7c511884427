#include "sales/documents/BL_Data.h"

const TSalesDocumentKind TBLDM::DeliveryNote = {"BL", "DetailsBL",      3, "BLOCAGE_BL", true,
                                                "BL", "BL introuvable."};

TBLDM::TBLDM(QObject *parent) : TSalesDocumentData(DeliveryNote, parent)
{
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DetailsBL = Lines;
    dsDetailsBL = dsLines;
}
