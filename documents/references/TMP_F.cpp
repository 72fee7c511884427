/*
 * Configures TRefTableF for the payment modes and adds readable text for three stored numbers. The
 * grid shows that text through calculated fields, while the edit fields work on the stored columns
 * themselves. MPCalcFields links the two, filling the text from the numbers of the record it is
 * given.
 */
#include "documents/references/TMP_F.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

TMP_F::TMP_F(QWidget *parent)
    : TRefTableF(QStringLiteral("Modes de paiement"), QStringLiteral("MP"),
                 QStringLiteral("SELECT *\nFROM MP\nWHERE CODE<>2147483647"), TDM::ppIncrementedKeys, true,
                 parent)
{
    setObjectName(QStringLiteral("MP_F"));
    // These names are not columns the query reads from MP, so they are added to the dataset as
    // calculated fields of 30 characters; the grid columns below refer to them by name.
    for (const char *name : {"eTimbre", "eMode", "eRefaction"})
        X->AddField(QString::fromLatin1(name), ftString, 30, fkCalculated);
    X->OnCalcFields = [this](TDataSet *D) { MPCalcFields(D); };
    // The default key; a clash with a code already listed moves it on by one.
    setNewRecordDefaults({{"CODE", 1}, {"TIMBRE", 0}, {"MODE", 0}, {"REFACTION", 0}});
    addColumns({{"MPAIEMENT", "Libellé", 200},
                {"eTimbre", "Timbre", 100},
                {"DUREE", "Echéance(j)", 80},
                {"eMode", "Modalités", 90},
                {"eRefaction", "Réfaction TAP", 120}});
    addFields({{FieldSpec::Label, "MPAIEMENT", "Libellé :"},
               {FieldSpec::Check, "TIMBRE", "Assujeti au timbre"},
               {FieldSpec::Edit, "DUREE", "Echéance :"},
               {FieldSpec::Check, "MODE", "A terme"},
               {FieldSpec::Check, "REFACTION", "Bénificie de la réfaction TAP"}});
}

// Writes only the three calculated fields and leaves the stored ones as they are.
void TMP_F::MPCalcFields(TDataSet *DataSet)
{
    const auto value = [DataSet](const char *f) { return DataSet->FieldByName(QString::fromLatin1(f)); };
    value("eTimbre")->setAsString(value("TIMBRE")->AsInteger() == 1 ? QStringLiteral("Assujeti")
                                                                    : QStringLiteral("Non assujeti"));
    // Any non-zero MODE counts as deferred, whereas TIMBRE and REFACTION must equal 1: a stored 2
    // gives "A terme" here but "Non assujeti" above.
    value("eMode")->setAsString(value("MODE")->AsInteger() != 0 ? QStringLiteral("A terme")
                                                                : QStringLiteral("Comptant"));
    value("eRefaction")
        ->setAsString(value("REFACTION")->AsInteger() == 1 ? QStringLiteral("Bénéficie")
                                                           : QStringLiteral("Ne bénéficie pas"));
}
