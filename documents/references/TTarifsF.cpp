/*
 * Builds the price category window: a list of labels and pricing natures, then a label field, a
 * lookup that sets the nature and two tax exemption boxes. The rows and their posting rules come
 * from the TTarifsData frame handed to the base class.
 */
#include "documents/references/TTarifsF.h"
#include "documents/references/TarifsData.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSource.h"

TTarifsF::TTarifsF(QWidget *parent)
    : TRefTableF(QStringLiteral("Catégories de prix"), new TTarifsData, QStringLiteral("TPRIX"), false,
                 parent)
{
    setObjectName(QStringLiteral("TarifsF"));
    // Both exemptions start at 0, so a new category exempts nobody until a box is ticked.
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
    // Two sources meet here: dsNaturesP supplies the choices, while the chosen CODE goes to NATURE
    // through dsX. The list shows eNATURE, a text calculated from that number.
    eNATURE->setDataSource(dsX);
    eNATURE->setDataField(QStringLiteral("NATURE"));
    addPanelWidget(eNATURE);
    addFields(
        {{FieldSpec::Check, "TVA", "Lorsque ce tarif est  sélectionné, exonérer le client de la TVA"},
         {FieldSpec::Check, "TIC", "Lorsque ce tarif est sélectionné, exonérer le client des autres taxes"}});
}
