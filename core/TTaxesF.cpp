/*
 * Sets up the editor for other taxes on TRefTableF, leaving the row with code 0 out of the query.
 * The grid lists the label and unit, while the IMPORT and DD flags can be seen and changed only in
 * the panel.
 */
#include "core/TTaxesF.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

TTaxesF::TTaxesF(QWidget *parent)
    : TRefTableF(QStringLiteral("Autres taxes"), QStringLiteral("TIC"),
                 QStringLiteral("SELECT *\nFROM TIC\nWHERE CODE<>0"), TDM::ppMasterData, false, parent)
{
    setObjectName(QStringLiteral("TaxesF"));
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 260);
    addColumn(QStringLiteral("UM"), QStringLiteral("Unité"), 80);
    LabelEdit = addEdit(QStringLiteral("LIBELLE"), QStringLiteral("Libellé :"));
    addEdit(QStringLiteral("UM"), QStringLiteral("Unité :"));
    addCheck(QStringLiteral("IMPORT"), QStringLiteral("Payable à l'importation"));
    addCheck(QStringLiteral("DD"), QStringLiteral("Entre dans le calcul des droits de douane"));
    // Both flags start at 0, so a new tax counts for neither until its boxes are ticked.
    X->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("IMPORT"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("DD"))->setAsInteger(0);
    };
}
