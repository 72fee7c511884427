/*
 * Sets up the window of the other taxes by giving the base class its query, list columns, input
 * fields and starting values.
 */
#include "documents/references/TTaxesF.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

TTaxesF::TTaxesF(QWidget *parent)
    : TRefTableF(QStringLiteral("Autres taxes"), QStringLiteral("TIC"),
                 QStringLiteral("SELECT *\nFROM TIC\nWHERE CODE<>0"), TDM::ppMasterData, false, parent)
{
    setObjectName(QStringLiteral("TaxesF"));
    addColumns({{"LIBELLE", "Libellé", 260}, {"UM", "Unité", 80}});
    addFields({{FieldSpec::Label, "LIBELLE", "Libellé :"},
               {FieldSpec::Edit, "UM", "Unité :"},
               {FieldSpec::Check, "IMPORT", "Payable à l'importation"},
               {FieldSpec::Check, "DD", "Entre dans le calcul des droits de douane"}});
    // A new row starts with CODE 1 because the query hides CODE 0.
    setNewRecordDefaults({{"CODE", 1}, {"IMPORT", 0}, {"DD", 0}});
}
