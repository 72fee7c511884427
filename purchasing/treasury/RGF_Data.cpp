/*
 * Gives the shared payment data its supplier rules: which tables and queries it works on, how much
 * of a payment a document may take, and how documents are named in the two lists. The document
 * kind drives nearly all of it. Kinds 1 and 2 are advances, capped by the payment's amount less
 * its advances; 0 and 3 to 8 are capped by what is not yet allocated; 9 may also be negative.
 */
#include "purchasing/treasury/RGF_Data.h"

#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/DataSet.h"

#include <algorithm>

// The rows of the view are summed per document, and HAVING keeps the documents paid for less than
// their amount: 300 paid on 1000 gives -700 and stays, 1000 on 1000 gives 0 and goes. MONTANT
// comes out as TTC, the name DocumentsCalcFields reads.
const char *TF_RG::DocumentsSql =
    "SELECT NATURE, DOCUMENT, CODE, OPDATE, SUM(REGLEMENT) AS REGLEMENT, SUM(MONTANT) AS TTC, INFOS\r\nFROM "
    "V_RGF\r\nWHERE TIERS=:TIERS\r\nGROUP BY NATURE, DOCUMENT, CODE, INFOS, OPDATE\r\nHAVING "
    "SUM(REGLEMENT)-SUM(MONTANT)<0";

namespace
{
TPaymentSide supplierSide()
{
    TPaymentSide s;
    s.Customer = false;
    s.Table = QStringLiteral("REGLEMENT_F");
    s.DetailsTable = QStringLiteral("DETAILS_F");
    s.DetailsKey = QStringLiteral("REGLEMENT");
    s.SeriesColumn = QStringLiteral("EXERCICE");
    s.DocumentsSql = QString::fromUtf8(TF_RG::DocumentsSql);
    s.TotalTemplate = QStringLiteral("LocateQueries/RGF.Total.sql");
    s.Last = &LastSuppPayment;
    return s;
}
} // namespace

TF_RG::TF_RG(QObject *parent) : TPaymentData(supplierSide(), parent)
{
    setObjectName(QStringLiteral("Data"));
}

TMoney TF_RG::HandAllocation(int Kind, TMoney Solde) const
{
    const TMoney left = NotAffected();
    if (Kind == 9) {
        // Never more than what the payment has left nor than the document's balance.
        const TMoney m = std::min(std::abs(left), std::abs(Solde));
        // The amount is capped on absolute values, then takes the sign of the balance: with 500
        // left and a balance of -800 the result is -500.
        return Solde < 0 ? -m : m;
    }
    if (Kind == 0 || (Kind >= 3 && Kind <= 8))
        return std::min(Solde, left);
    // With an amount of 1000, advances of 400 and a balance of 900, the document takes 600.
    // Nothing is clamped at zero, here or above: an exhausted payment gives 0 or less, which
    // Allocates turns down for these kinds.
    return std::min(Solde, Amount() - Avance());
}

// Kind 9 accepts negative amounts because HandAllocation gives it the sign of the balance; zero is
// refused for every kind.
bool TF_RG::Allocates(int Kind, TMoney Amount) const
{
    return Kind == 9 ? Amount != 0 : Amount > 0;
}

// For kinds 0 to 8 this is the same remainder that capped HandAllocation, read again from the
// payment; the allocated amount passed in is not used.
TMoney TF_RG::AfterHandAllocation(int Kind, TMoney) const
{
    if (Kind == 0 || (Kind >= 3 && Kind <= 8))
        return NotAffected();
    return Amount() - Avance();
}

QString TF_RG::KindLabel(int Kind) const
{
    static const char *labels[] = {"Ancien solde",    "Bon de commande", "BL, dotation",
                                   "BL-Facture",      "Facture",         "Dossier d'importation",
                                   "Autres factures", "Bon de débours",  "Quittance de douane"};
    // The kind is the index into the array, so the order of the labels is fixed by the stored
    // values and the bound must follow the array's size. Kind 9 has no caption.
    return Kind >= 0 && Kind <= 8 ? QString::fromUtf8(labels[Kind]) : QString();
}

QString TF_RG::AllocationLabel(int Kind)
{
    static const char *labels[] = {"Règlement ancien solde",      "Avance sur commande",
                                   "Avance sur livraison",        "Règlement BL-Facture",
                                   "Règlement Facture",           "Règlement (Dossier d'importation)",
                                   "Règlement (Autres factures)", "Bon de débours"};
    return Kind >= 0 && Kind <= 7 ? QString::fromUtf8(labels[Kind]) : QString();
}

QString TF_RG::UnpaidReference(int Kind, int Code)
{
    // The unpaid list numbers charge invoices by their key and shows no customs receipt number.
    if (Kind == 8)
        return QString();
    // Kind 7 is not caught here: it takes its reference from SupplierPaymentDocRef, like kinds 0
    // to 5.
    if (Kind == 6 || Kind > 8)
        return QString::number(NumberFromCode(Code));
    return SupplierPaymentDocRef(Kind, Code);
}

void TF_RG::DetailsCalcFields(TDataSet *D)
{
    // The captions of a line being typed are not recalculated; they follow once the line has left
    // edit or insert.
    if (D->State() == dsEdit || D->State() == dsInsert)
        return;
    const int kind = D->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger();
    D->FieldByName(QStringLiteral("eNature"))->setAsString(AllocationLabel(kind));
    D->FieldByName(QStringLiteral("N°"))
        ->setAsString(SupplierPaymentDocRef(kind, D->FieldByName(QStringLiteral("NUMERO"))->AsInteger()));
}

void TF_RG::DocumentsCalcFields(TDataSet *D)
{
    const int kind = D->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger();
    D->FieldByName(QStringLiteral("eDocument"))->setAsString(KindLabel(kind));
    // The subtraction is done in TMoney and converted to a float only for display. Its sign is the
    // reverse of the HAVING clause: 1000 less 300 paid shows 700 still due.
    const TMoney solde = ToMoney(D->FieldByName(QStringLiteral("TTC"))->Value()) -
                         ToMoney(D->FieldByName(QStringLiteral("REGLEMENT"))->Value());
    D->FieldByName(QStringLiteral("Solde"))->setAsFloat(FromMoney(solde));
    D->FieldByName(QStringLiteral("NUMERO"))
        ->setAsString(UnpaidReference(kind, D->FieldByName(QStringLiteral("CODE"))->AsInteger()));
}

QStringList TF_RG::LockedColumns() const
{
    return {QStringLiteral("MONTANT"), QStringLiteral("TIERS"), QStringLiteral("CAISSE"),
            QStringLiteral("ETAT"), QStringLiteral("OPDATE")};
}
