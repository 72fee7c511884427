/*
 * Offers a supplier's orders that still have something to deliver, with the open lines of the
 * order chosen, so that another document can take quantities from them. The constructor hands both
 * queries to the line picker it derives from. ShowMe then binds the supplier, opens the orders and
 * has the lines follow the first one. Once lines are open, DetailsOpened allows or forbids taking
 * them and tells the editor.
 */
#include "purchasing/documents/ReliquatsBCF.h"

#include "components/ProGrid.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "platform/data/SqlDataSet.h"

TReliquatsBCF::TReliquatsBCF(QWidget *parent) : TLinePicker(parent)
{
    setObjectName(QStringLiteral("TReliquatsBCF"));
    // DISTINCT lists an order once however many open lines it has. In the lines, QTE is what
    // remains (10 ordered with 4 in MOVEMENT gives 6) and LIV starts at 0, so nothing is taken
    // until a quantity is typed.
    Build(QStringLiteral("SELECT DISTINCT B.OPDATE, B.CODE, B.NUMERO\r\nFROM DETAILSBCF A, BCF B\r\nWHERE "
                         "(B.CANCELED=0)\r\nAND   (A.BC=B.CODE)\r\nAND   (A.QX-A.MOVEMENT>0)\r\nAND   "
                         "(A.PRODUIT<>2147483647)\r\nAND   (B.FOURNISSEUR=:FOURNISSEUR)"),
          QStringLiteral("SELECT A.TVA, A.NAUTO, A.PRODUIT, (A.QTE-A.MOVEMENT) AS QTE, A.PUHT, CAST(0 AS "
                         "NUMERIC(18,2)) AS LIV,  A.INFOS, A.REMISE, A.TREMISE, 0 AS D10, 0 AS LOT\r\nFROM "
                         "DETAILSBCF A\r\nWHERE (A.BC=:BCF)\r\nAND   (A.QX-A.MOVEMENT>0)\r\nAND   "
                         "(A.PRODUIT<>2147483647)"),
          QStringLiteral("BCF"));
    Details->AddField(QStringLiteral("REF"), ftString, 100, fkCalculated);
    Details->AddField(QStringLiteral("D"), ftString, 100, fkCalculated);
    Details->AddField(QStringLiteral("N° de lot"), ftString, 100, fkCalculated);
    // These texts are looked up from the product and lot codes, since the lines query joins no
    // other table.
    Details->OnCalcFields = [](TDataSet *D) {
        const int product = D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
        D->FieldByName(QStringLiteral("REF"))->setValue(ProductRef(product));
        D->FieldByName(QStringLiteral("D"))->setValue(ProductDesignation(product));
        D->FieldByName(QStringLiteral("N° de lot"))
            ->setValue(LotNumber(product, D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
    };
    SetColumns({{QStringLiteral("OPDATE"), QStringLiteral("Date")},
                {QStringLiteral("NUMERO"), QStringLiteral("N°")}},
               {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                {QStringLiteral("D"), QStringLiteral("Désignation")},
                {QStringLiteral("QTE"), QStringLiteral("Commande")},
                {QStringLiteral("LIV"), QStringLiteral("Quantité")},
                {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")},
                {QStringLiteral("REMISE"), QStringLiteral("Remise")},
                {QStringLiteral("D10"), QStringLiteral("D10")},
                {QStringLiteral("N° de lot"), LotNumberCaption()}});
    GDetails->setObjectName(QStringLiteral("G_BCFD"));
}

void TReliquatsBCF::ShowMe(int Supplier)
{
    TDM::ApplyFormLook(this);
    // Both lists are closed before the supplier changes: the parameter counts at the next opening,
    // and the former supplier's lines must not stay beneath the new orders.
    CloseDetails();
    Documents->Close();
    Documents->InnerQuery()->ParamByName(QStringLiteral("FOURNISSEUR"))->setValue(Supplier);
    Documents->Open();
    Documents->First();
    FollowDocument();
    if (isHidden())
        show();
}

bool TReliquatsBCF::HasLines() const
{
    return Details->Active() && !Details->IsEmpty();
}

void TReliquatsBCF::DetailsOpened()
{
    AllowTaking(HasLines());
    if (OnChangeTab)
        OnChangeTab(this);
}

void TReliquatsBCF::DivideWithoutHandler()
{
    // The current line's LIV is read below, so there has to be one.
    if (!HasLines())
        return;
    AppendCopies({{0, Details->FieldByName(QStringLiteral("LIV"))->AsFloat()}});
}
