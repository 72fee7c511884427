#include "documents/references/TTarifsF.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

TTarifsF::TTarifsF(QWidget *parent)
    : TRefTableF(QStringLiteral("Catégories de prix"), QStringLiteral("TPRIX"),
                 QStringLiteral("SELECT *\nFROM TPRIX"), TDM::ppIncrementedKeys, false, parent)
{
    setObjectName(QStringLiteral("TarifsF"));
    X->AddField(QStringLiteral("eNATURE"), ftString, 60, fkCalculated)
        ->setDisplayLabel(QStringLiteral("Nature (Valeur par défaut)"));
    X->OnCalcFields = [this](TDataSet *D) { TPRIXCalcFields(D); };
    X->BeforePost = [this](TDataSet *D) { TPRIXBeforePost(D); };
    X->BeforeDelete = [this](TDataSet *D) { TPRIXBeforeDelete(D); };
    setNewRecordDefaults({{"TVA", 0}, {"TIC", 0}});

    addColumns({{"LIBELLE", "Libellé", 220}, {"eNATURE", "Nature (Valeur par défaut)", 220}});
    addFields({{FieldSpec::Label, "LIBELLE", "Libellé :"}});

    dsNaturesP = new TDataSource(this);
    dsNaturesP->setObjectName(QStringLiteral("dsNaturesP"));
    if (DM)
        dsNaturesP->setDataSet(DM->NaturesP);
    eNATURE = new TqoDBLookupEdit(this);
    eNATURE->setObjectName(QStringLiteral("eNATURE"));
    eNATURE->setShowTitle(true);
    eNATURE->setTitleCaption(QStringLiteral("Nature :"));
    eNATURE->setTitleWidth(110);
    eNATURE->setLookupSource(dsNaturesP);
    eNATURE->setLookupField(QStringLiteral("CODE"));
    eNATURE->setLookupDisplay(QStringLiteral("LIBELLE"));
    eNATURE->LookupColumns().Add()->setFieldName(QStringLiteral("LIBELLE"));
    eNATURE->setEscapeClear(false);
    eNATURE->setDataSource(dsX);
    eNATURE->setDataField(QStringLiteral("NATURE"));
    addPanelWidget(eNATURE);
    addFields(
        {{FieldSpec::Check, "TVA", "Lorsque ce tarif est  sélectionné, exonérer le client de la TVA"},
         {FieldSpec::Check, "TIC", "Lorsque ce tarif est sélectionné, exonérer le client des autres taxes"}});
}

void TTarifsF::TPRIXBeforePost(TDataSet *DataSet)
{
    TField *code = DataSet->FieldByName(QStringLiteral("CODE"));
    if (!code->IsNull())
        return;
    const QVariant max = SelectValue(TDM::SQLConName, QStringLiteral("SELECT MAX(CODE)\rFROM TPRIX"));
    code->setAsInteger(max.isNull() ? 1 : max.toInt() + 1);
}

void TTarifsF::TPRIXBeforeDelete(TDataSet *DataSet)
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
    if (!used.isNull())
        throw Exception(
            QStringLiteral("Il est impossible de supprimer ce tarif.\rDes prix de produits, des clients "
                           "ou des documents l'utilisent."));
}

QString TTarifsF::PricingModeText(const QVariant &Nature)
{
    if (Nature.isNull())
        return QString();
    static const char *const modes[] = {"Prix TTC",
                                        "Prix HT",
                                        "Marge - PMP",
                                        "Marge - Dernier prix d'achat",
                                        "Marge - Max(PMP, Dernier prix d'achat)",
                                        "Marge - Prix de référence",
                                        "Marge - Prix de revient théorique"};
    bool ok = false;
    const int n = Nature.toInt(&ok);
    return ok && n >= 0 && n < 7 ? QString::fromUtf8(modes[n]) : QString();
}

void TTarifsF::TPRIXCalcFields(TDataSet *DataSet)
{
    DataSet->FieldByName(QStringLiteral("eNATURE"))
        ->setAsString(PricingModeText(DataSet->FieldByName(QStringLiteral("NATURE"))->Value()));
}
