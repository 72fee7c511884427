/*
 * Sets up the generic fleet list for the PT table with LIBELLE as its single, required field,
 * hiding the rows coded 0 and 2147483647.
 */
#include "sales/fleet/PT.h"

TPTF::TPTF(QWidget *parent)
    : TFleetList(
          QStringLiteral("Marchandises"), QStringLiteral("PT"),
          QStringLiteral("SELECT *\nFROM PT\nWHERE (CODE<>0)\nAND   (CODE<>2147483647)\nORDER BY LIBELLE"),
          parent)
{
    setObjectName(QStringLiteral("PTF"));
    addColumns({{"LIBELLE", "Marchandise", 300}});
    addFields({{FieldSpec::Label, "LIBELLE", "Marchandise :"}});
    setRequiredFields({{QStringLiteral("LIBELLE"), QStringLiteral("Marchandise")}});
}
