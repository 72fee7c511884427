/*
 * Holds the data side of the invoice editors: two constant descriptions tell TSalesDocumentData
 * which tables, series and messages to use, and the methods add what is particular to invoices.
 * These are the check of a changed number, the invoicing of delivery notes and the retention of
 * guarantee. Quantities and amounts are worked out by stored procedures and tables of the
 * database; the code here passes keys and rates and reads results back.
 */
#include "sales/documents/Facture_Data.h"
#include "components/qoDataSet.h"

#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlError>
#include <QSqlQuery>

// The parameter in Series is the fiscal year. Product and service invoices share the BL and DF
// tables, so the DETAIL range is what keeps their numbering apart.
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
    .WarnsOfReservations = true,
    .ChoosesLot = true,
};

// WarnsOfReservations and ChoosesLot are not set here, so they keep the defaults of the structure.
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

// A family other than 11 gets the product description, while Family keeps the number passed. The
// invoice names assigned below are second pointers to the base class's objects, not objects of
// their own.
TFactureDM::TFactureDM(int InvoiceFamily, QObject *parent)
    : TSalesDocumentData(InvoiceFamily == 11 ? ServiceInvoice : ProductInvoice, parent), Family(InvoiceFamily)
{
    QBL = QHeader;
    BL = Header;
    dsBL = dsHeader;
    DF = Lines;
    dsDF = dsLines;
}

// Only an edit that changes NUMERO is checked; an insert, or an edit of other fields, passes at
// once.
void TFactureDM::CheckHeader(TDataSet *D)
{
    const TField *numero = D->FieldByName(QStringLiteral("NUMERO"));
    if (D->State() != dsEdit || numero->OldValue() == numero->Value())
        return;
    // COMPLEMENT and PFX are compared with IS NOT DISTINCT FROM because a plain = would not match
    // two nulls and would miss a duplicate without prefix. CODE<>? leaves the invoice itself out
    // of the count.
    const QVariant taken = SelectValue(
        TDM::SQLConName,
        QStringLiteral("SELECT COUNT(*) FROM BL WHERE (EXERCICE=?) AND (COMPLEMENT IS NOT DISTINCT FROM ?) "
                       "AND (PFX IS NOT DISTINCT FROM ?) AND (NUMERO=?) AND (CODE<>?)"),
        {D->FieldByName(QStringLiteral("EXERCICE"))->Value(),
         D->FieldByName(QStringLiteral("COMPLEMENT"))->Value(),
         D->FieldByName(QStringLiteral("PFX"))->Value(), numero->Value(),
         D->FieldByName(QStringLiteral("CODE"))->Value()});
    if (taken.toInt() > 0)
        throw Exception(QStringLiteral("Une autre facture portant le même numéro existe déjà."));
}

// Builds one call per line and hands them to TakeLines together. Lines with no quantity are
// dropped: quantities 5, 0 and 2 give two calls.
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

// The zeros of a fresh TRetention stand for "none": they are returned for a missing key, an
// invoice being inserted and an invoice without a row.
TFactureDM::TRetention TFactureDM::Retention() const
{
    TRetention r;
    const QVariant key = DocumentKey();
    if (key.isNull() || Header->State() == dsInsert)
        return r;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT TAUX, RETENUE FROM RETENUEGARANTIE WHERE BL=?"));
    q.addBindValue(key);
    if (!q.exec())
        RaiseSqlError(q.lastError());
    if (q.next()) {
        r.Rate = q.value(0).toDouble();
        r.Amount = q.value(1).toDouble();
    }
    return r;
}

void TFactureDM::SetRetention(double Rate)
{
    if (CanDocument() != LockNone)
        throw Exception(QStringLiteral("Modification impossible."));
    const QVariant key = DocumentKey();
    // A rate outside 0 to 100 returns silently, whereas a locked invoice has already thrown above.
    if (key.isNull() || Rate < 0 || Rate > 100)
        return;
    if (Rate == 0)
        ExecSql(TDM::SQLConName, QStringLiteral("DELETE FROM RETENUEGARANTIE WHERE BL=?"), {key});
    else
        ExecSql(
            TDM::SQLConName,
            QStringLiteral("UPDATE OR INSERT INTO RETENUEGARANTIE (BL, TAUX) VALUES (?, ?) MATCHING (BL)"),
            {key, Rate});
}
