/*
 * Builds the customer group card on the shared card window: a list with code and name, then tabs
 * for identity, contacts and remarks. The edits are bound to dsGroupes and so follow the list's
 * current record, whereas the contacts are loaded by group CODE when OpenTabData() is called for
 * their tab. The data is opened in FormShow(), after the constructor has bound the controls.
 */
#include "sales/thirdparties/Groupes.h"

#include "components/qoDataSet.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/DataGroupes.h"

#include <QFormLayout>
#include <QTabWidget>

TGroupesF::TGroupesF(QWidget *parent)
    : TCardWindow({"Groupes ...", "Clients", "Êtes vous sûr de vouloir supprimer ce groupe ?",
                   "Veuillez introduire un nouveau code pour ce tiers", false, true, false,
                   "Un autre groupe portant le même nom figure dans la liste des groupes.\r"
                   "Désirez vous le créer quand même ?"},
                  parent)
{
    setObjectName(QStringLiteral("GroupesF"));
    // Data comes before buildShell() and the edits, which are all given its datasets or sources.
    Data = new TGroupsData(this);
    buildShell(Data->Groupes, Data->dsGroupes, {{"PRINCIPAL", "Code"}, {"RSOUNOM", "Nom ou raison sociale"}});
    QWidget *info = addTab(QStringLiteral("Informations Tiers"));
    const struct {
        const char *F, *C;
    } fields[] = {{"ADRESSE", "Adresse :"},
                  {"NCOMPTE", "N° de compte :"},
                  {"NSS", "N° Séc. sociale :"},
                  {"NRC", "Registre de commerce :"},
                  {"AI", "N° d'article d'imposition :"},
                  {"MF", "Matricule fiscal/ NIF :"},
                  {"NIS", "N.I.S :"}};
    for (const auto &f : fields)
        addEdit(info, formOf(info), Data->dsGroupes, f.F, f.C);
    addPlacePickers(info, Data->dsGroupes, *Data);
    QWidget *contacts = addTab(QStringLiteral("Contacts"));
    Contacts = new TContacts(contacts);
    Contacts->DockTo(contacts);
    QWidget *notes = addTab(QStringLiteral("Remarques"));
    addEdit(notes, formOf(notes), Data->dsGroupes, "INFOS", "Remarques :");
}

TqoDataSet *TGroupesF::CardList() const
{
    return Data->Groupes;
}

void TGroupesF::OpenTabData(const QString &Caption)
{
    // The caption is the tab's key: it must stay identical to the text given to addTab(), or the
    // contacts are no longer loaded.
    if (Caption == QStringLiteral("Contacts"))
        Contacts->OpenContact(Data->Groupes->FieldByName(QStringLiteral("CODE"))->AsInteger());
}

bool TGroupesF::NameTaken() const
{
    return Data->NameTaken();
}

void TGroupesF::FormShow()
{
    Data->OpenTiers();
}
