/*
 * Sets up the write-off list purely by configuring TRefTableF with a query, one column, one edit
 * field and a default key.
 */
#include "documents/references/TCasseF.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

// The query drops the row whose CODE is 2147483647, the largest signed 32-bit integer.
TCasseF::TCasseF(QWidget *parent)
    : TRefTableF(QStringLiteral("Autres types de sortie"), QStringLiteral("TCASSE"),
                 QStringLiteral("SELECT *\nFROM TCASSE\nWHERE CODE<>2147483647"), TDM::ppMasterData, false,
                 parent)
{
    setObjectName(QStringLiteral("CasseF"));
    addColumns({{"LIBELLE", "Libellé", 300}});
    addFields({{FieldSpec::Label, "LIBELLE", "Libellé :"}});
    // The default key; a clash is repaired by the posting handlers.
    setNewRecordDefaults({{"CODE", 1}});
}
