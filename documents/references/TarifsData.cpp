/*
 * Opens the TPRIX table and attaches the rules that run while it is edited. The constructor adds a
 * calculated column and ties three dataset events to the methods below: one numbers a new row, one
 * refuses a forbidden deletion by throwing, and one turns the NATURE number into the text of the
 * list.
 */
#include "documents/references/TarifsData.h"

#include "components/qoDataSet.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

TTarifsData::TTarifsData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // The window wires the posting handlers when it is first shown.
    const Triplet t = AddDataSet(QStringLiteral("TPRIX"), QStringLiteral("SELECT *\nFROM TPRIX"),
                                 TDM::ppIncrementedKeys, false);
    QTPRIX = t.Query;
    TPRIX = t.Data;
    dsTPRIX = t.Source;
    // The query does not return eNATURE: TPRIXCalcFields fills it, so it is shown but has no
    // column in TPRIX.
    TPRIX->AddField(QStringLiteral("eNATURE"), ftString, 60, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Nature (Valeur par défaut)"));
    TPRIX->OnCalcFields = [this](TDataSet *D) { TPRIXCalcFields(D); };
    TPRIX->BeforePost = [this](TDataSet *D) { TPRIXBeforePost(D); };
    TPRIX->BeforeDelete = [this](TDataSet *D) { TPRIXBeforeDelete(D); };
}

void TTarifsData::TPRIXBeforePost(TDataSet *DataSet)
{
    TField *code = DataSet->FieldByName(QStringLiteral("CODE"));
    // A row that already has a code keeps it; other tables refer to a category by that number.
    if (!code->IsNull())
        return;
    // MAX over an empty table is null, so the first category gets 1. With codes 1, 2 and 7 the
    // next is 8: gaps below the maximum are not filled.
    const QVariant max = SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(CODE)\rFROM TPRIX"));
    code->setAsInteger(max.isNull() ? 1 : max.toInt() + 1);
}

void TTarifsData::TPRIXBeforeDelete(TDataSet *DataSet)
{
    const int code = DataSet->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (code == 1)
        throw Exception(QStringLiteral("Il est impossible de supprimer ce tarif."));
    // The database refuses it too; asking first keeps the operator's message plain.
    const QVariant used = SelectValue(
        TDM::SQLConName,
        QStringLiteral(
            "SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM PRIXPRODUITS WHERE TARIF = ?)\n"
            "OR EXISTS (SELECT 1 FROM TAUXFAMILLE WHERE TARIF = ?) OR EXISTS (SELECT 1 FROM CLIENTS WHERE "
            "PRIX = ?)\n"
            "OR EXISTS (SELECT 1 FROM BL WHERE PRIX = ?) OR EXISTS (SELECT 1 FROM BCC WHERE PRIX = ?)\n"
            "OR EXISTS (SELECT 1 FROM DEVIS WHERE PRIX = ?) OR EXISTS (SELECT 1 FROM FACTURE WHERE PRIX = "
            "?)"),
        {code, code, code, code, code, code, code});
    // RDB$DATABASE holds a single row, so the query gives one 1 when any of the seven tables uses
    // the code, and no row otherwise.
    if (!used.isNull())
        throw Exception(
            QStringLiteral("Il est impossible de supprimer ce tarif.\rDes prix de produits, des clients "
                           "ou des documents l'utilisent."));
}

QString TTarifsData::PricingModeText(const QVariant &Nature)
{
    if (Nature.isNull())
        return QString();
    // The position in the array is the NATURE code: 0 is "Prix TTC", 6 the last entry. Reordering
    // would relabel stored categories, and a new entry needs the bound 7 below raised.
    static const char *const modes[] = {"Prix TTC",
                                        "Prix HT",
                                        "Marge - PMP",
                                        "Marge - Dernier prix d'achat",
                                        "Marge - Max(PMP, Dernier prix d'achat)",
                                        "Marge - Prix de référence",
                                        "Marge - Prix de revient théorique"};
    bool ok = false;
    const int n = Nature.toInt(&ok);
    // Without the ok test, a value that is no number would convert to 0 and show as "Prix TTC".
    return ok && n >= 0 && n < 7 ? QString::fromUtf8(modes[n]) : QString();
}

void TTarifsData::TPRIXCalcFields(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("eNATURE"))
        ->setAsString(PricingModeText(DataSet->FieldByName(QStringLiteral("NATURE"))->Value()));
}
