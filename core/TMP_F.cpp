/*
 * Builds the editor for payment modes on top of TRefTableF, which supplies the dataset, grid and
 * panel. The three integer flags of a row appear twice: the panel edits them as check boxes, while
 * the grid shows them as words through calculated fields that MPCalcFields fills.
 */
#include "core/TMP_F.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"

// The query leaves out the row with code 2147483647, the largest signed 32-bit integer, so that
// row can be neither listed nor edited here.
TMP_F::TMP_F(QWidget *parent)
    : TRefTableF(QStringLiteral("Modes de paiement"), QStringLiteral("MP"),
                 QStringLiteral("SELECT *\nFROM MP\nWHERE CODE<>2147483647"), TDM::ppIncrementedKeys, true,
                 parent)
{
    setObjectName(QStringLiteral("MP_F"));
    // The query does not return these three fields, so they are declared here under the names that
    // the grid columns below and MPCalcFields use.
    for (const char *name : {"eTimbre", "eMode", "eRefaction"})
        X->AddField(QString::fromLatin1(name), ftString, 30, fkCalculated);
    X->OnCalcFields = [this](TDataSet *D) { MPCalcFields(D); };
    // The default key; a clash with a code already listed moves it on by one.
    X->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(1);
        for (const char *f : {"TIMBRE", "MODE", "REFACTION"})
            D->FieldByName(QString::fromLatin1(f))->setAsInteger(0);
    };

    addColumn(QStringLiteral("MPAIEMENT"), QStringLiteral("Libellé"), 200);
    addColumn(QStringLiteral("eTimbre"), QStringLiteral("Timbre"), 100);
    addColumn(QStringLiteral("DUREE"), QStringLiteral("Echéance(j)"), 80);
    addColumn(QStringLiteral("eMode"), QStringLiteral("Modalités"), 90);
    addColumn(QStringLiteral("eRefaction"), QStringLiteral("Réfaction TAP"), 120);
    LabelEdit = addEdit(QStringLiteral("MPAIEMENT"), QStringLiteral("Libellé :"));
    addCheck(QStringLiteral("TIMBRE"), QStringLiteral("Assujeti au timbre"));
    addEdit(QStringLiteral("DUREE"), QStringLiteral("Echéance :"));
    addCheck(QStringLiteral("MODE"), QStringLiteral("A terme"));
    addCheck(QStringLiteral("REFACTION"), QStringLiteral("Bénificie de la réfaction TAP"));
}

void TMP_F::MPCalcFields(TDataSet *DataSet)
{
    const auto value = [DataSet](const char *f) { return DataSet->FieldByName(QString::fromLatin1(f)); };
    // The tests differ: TIMBRE and REFACTION must equal exactly 1, while any non-zero MODE counts
    // as a term payment. A stored 2 would read "Non assujeti" here but "A terme" for MODE.
    value("eTimbre")->setAsString(value("TIMBRE")->AsInteger() == 1 ? QStringLiteral("Assujeti")
                                                                    : QStringLiteral("Non assujeti"));
    value("eMode")->setAsString(value("MODE")->AsInteger() != 0 ? QStringLiteral("A terme")
                                                                : QStringLiteral("Comptant"));
    value("eRefaction")
        ->setAsString(value("REFACTION")->AsInteger() == 1 ? QStringLiteral("Bénéficie")
                                                           : QStringLiteral("Ne bénéficie pas"));
}
