/*
 * Sets up the generic fleet list for the rows of DESTINATION whose NATURE is 1, leaving loading,
 * editing and saving to TFleetList.
 */
#include "sales/fleet/Flotte.h"

TFlotteF::TFlotteF(QWidget *parent)
    : TFleetList(
          QStringLiteral("Flotte"), QStringLiteral("DESTINATION"),
          QStringLiteral("SELECT CODE, LIBELLE, SERIE, MATRICULE, NATURE\nFROM DESTINATION\nWHERE NATURE=1"),
          parent)
{
    setObjectName(QStringLiteral("FlotteF"));
    addColumns({{"LIBELLE", "Type d'appareil", 220},
                {"SERIE", "N° de série", 140},
                {"MATRICULE", "Matricule", 120}});
    addFields({{FieldSpec::Label, "LIBELLE", "Type d'appareil :"},
               {FieldSpec::Edit, "SERIE", "N° de série :"},
               {FieldSpec::Edit, "MATRICULE", "Matricule :"}});
    // NATURE must be 1 as in the WHERE clause, or a new row would drop out of this list when
    // reloaded.
    setNewRecordDefaults({{"CODE", 1}, {"NATURE", 1}});
    setRequiredFields({{QStringLiteral("LIBELLE"), QStringLiteral("Type d'appareil")}});
}
