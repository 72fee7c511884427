/*
 * Sets up a reference-table form over TCASSE: the base class receives the title, table and query,
 * then the constructor adds the LIBELLE column and its edit box and presets CODE on new records.
 */
#include "core/TCasseF.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

// The query leaves out the row whose CODE is 2147483647, so the form does not list it.
TCasseF::TCasseF(QWidget *parent)
    : TRefTableF(QStringLiteral("Autres types de sortie"), QStringLiteral("TCASSE"),
                 QStringLiteral("SELECT *\nFROM TCASSE\nWHERE CODE<>2147483647"), TDM::ppMasterData, false,
                 parent)
{
    setObjectName(QStringLiteral("CasseF"));
    addColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 300);
    LabelEdit = addEdit(QStringLiteral("LIBELLE"), QStringLiteral("Libellé :"));
    // The default key; a clash is repaired by the posting handlers.
    X->OnNewRecord = [](TDataSet *D) { D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1); };
}
