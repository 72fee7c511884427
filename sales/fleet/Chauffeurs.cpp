/*
 * Edits the drivers' list and keeps each identification number trimmed and in upper case. The
 * company setting FORMAT_TIERS decides whether a number is typed by hand (0) or assigned when left
 * empty. The check before posting applies that rule, while the button replaces the number of a
 * driver already stored.
 */
#include "sales/fleet/Chauffeurs.h"

#include "components/qoDataLink.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/Field.h"

#include <QPushButton>

// The query leaves out the rows with CODE 0 and 2147483647, so they can't be edited from here.
TFChauffeurs::TFChauffeurs(QWidget *parent)
    : TFleetList(QStringLiteral("Chauffeurs ..."), QStringLiteral("CHAUFFEURS"),
                 QStringLiteral(
                     "SELECT *\nFROM CHAUFFEURS\nWHERE (CODE<>0)\nAND   (CODE<>2147483647)\nORDER BY NAME"),
                 parent)
{
    setObjectName(QStringLiteral("FChauffeurs"));
    addColumns({{"CODE_TIERS", "Matricule", 120}, {"NAME", "Chauffeur", 260}});
    eCODE_TIERS = addEdit(QStringLiteral("CODE_TIERS"), QStringLiteral("Matricule :"));
    eName = addEdit(QStringLiteral("NAME"), QStringLiteral("Nom et prénom :"));
    LabelEdit = eName;
    GMSButton4 = new QPushButton(QStringLiteral("Changer le matricule ..."));
    GMSButton4->setObjectName(QStringLiteral("GMSButton4"));
    addPanelWidget(GMSButton4);
    connect(GMSButton4, &QPushButton::clicked, this, GuardSlot([this] { GMSButton4Click(); }));
    BeforePostRule = [this](TDataSet *D) { ChauffeursBeforePost(D); };
}

void TFChauffeurs::NavigatorExecute(QObject *Sender, int Index, bool &Continue)
{
    // Codes typed by hand: the number is entered first.
    LabelEdit = (Index == dxInsert && CompanyInt(QStringLiteral("FORMAT_TIERS")) < 1) ? eCODE_TIERS : eName;
    // LabelEdit is chosen anew on each call, before the base class acts, so the choice made for an
    // insert doesn't linger. Inserting with FORMAT_TIERS 0 picks the number, with 1 the name.
    TFleetList::NavigatorExecute(Sender, Index, Continue);
}

void TFChauffeurs::ChauffeursBeforePost(TDataSet *D)
{
    TField *code = D->FieldByName(QStringLiteral("CODE_TIERS"));
    const int format = CompanyInt(QStringLiteral("FORMAT_TIERS"));
    code->setRequired(format == 0);
    code->setDisplayLabel(QStringLiteral("Matricule"));
    QString value = code->AsString().trimmed().toUpper();
    if (value.isEmpty() && format != 0) {
        value = CodeChauffeur(D);
        if (value.isEmpty()) {
            // The record is cancelled before the throw so the list isn't left in an edit that
            // can't be posted. This also drops the changes to an existing driver whose number was
            // emptied.
            D->Cancel();
            throw Exception(
                QStringLiteral("Le programme ne peut pas affecter un matricule de façon automatique "
                               "pour ce chauffeur\rLa création du chauffeur est abandonnée"));
        }
    }
    // An empty number is stored as null, not as empty text. Otherwise the field is written only
    // when cleaning changed it: " ab12" becomes "AB12", and "AB12" is left alone.
    if (value.isEmpty())
        code->Clear();
    else if (value != code->AsString())
        code->setAsString(value);
}

void TFChauffeurs::GMSButton4Click()
{
    if (!X->Active() || X->IsEmpty() || X->State() == dsInsert)
        return;
    QString answer = X->FieldByName(QStringLiteral("CODE_TIERS"))->AsString();
    if (!AskText(QStringLiteral("Veuillez introduire un nouveau matricule pour ce chauffeur"), answer))
        return;
    answer = answer.trimmed().toUpper();
    if (answer.isEmpty())
        return;
    // A record already being edited stays in that edit, so its other pending changes are posted
    // together with the new number.
    if (X->State() == dsBrowse)
        X->Edit();
    X->FieldByName(QStringLiteral("CODE_TIERS"))->setAsString(answer);
    X->Post();
}
