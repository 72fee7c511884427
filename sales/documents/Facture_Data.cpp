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

void TFactureDM::invoice(const QList<TBoundStatement> &Work)
{
    if (DocumentKey().isNull() || Header->State() == dsInsert)
        throw Exception(QStringLiteral("Insertion impossible."));
    if (const int reason = CanDocument(); reason != LockNone)
        throw Exception(EditLockMessage(reason));
    if (Work.isEmpty())
        return;
    // Whatever happens, the lines and totals shown are the stored ones.
    struct Reread {
        TFactureDM *Frame;
        ~Reread()
        {
            Frame->OpenDetails();
            Frame->RefreshHeader();
        }
    } reread{this};
    ExecuteInOneTransaction(Work);
}

void TFactureDM::InvoiceNoteLines(int Note, const QList<TNoteLine> &Taken, bool Multipliers)
{
    QList<TBoundStatement> work;
    for (const TNoteLine &l : Taken)
        if (l.Quantity > 0)
            work.append({QStringLiteral("EXECUTE PROCEDURE DELIVERY_LINE_TO_INVOICE(?, ?, ?, ?, ?)"),
                         {Note, l.Line, DocumentKey(), l.Quantity, Multipliers ? 1 : 0}});
    invoice(work);
}

void TFactureDM::InvoiceWholeNote(int Note, bool Multipliers)
{
    invoice({{QStringLiteral("EXECUTE PROCEDURE DELIVERY_TO_INVOICE(?, ?, ?)"),
              {Note, DocumentKey(), Multipliers ? 1 : 0}}});
}
