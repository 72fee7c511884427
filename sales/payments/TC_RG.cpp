/*
 * Supplies the customer side of the payment data: the tables and queries the base class works
 * with, the rules for allocating a payment by hand, and the texts shown for each kind of document.
 * One kind number, 0 to 8, runs through all of it: it is read from the DOCUMENT column, labelled
 * by KindLabel, turned into a reference by DocumentReference and decides the amount in
 * HandAllocation. A new kind therefore has to be considered in each of these switches.
 */
#include "sales/payments/TC_RG.h"

#include "core/datamodule/TDataG.h"
#include "platform/data/DataSet.h"

#include <algorithm>

// The grouping adds up the rows of one document and due date before comparing. ABS also keeps
// documents whose balance is negative, and a difference of 0.005 counts as settled.
const char *TC_RG::DocumentsSql =
    "SELECT NATURE, DOCUMENT, CODE, OPDATE, SUM(REGLEMENT) AS REGLEMENT, SUM(MONTANT) AS TTC, INFOS, "
    "ECHEANCE, "
    "NUMERO\r\nFROM V_RGC\r\nWHERE TIERS=:TIERS\r\nGROUP BY NATURE, DOCUMENT, CODE, INFOS, OPDATE, ECHEANCE, "
    "NUMERO\r\nHAVING ABS(SUM(REGLEMENT)-SUM(MONTANT))>=0.009";

namespace
{
TPaymentSide customerSide()
{
    TPaymentSide s;
    s.Customer = true;
    s.Table = QStringLiteral("REGLEMENT_C");
    s.DetailsTable = QStringLiteral("DETAILS_C");
    s.DetailsKey = QStringLiteral("CODE");
    s.SeriesColumn = QStringLiteral("PREFIXE");
    s.DocumentsSql = QString::fromUtf8(TC_RG::DocumentsSql);
    s.TotalTemplate = QStringLiteral("LocateQueries/RGC.Total.sql");
    s.Last = &LastCustPayment;
    return s;
}
} // namespace

TC_RG::TC_RG(QObject *parent) : TPaymentData(customerSide(), parent)
{
    setObjectName(QStringLiteral("Data"));
}

// Proposes how much of the payment's unallocated rest goes to a document whose balance is Solde.
// Kind 2 takes nothing by hand.
TMoney TC_RG::HandAllocation(int Kind, TMoney Solde) const
{
    const TMoney left = NotAffected();
    if (Kind == 2)
        return 0;
    if (Kind == 8) {
        // A refund against a return or credit note: never more than either of them, signed as
        // the document's balance so that both come down together.
        const TMoney m = std::min(std::abs(left), std::abs(Solde));
        // With 50 left and a balance of -80 the result is -50, which brings the balance to -30.
        return Solde < 0 ? -m : m;
    }
    // The smaller of the two, compared with their signs: a balance of 120 with 100 left takes 100.
    return std::min(Solde, left);
}

// Kinds 0 and 3 to 6 answer with the rest as NotAffected gives it at the time of the call; the
// others hand back Allocated unchanged.
TMoney TC_RG::AfterHandAllocation(int Kind, TMoney Allocated) const
{
    switch (Kind) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
        return NotAffected();
    }
    return Allocated;
}

QString TC_RG::KindLabel(int Kind) const
{
    // The position in the array is the kind, so the order must not change and the bound 8 below
    // must follow its length.
    static const char *labels[] = {"Ancien solde",
                                   "Avance sur commande",
                                   "Avance sur livraison",
                                   "BL",
                                   "Facture",
                                   "Avance sur mission",
                                   "Mission",
                                   "Facture",
                                   "A./RL"};
    return Kind >= 0 && Kind <= 8 ? QString::fromUtf8(labels[Kind]) : QString();
}

// Kinds 2, 3 and 4 all take their reference from BLRef. Kinds 5, 6 and 7 have none and give an
// empty text.
QString TC_RG::DocumentReference(int Kind, int Code)
{
    switch (Kind) {
    case 0:
        return OldBalanceInfo(Code);
    case 1:
        return BCCRef(Code);
    case 2:
    case 3:
    case 4:
        return BLRef(Code);
    case 8:
        return RLRef(Code);
    }
    return QString();
}

void TC_RG::DetailsCalcFields(TDataSet *D)
{
    const int kind = D->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger();
    D->FieldByName(QStringLiteral("eNature"))->setAsString(KindLabel(kind));
    D->FieldByName(QStringLiteral("N°"))
        ->setAsString(DocumentReference(kind, D->FieldByName(QStringLiteral("NUMERO"))->AsInteger()));
    // A due value of zero or below is shown as a blank, not as a number.
    const int ech = D->FieldByName(QStringLiteral("ECHEANCE"))->AsInteger();
    D->FieldByName(QStringLiteral("eECHEANCE"))->setAsString(ech > 0 ? QString::number(ech) : QString());
}

void TC_RG::DocumentsCalcFields(TDataSet *D)
{
    D->FieldByName(QStringLiteral("eDocument"))
        ->setAsString(KindLabel(D->FieldByName(QStringLiteral("DOCUMENT"))->AsInteger()));
    // The subtraction is done in TMoney and converted back only for display: 100 due and 40 paid
    // give 60.
    const TMoney solde = ToMoney(D->FieldByName(QStringLiteral("TTC"))->Value()) -
                         ToMoney(D->FieldByName(QStringLiteral("REGLEMENT"))->Value());
    D->FieldByName(QStringLiteral("Solde"))->setAsFloat(FromMoney(solde));
    const int ech = D->FieldByName(QStringLiteral("ECHEANCE"))->AsInteger();
    D->FieldByName(QStringLiteral("eECHEANCE"))->setAsString(ech > 0 ? QString::number(ech) : QString());
}

QStringList TC_RG::LockedColumns() const
{
    return {QStringLiteral("RECU"),   QStringLiteral("RENDU"), QStringLiteral("TIERS"),
            QStringLiteral("CAISSE"), QStringLiteral("ETAT"),  QStringLiteral("OPDATE")};
}
