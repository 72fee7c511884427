#include "sales/documents/Facture_Data.h"
#include "components/qoDataSet.h"

#include "core/DocumentActions.h"
#include "core/Globals.h"
#include "platform/Exceptions.h"

const TSalesDocumentKind TFactureDM::ProductInvoice = {
    .Header = "BL",
    .Lines = "DF",
    .Complement = 10,
    .Series = "(EXERCICE=?) AND (DETAIL BETWEEN 6 AND 10)",
    .UsesPrefix = false,
    .DelayColumn = "BLOCAGE_BL",
    .LastSaved = &LastInvoiceCode,
    .Products = "SELECT *\nFROM PRODUITS_BL",
    .DetailColumn = "TFACTURE",
    .DetailOffset = 7,
    .CustomerOptional = false,
    .SourceLabel = "BL. N° ",
    .ReportKind = "Facture",
    .NotFound = "Facture introuvable.",
};

const TSalesDocumentKind TFactureDM::ServiceInvoice = {
    .Header = "BL",
    .Lines = "DF",
    .Complement = 11,
    .Series = "(EXERCICE=?) AND (DETAIL=11)",
    .UsesPrefix = false,
    .DelayColumn = "BLOCAGE_BL",
    .LastSaved = &LastInvoiceCode,
    .Products = "SELECT *\rFROM PRESTATIONS",
    .DetailColumn = nullptr,
    .DetailOffset = 11,
    .CustomerOptional = false,
    .SourceLabel = "BL. N° ",
    .ReportKind = "Facture",
    .NotFound = "Facture introuvable.",
};

TFactureDM::TFactureDM(int InvoiceFamily, QObject *parent)
    : TSalesDocumentData(InvoiceFamily == 11 ? ServiceInvoice : ProductInvoice, parent), Family(InvoiceFamily)
{
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DF = Lines;
    dsDF = dsLines;
}

void TFactureDM::InvoiceNoteLines(int Note, const QList<TNoteLine> &Taken, bool Multipliers)
{
    QList<TBoundStatement> work;
    for (const TNoteLine &l : Taken)
        if (l.Quantity > 0)
            work.append({QStringLiteral("EXECUTE PROCEDURE DELIVERY_LINE_TO_INVOICE(?, ?, ?, ?, ?)"),
                         {Note, l.Line, DocumentKey(), l.Quantity, Multipliers ? 1 : 0}});
    TakeLines(work);
}

void TFactureDM::InvoiceWholeNote(int Note, bool Multipliers)
{
    TakeLines({{QStringLiteral("EXECUTE PROCEDURE DELIVERY_TO_INVOICE(?, ?, ?)"),
                {Note, DocumentKey(), Multipliers ? 1 : 0}}});
}
