/*
 * Builds the partners window: a strip of four category tabs set above the list and card that
 * TCardWindow's shell provides. The constructor creates the data, the strip and the pages and then
 * applies the user's rights; FormShow enables the permitted tabs and opens a first list; choosing
 * a tab reloads that list through SelectorTabSelected. A category number from 0 to 3, kept as the
 * tab's tag, ties the strip to AllowedCategories and OpenTX. The opening balance and the contacts
 * are read per page, for the CODE of the current record.
 */
#include "sales/thirdparties/Partners.h"
#include "core/session/OptionNames.h"

#include "components/IceTabSet.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataSet.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/session/Rights.h"
#include "platform/Guard.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/DataPartners.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TPartnersF::TPartnersF(QWidget *parent)
    : TCardWindow({"Partenaires (Associés et employés)", "Clients",
                   "Êtes vous sûr de vouloir supprimer ce tiers ?",
                   "Veuillez introduire un nouveau code pour ce tiers", false, false, false, nullptr},
                  parent)
{
    setObjectName(QStringLiteral("PartnersF"));
    Data = new TDataPartner(this);
    Selector = new TIceTabSet(this);
    Selector->setObjectName(QStringLiteral("Selector"));
    // A tab carries its category: dragged elsewhere in the strip, it still lists its own.
    int category = 0;
    for (const char *c : {"Employés", "Associés", "Externes", "Serveurs"})
        Selector->AddTab(QString::fromUtf8(c))->setTag(category++);
    Selector->setCloseTab(false);
    buildShell(Data->Tiers, Data->dsTiers,
               {{"PRINCIPAL", "Code"}, {"RSOUNOM", "Nom ou raison sociale"}, {"MOUVEMENT", "Solde"}});
    // The cast is unchecked, so the shell's layout must be a QVBoxLayout by now; buildShell has to
    // run first.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, Selector);
    QWidget *info = addTab(QStringLiteral("Informations Tiers"));
    const struct {
        const char *F, *C;
    } fields[] = {{"ADRESSE", "Adresse :"},
                  {"NSS", "N° Séc. sociale :"},
                  {"NCOMPTE", "N° de compte :"},
                  {"N_PIECE", "N° de la pièce :"},
                  {"LIV_PIECE", "Délivrée à :"}};
    for (const auto &f : fields)
        addEdit(info, formOf(info), Data->dsTiers, f.F, f.C);
    QWidget *contacts = addTab(QStringLiteral("Contacts"));
    Contacts = new TContacts(contacts);
    Contacts->DockTo(contacts);
    QWidget *balance = addTab(QStringLiteral("Comptabilité"));
    balance->layout()->addWidget(new QLabel(
        QStringLiteral("Ancien solde (Saisissez ci-dessous l'historique du tiers ou son solde global)"),
        balance));
    AncienSoldeGrid = addGrid(
        balance, Data->dsAncienSolde,
        {{"OPDATE", "Date"}, {"INFOS", "Observations/ Documents justificatifs"}, {"MONTANT", "Montant"}});
    balance->layout()->addWidget(AncienSoldeGrid);
    AncienSoldeLines = balanceEditor(AncienSoldeGrid, Data->dsAncienSolde);

    // Rights, never for the administrator.
    if (!IsAdmin() && RightBit(Rights::ReadOnlyContacts)) {
        Contacts->setViewOnly(true);
        RenameBtn->setEnabled(false);
        rxClient->setEnabled(false);
        info->setEnabled(false);
    }
    if (!IsAdmin() && !RightBit(Rights::OpeningBalances))
        AncienSoldeLines->setReadOnly(true);
    // The signal also reports the tab being left, with selected false; that one and disabled tabs
    // load nothing. Connecting last keeps the building of the strip from reading any data.
    connect(Selector, &TIceTabSet::tabSelected, this, GuardSlot([this](TIceTab *tab, bool selected) {
                if (selected && tab && tab->Enabled())
                    SelectorTabSelected(tab->Tag());
            }));
}

TqoDataSet *TPartnersF::CardList() const
{
    return Data->Tiers;
}

void TPartnersF::FormShow()
{
    const QList<bool> allowed = TDataPartner::AllowedCategories();
    TIceTabList *tabs = Selector->Tabs();
    // value() answers false outside the list, so a tag with no entry in allowed gives a disabled
    // tab.
    for (int i = 0; i < tabs->Count(); ++i)
        tabs->Items(i)->setEnabled(allowed.value(tabs->Items(i)->Tag()));
    // Categories 0 to 2 are tried in order and matched by tag, since a dragged tab no longer sits
    // at its number. With 0 refused and 1 allowed, the window opens on "Associés".
    // allowed[category] needs a list of at least three entries.
    for (int category = 0; category < 3; ++category)
        for (int i = 0; i < tabs->Count(); ++i)
            if (tabs->Items(i)->Tag() == category && allowed[category]) {
                Selector->setTabIndex(i);
                // The direct call loads the list whether or not setting the index raises
                // tabSelected.
                SelectorTabSelected(category);
                return;
            }
}

// The right is checked again here because the method is public and can be reached without the
// strip. A number outside the list, such as 7, reads as not allowed and leaves the current list
// open.
void TPartnersF::SelectorTabSelected(int Category)
{
    if (Category < 0 || !TDataPartner::AllowedCategories().value(Category))
        return;
    Data->OpenTX(Category);
    ScrollTiers();
}

// Caption is compared with the text given to addTab in the constructor, so the two must change
// together. "Informations Tiers" needs no reading of its own: its edits are bound to dsTiers.
void TPartnersF::OpenTabData(const QString &Caption)
{
    const int code = Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (Caption == QStringLiteral("Comptabilité"))
        Data->OpenSolde(code);
    else if (Caption == QStringLiteral("Contacts"))
        Contacts->OpenContact(code);
}
