/*
 * Builds the main window's command surfaces and runs what the user picks from them. A static table
 * describes the ribbon, while the pop-up menus and the quick bar are built by code; each button or
 * item carries its command as text in the property "Command", and often a number in "Tag". A click
 * passes that text to RunCommand, which opens the window declared for the command, calls a method
 * here or hands over to a service or to CommandRegistry. The menus must be built before the
 * ribbon, because the end of the ribbon's construction reads both to register window rights.
 */
#include "core/mainwindow/TMF.h"
#include "core/session/OptionNames.h"

#include "core/mainwindow/Application.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/dialogs/Options.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "components/qoSpeedButton.h"
#include "core/datamodule/Routines.h"
#include "core/contracts/BusinessForm.h"
#include "core/contracts/CommandRegistry.h"
#include "core/datamodule/SqlScript.h"
#include "core/services/FolderDialogs.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/dialogs/qoMessages.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMenuFrame.h"
#include "platform/Exceptions.h"

#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// One entry of a tool bar. A caption of "|" stands for a separator, whose tag and command are then
// ignored. The name becomes the object name; left null, it reaches the ribbon as an empty string.
struct ButtonDef {
    const char *caption;
    int tag;
    const char *command;
    const char *name = nullptr;
};

// A tool bar of a page, with its entries in display order. The caption may be empty, as for
// CaissesBar.
struct GroupDef {
    const char *name;
    const char *caption;
    std::vector<ButtonDef> buttons;
};

// A page of the ribbon. It may hold no group at all, as TestPage does, and still be added as a
// page.
struct PageDef {
    const char *name;
    const char *caption;
    std::vector<GroupDef> groups;
};

// The ribbon, page by page, tool bar by tool bar: caption, right number, command.
const std::vector<PageDef> &RibbonLayout()
{
    // Built at the first call and kept for the life of the program, so the reference returned
    // stays valid. Captions hold accented letters and are decoded as UTF-8 by BuildRibbon, while
    // names and commands are plain ASCII and read as Latin-1. One command may stand in several
    // tool bars: MesProduits appears under files, purchases, sales and stock, each time with tag
    // 309, and a change to its tag has to be made in each place.
    static const std::vector<PageDef> pages = {
        {"tbFichiers",
         " Fichiers",
         {{"ProduitsBar",
           "Produits",
           {{"Produits", 309, "MesProduits", "Produits"},
            {"Familles", 310, "FamillesClick"},
            {"Dépôts", 311, "DepotsClick"},
            {"Marques", 313, "MesMarquesC"},
            {"Charges et \rprestations", 314, "AutresChargesClick", "ChargesProduit"},
            {"|", 0, "", "_ChargesProduit"},
            {"Ressources", 314, "RessourcesClick", "Ressources"},
            {"Affectations", 317, "DestinationsClick"}}},
          {"TiersBar",
           "Tiers",
           {{"Prospects", 301, "MesProspects", "Prospects"},
            {"Fournisseurs", 302, "MySuppliers", "Fournisseurs"},
            {"Clients", 301, "MesClients"},
            {"|", 0, "", "DeleguesSeparator"},
            {"Délégués\rcommerciaux", 304, "DeleguesClick", "xiDelegues"},
            {"|", 0, "", "UnitsSeparator"},
            {"Unités", 303, "MyUnits", "xiUnits"},
            {"Découpage", 308, "DecoupageTiersClick"},
            {"Activités", 306, "ActivitiesTiersClick"},
            {"Familles", 305, "FamillesTiersClick"},
            {"Régions", 307, "RegionsTiersClick"},
            {"Groupes\rde clients", 301, "GClientsClick"},
            {"Maisons\r\nmères", 324, "MaisonsMeres", "MH"},
            {"Douanes", 325, "DouanesFichiersClick", "DouanesFichiers"},
            {"Structures", 320, "BtnStructureClick"},
            {"Cuisines", 707, "DoKitchen"}}}}},
        {"tbTresorerie",
         " Trésorerie",
         {{"TiersGestion",
           "Tiers",
           {{"Autres tiers", 402, "AssociesClick"},
            {"Fournisseurs", 302, "MySuppliers"},
            {"Clients", 301, "MesClients"},
            {"Structures", 320, "BtnStructureClick"}}},
          {"CaissesBar", "", {{"Caisses\ret\rbanques", 401, "CaissesClick"}}},
          {"MiscellaneousOperations",
           "Opérations diverses",
           {{"Suivi\r\ndes\r\nprêts", 408, "ChargesClick"},
            {"Transferts \rde fonds", 409, "FoundsTransferClick"},
            {"Dépenses", 406, "ExpensesClick"}}},
          {"xiBonsCharges",
           "Bons de charges",
           {{"Charges et \rprestations", 314, "AutresChargesClick", "AutresCharges"},
            {"Bons de\rdébours", 405, "DeboursClick"},
            {"Affectations", 317, "DestinationsClick"}}},
          {"ReglementsBar",
           "Règlements",
           {{"Règlements\rclient", 403, "rgCltClick", "regClt"},
            {"Règlements\rfournisseur", 404, "rgFrClick", "regFr"}}}}},
        {"tbAchats",
         "  Documents d'achat",
         {{"DocumentsFournisseurs",
           "Documents fournisseurs",
           {{"Bon\rd'entrée", 504, "Fournir", "Fournitures"},
            {"Bon de\rcommande", 511, "BCFournisseurC", "BCFournisseur"},
            {"Dossiers\rd'importation", 505, "ImportationsClick", "Importations"},
            {"Avoirs\rfournisseurs", 509, "RFClick", "RF"},
            {"Facture\rd'achat", 504, "FacturesAchatClick"},
            {"Retours\rfournisseurs", 509, "AdvGlowButton11Click"},
            {"Règlements\rfournisseur", 404, "rgFrClick"}}},
          {"FichiersAchat",
           "Fichiers",
           {{"Produits", 309, "MesProduits"},
            {"Fournisseurs", 302, "MySuppliers"},
            {"Charges et \rprestations", 314, "AutresChargesClick", "ChargesAchat"},
            {"Maisons\r\nmères", 324, "MaisonsMeres", "MH2"},
            {"Douanes", 325, "DouanesFichiersClick", "DouanesImport"}}},
          {"DotationsAchat", "Dotations", {{"Bon de\rdotation", 522, "BondedotationClick"}}},
          {"EmballagesAchat",
           "Emballages",
           {{"Bon\rd'entrée", 512, "AdvGlowButton8Click"},
            {"Bon de\rsortie", 512, "BEmballageFrClick"},
            {"Transferts \rinter-dépôts", 513, "AdvGlowButton20Click"}}}}},
        {"tbVentes",
         "  Documents de vente",
         {{"DocumentsVente",
           "Documents de vente",
           {{"Factures", 514, "FacturerProduits", "Factures"},
            {"Bon de\rlivraison", 507, "Livrer", "Livraisons"},
            {"Factures\rprestation", 515, "FacturerPrestation", "GMFPrestations"},
            {"Devis et\rProformas", 516, "FactureProformaClick", "Devis"},
            {"Avoirs\rclients", 518, "AvoirProduitsClick", "AvoirsProduits"},
            {"Retours\rclients", 508, "RLClick", "RL"},
            {"Règlements\rclient", 403, "rgCltClick", "RegVente"},
            {"Bon de\rcommande", 510, "BCClients", "BCClient"}}},
          {"FichiersVente",
           "Fichiers",
           {{"Produits", 309, "MesProduits"},
            {"Clients", 301, "MesClients"},
            {"Prospects", 301, "MesProspects", "ProspectsVente"},
            {"Délégués\rcommerciaux", 304, "DeleguesClick", "DeleguesVente"}}},
          {"DotationsVente", "Dotations", {{"Bon de\rdotation", 522, "BondedotationClick"}}},
          {"EmballagesVente",
           "Emballages",
           {{"Bon\rd'entrée", 512, "AdvGlowButton8Click"},
            {"Bon de\rsortie", 512, "BEmballageFrClick"},
            {"Transferts \rinter-dépôts", 513, "AdvGlowButton20Click"}}}}},
        {"tbAutres",
         "  Stock",
         {{"Production",
           "Production",
           {{"Production", 503, "Fabrication"},
            {"Ressources", 314, "RessourcesClick"},
            {"Prévisions de\r\nproduction", 503, "PrevisionsBtnClick"}}},
          {"xiStocks",
           "Stocks",
           {{"PV de\r\nsortie", 520, "Casse_ManqueClick"},
            {"Saisie des\rinventaires", 521, "InventairesClick", "Inventaires"},
            {"Produits", 309, "MesProduits"},
            {"Bons \r\nde sortie", 525, "btnBSMClick"},
            {"Bons de\r\nréintégration", 526, "BtnReintegrationClick"},
            {"Structures", 320, "BtnStructureClick"},
            {"Affectations", 317, "DestinationsClick"},
            {"Catégories \r\nd'évacuation", 321, "BtnEvacurationsClick"}}},
          {"Cessions",
           "Cessions inter-unités",
           {{"Cessions\rreçues", 502, "CRecues"},
            {"Cessions\rfaites", 501, "CederLesProduits"},
            {"Unités", 303, "MyUnits"}}}}},
        {"TTPM",
         " TPM",
         {{"TPMBar",
           "TPM",
           {{"Chauffeurs", 318, "ChauffeursClick"},
            {"Flotte", 319, "MaFlotte"},
            {"Missions", 0, "MissionsClick"},
            {"Marchandises\r\ntransportées", 309, "PTClick"},
            {"Itinéraires", 0, "ParcoursClick"},
            {"Facture\r\nde vente", 0, "FC_TPMClick"},
            {"Types de\r\nchargement", 0, "AdvGlowButton4Click"},
            {"Devis", 516, "DevisTPMClick"},
            {"Facture\rd'achat", 504, "FacturesAchatClick"}}}}},
        {"TestPage", "...", {}},
    };
    return pages;
}

// Adds an item that does nothing by itself: the handlers connected in BuildMenus read back the
// "Tag" and "Command" properties set here. The object name is set only when one is given.
QAction *AddItem(QMenu *menu, const QString &caption, int tag, const QString &command,
                 const QString &name = QString())
{
    QAction *a = menu->addAction(caption);
    a->setProperty("Tag", tag);
    a->setProperty("Command", command);
    if (!name.isEmpty())
        a->setObjectName(name);
    return a;
}

// The false argument keeps Qt from opening the connection as a side effect of looking it up, so
// the handle returned may be closed or, for an unknown name, invalid.
QSqlDatabase MainConnection()
{
    return QSqlDatabase::database(TDM::SQLConName, false);
}

} // namespace

// Creates the pop-up menus, then connects them in one sweep over the window's child menus. A menu
// created after that sweep is not connected by it and needs its own connection, and the pointers
// set here are read later by RegisterCommandRights.
void TMF::BuildMenus()
{
    MFacture = new QMenu(this);
    MFacture->setObjectName(QStringLiteral("MFacture"));
    AddItem(MFacture, QStringLiteral("Facturation"), 100, QStringLiteral("FacturerProduits"));
    AddItem(MFacture, QStringLiteral("Convertir le présent BL en facture"), -1,
            QStringLiteral("BLaFactureClick"));

    PPFacture = new QMenu(this);
    PPFacture->setObjectName(QStringLiteral("PPFacture"));
    AddItem(PPFacture, QStringLiteral("Facturation prestation"), 100, QStringLiteral("FacturerPrestation"));
    AddItem(PPFacture, QStringLiteral("Convertir le présent BL en facture"), 100,
            QStringLiteral("BLaFactureClick"));

    MenuBC = new QMenu(this);
    MenuBC->setObjectName(QStringLiteral("MenuBC"));
    AddItem(MenuBC, QStringLiteral("Bon de commande"), 100, QStringLiteral("BCClients"));
    AddItem(MenuBC, QStringLiteral("Convertir le présent devis en commande"), 100,
            QStringLiteral("Convertirleprsentdevisencommande1Click"));

    MenuProducts = new QMenu(this);
    MenuProducts->setObjectName(QStringLiteral("MenuProducts"));
    AddItem(MenuProducts, QStringLiteral("Catégories de prix"), 322, QStringLiteral("PriceCategoriesClick"),
            QStringLiteral("PriceCategories"));
    AddItem(MenuProducts, QStringLiteral("Familles"), 310, QStringLiteral("FamillesClick"));
    AddItem(MenuProducts, QStringLiteral("Marques"), 313, QStringLiteral("MesMarquesC"));
    AddItem(MenuProducts, QStringLiteral("Dépôts"), 311, QStringLiteral("DepotsClick"));
    AddItem(MenuProducts, QStringLiteral("Comptes comptables"), 326, QStringLiteral("c1Click"));

    MenuTiers = new QMenu(this);
    MenuTiers->setObjectName(QStringLiteral("MenuTiers"));
    AddItem(MenuTiers, QStringLiteral("Familles"), 305, QStringLiteral("FamillesTiersClick"));
    AddItem(MenuTiers, QStringLiteral("Activités"), 306, QStringLiteral("ActivitiesTiersClick"));
    AddItem(MenuTiers, QStringLiteral("Régions"), 307, QStringLiteral("RegionsTiersClick"));
    AddItem(MenuTiers, QStringLiteral("Découpage"), 308, QStringLiteral("DecoupageTiersClick"));
    AddItem(MenuTiers, QStringLiteral("Groupes"), 301, QStringLiteral("GClientsClick"));

    OptionsMenu = new QMenu(this);
    OptionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
    // The sub-menu is a child of OptionsMenu, so the recursive findChildren below reaches it and
    // connects it separately. The menu and the action that opens it get different object names, so
    // a lookup by name can tell them apart.
    QMenu *options = OptionsMenu->addMenu(QStringLiteral("Options du dossier"));
    options->menuAction()->setObjectName(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("OptionsSubMenu"));
    const char *pages[] = {"Préférences",        "Fiscalité",           "Verrous", "Formats", "Commissions",
                           "Impressions",        "Champs obligatoires", "Alertes", "Lots",    "Modules",
                           "Comptes comptables", "Valeurs par défaut"};
    // The position in the array becomes the Tag, and P1Click hands it to the options window as its
    // start page: "Verrous" is at index 2 and so opens page 2. Inserting or moving a caption
    // shifts the pages of those after it, and the bound 12 must follow the length of the array.
    for (int i = 0; i < 12; ++i)
        AddItem(options, QString::fromUtf8(pages[i]), i, QStringLiteral("P1Click"));
    AddItem(OptionsMenu, QStringLiteral("Préfixes"), 0, QStringLiteral("PrefixClick"),
            QStringLiteral("Prefix"));
    AddItem(OptionsMenu, QStringLiteral("Exécuter un script"), 0, QStringLiteral("qoScriptClick"),
            QStringLiteral("qoScript"));
    AddItem(OptionsMenu, QStringLiteral("Restaurer un dossier"), 100, QStringLiteral("RestoreMenuClick"),
            QStringLiteral("RestoreMenu"));

    Impression_ = new QMenu(this);
    Impression_->setObjectName(QStringLiteral("Impression_"));

    // Every item runs its command through the guard. A menu also signals the items of its
    // sub-menus: each item is run by the menu that holds it.
    for (QMenu *m : findChildren<QMenu *>()) {
        // The reports menu has a handler of its own below; connecting it here too would run a
        // report item carrying a command twice.
        if (m == Impression_)
            continue;
        connect(m, &QMenu::triggered, this, GuardSlot([this, m](QAction *a) {
                    if (!m->actions().contains(a))
                        return;
                    const QString cmd = a->property("Command").toString();
                    // The options items share one command and differ only by Tag, so the page is
                    // taken from the item itself.
                    if (cmd == QLatin1String("P1Click"))
                        P1Click(a->property("Tag").toInt());
                    else if (!cmd.isEmpty())
                        RunCommand(cmd, a);
                }));
    }
    // The reports menu is filled at sign-in, sub-menus included: a report item carries
    // its file in the property "Hint" and runs MenuPrint.
    connect(Impression_, &QMenu::triggered, this, GuardSlot([this](QAction *a) {
                // A single connection on the top menu is enough, since QMenu also signals on the
                // parent menu the items chosen in its sub-menus. That is why this handler does not
                // test that the item belongs to the menu, as the one above does. Entries that only
                // open a sub-menu are passed over.
                if (!a->menu() && a->property("Hint").isValid())
                    MenuPrint(a);
            }));
}

namespace
{
// Declared ahead because BuildRibbon calls it and its definition comes after.
void RegisterCommandRights(TMF *MainWindow);
}

// Turns the table into pages, groups and buttons, then registers the rights of the windows they
// open. BuildMenus has to run first: the registration goes through the actions of MenuProducts and
// MenuTiers.
void TMF::BuildRibbon()
{
    for (const PageDef &p : RibbonLayout()) {
        QWidget *page = MainTab->AddPage(QString::fromLatin1(p.name), QString::fromUtf8(p.caption));
        for (const GroupDef &g : p.groups) {
            RibbonGroup *group =
                MainTab->AddGroup(page, QString::fromLatin1(g.name), QString::fromUtf8(g.caption));
            for (const ButtonDef &b : g.buttons) {
                const QString name = b.name ? QString::fromLatin1(b.name) : QString();
                // Tested before a button is made, since a separator has no command to connect. Its
                // name is passed on so that named separators such as UnitsSeparator can be told
                // apart.
                if (QString::fromUtf8(b.caption) == QLatin1String("|")) {
                    group->AddSeparator(name);
                    continue;
                }
                QToolButton *btn = group->AddButton(QString::fromUtf8(b.caption), b.tag,
                                                    QString::fromLatin1(b.command), name);
                // The command is read from the button at the moment of the click, so a later
                // change of its "Command" property takes effect without a new connection.
                connect(btn, &QToolButton::clicked, this,
                        GuardSlot([this, btn] { RunCommand(btn->property("Command").toString(), btn); }));
            }
        }
    }
    MainTab->FitPages();
    MainTab->SetActivePage(QStringLiteral("TestPage"));
    // Must follow the loop above: the rights are read from the buttons just created.
    RegisterCommandRights(this);
    MainTab->Collapse();
}

// The windows the commands open hold the rights of the commands, so that no other road to
// a window (the home screen, a key, another window's button) opens what its command refuses.
namespace
{
// Gathers the ribbon's buttons and the items of two menus, finds the window each command declares
// and registers for that window the right worked out from the command's tag. A command present in
// several places registers its window once for each of them, so its tags should agree.
void RegisterCommandRights(TMF *MainWindow)
{
    const auto rightOf = [](QObject *Command) -> QList<int> {
        // Gives the rights that open a command's window. A tag strictly between 300 and 700 that
        // is not a round hundred is itself the right: 309 gives {309}. Others fall back to
        // AdministratorOnly: 707 is past the range and 400 would be a round hundred.
        const int tag = Command->property("Tag").toInt();
        // Tested before the range, because this button's tag 505 would otherwise give {505}
        // instead of the five rights listed.
        if (Command->objectName() == QLatin1String("Importations"))
            return {206, 207, 208, 209, 210};
        if (tag > 300 && tag < 700 && tag % 100 != 0)
            return {tag};
        return {AdministratorOnly};
    };
    QList<QObject *> commands;
    for (QToolButton *b : MainWindow->RibbonButtons())
        commands << b;
    // Only these two menus are taken. The items of MFacture, PPFacture and MenuBC mostly carry tag
    // 100, which the rule above turns into AdministratorOnly; adding those menus would register
    // that for windows such as the one of FacturerProduits.
    for (QMenu *m : {MainWindow->MenuProducts, MainWindow->MenuTiers})
        for (QAction *a : m->actions())
            commands << a;
    for (QObject *c : std::as_const(commands)) {
        // An entry without a positive tag names no right, so nothing is registered from it:
        // "Missions", with tag 0, is passed over here.
        if (c->property("Tag").toInt() <= 0)
            continue;
        // A command that declares no window gives an empty class and has nothing to register.
        if (const QString cls = TMF::CommandFormClass(c->property("Command").toString()); !cls.isEmpty())
            RegisterWindowRights(cls, rightOf(c));
    }
    // The commands outside the ribbon's pages and pop-up menus.
    const QList<QPair<const char *, QList<int>>> others = {
        {"MonEntrepriseClick", {202}},
        {"Utilisateurs", {AdministratorOnly}},
        {"PrefixClick", {AdministratorOnly}},
    };
    // These have no tag to derive a right from, so the list is written out. The same test for an
    // empty class applies, so a command whose window is not registered is passed over.
    for (const auto &[command, granted] : others)
        if (const QString cls = TMF::CommandFormClass(QString::fromLatin1(command)); !cls.isEmpty())
            RegisterWindowRights(cls, granted);
}
} // namespace

// Fills the quick access bar. Its actions get no "Tag" and belong to the bar rather than to a
// menu, so DisableRightBearingCommands, which goes through ribbon buttons and menus, leaves them
// as they are.
void TMF::BuildQuickBar()
{
    auto add = [this](const QString &text, const QString &name, const QString &command,
                      QStyle::StandardPixmap icon) {
        QAction *a = QuickBar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(name);
        // Trimmed because a caption may carry a trailing space, as "Outils " does.
        a->setToolTip(text.trimmed());
        a->setProperty("Command", command);
        connect(a, &QAction::triggered, this,
                GuardSlot([this, a] { RunCommand(a->property("Command").toString(), a); }));
        return a;
    };
    add(QStringLiteral("Nouveau dossier"), QStringLiteral("NewFolderQuick"),
        QStringLiteral("AdvToolBarButton1Click"), QStyle::SP_FileDialogNewFolder);
    add(QStringLiteral("Ouvrir un dossier"), QStringLiteral("FolderOpen"), QStringLiteral("FolderOpenClick"),
        QStyle::SP_DirOpenIcon);
    add(QStringLiteral("Enregistrer le dossier"), QStringLiteral("QuickSave"),
        QStringLiteral("QuickSaveClick"), QStyle::SP_DialogSaveButton);
    add(QStringLiteral("Ouvrir un exercice"), QStringLiteral("Exercice_"), QStringLiteral("Exercice_Click"),
        QStyle::SP_FileDialogDetailedView);
    QAction *tools = add(QStringLiteral("Outils "), QStringLiteral("OutilsQuick"),
                         QStringLiteral("Options_Click"), QStyle::SP_ComputerIcon);
    // Replaces the tooltip that add derived from the caption.
    tools->setToolTip(QStringLiteral("Options"));
    add(QStringLiteral("Changer d'utilisateur"), QStringLiteral("ChangeUserID"), QStringLiteral("ChangeUser"),
        QStyle::SP_BrowserReload);
    add(QStringLiteral("&Editions"), QStringLiteral("EditionsQuick"),
        QStringLiteral("AdvToolBarButton3Click"), QStyle::SP_FileIcon);
    add(QStringLiteral("Fermer la session"), QStringLiteral("CloseSessionMenu"),
        QStringLiteral("CloseSessionMenuClick"), QStyle::SP_DialogCloseButton);
}

// Asks the registry which window a command declares. Callers treat an empty result as a command
// that opens no window.
QString TMF::CommandFormClass(const QString &Command)
{
    return FormRegistry::instance().commandForm(Command);
}

QList<QToolButton *> TMF::RibbonButtons() const
{
    return MainTab->Buttons();
}

// Collects the actions of the menus under the main window, sub-menus included, without separators
// and without repeats. An action that opens a sub-menu is listed as well as the items inside it.
QList<QAction *> TMF::MenuItems() const
{
    QList<QAction *> items;
    for (QMenu *m : findChildren<QMenu *>()) {
        // The windows in the tabs own their menus.
        bool inWindow = false;
        // Climbs from the menu's parent towards the main window; meeting WindowsPanel on the way
        // means the menu belongs to a window in a tab. The test for null ends the climb if the
        // chain runs out first.
        for (QObject *o = m->parent(); o && o != this; o = o->parent())
            inWindow = inWindow || o == WindowsPanel;
        if (inWindow)
            continue;
        // The same action can be added to several menus, hence the test before appending.
        for (QAction *a : m->actions())
            if (!a->isSeparator() && !items.contains(a))
                items << a;
    }
    return items;
}

// Turns off the ribbon buttons with a positive tag and the menu items of the main window whatever
// their tag. Buttons with tag 0 keep the state they had. Nothing is turned on again here; that is
// left to the caller's side.
void TMF::DisableRightBearingCommands()
{
    for (QToolButton *b : RibbonButtons())
        if (b->property("Tag").toInt() > 0)
            b->setEnabled(false);
    for (QAction *a : MenuItems())
        a->setEnabled(false);
}

// Finds the widget a pop-up should hang from: the sender itself when it is a widget, or the tool
// button that shows the action on the quick bar. The result is null for an action that is not on
// that bar, and callers have to allow for it.
QWidget *TMF::PopupAnchor(QObject *Sender) const
{
    if (auto *w = qobject_cast<QWidget *>(Sender))
        return w;
    if (auto *a = qobject_cast<QAction *>(Sender))
        return QuickBar->widgetForAction(a);
    return nullptr;
}

// False when no tab is current or when its window is gone, so callers need not test either first.
bool TMF::IsActive(const char *Class) const
{
    return CurrentSheet && CurrentSheet->Fenetre &&
           FormRegistry::instance().formIsOfClass(CurrentSheet->Classe, CurrentSheet->Fenetre, Class);
}

void TMF::PopupUnder(QMenu *menu, QObject *Sender)
{
    QWidget *at = PopupAnchor(Sender);
    // The point is the lower left corner of the anchor: a button 24 pixels high gives (0, 24) in
    // its own coordinates, then mapped to the screen. Without an anchor the menu opens at the
    // mouse pointer.
    const QPoint p = at ? at->mapToGlobal(QPoint(0, at->height())) : QCursor::pos();
    // popup returns at once, unlike exec; the choice arrives later through the triggered signal.
    menu->popup(p);
}

// Opens or activates the window of class C in the tabs, then binds the navigator to the current
// window. With BindOnlyWhenOpened set, a false result from InsertW leaves the navigator as it was;
// without it, the navigator is bound to whatever tab is current.
void TMF::OpenWindow(const QString &C, bool BindOnlyWhenOpened)
{
    // The tab manager refuses a window not built yet, then one the user has no right to.
    const bool opened = InsertW(C, 0);
    // CurrentSheet is tested after InsertW, which may have changed it, and there may be no tab at
    // all.
    if ((opened || !BindOnlyWhenOpened) && CurrentSheet)
        SetNavigator(FormNavigator(CurrentSheet->Fenetre));
}

void TMF::MonEntrepriseClick()
{
    OpenWindow(CommandFormClass(QStringLiteral("MonEntrepriseClick")));
}

void TMF::Utilisateurs()
{
    OpenWindow(CommandFormClass(QStringLiteral("Utilisateurs")));
}

// Creates a registered form, lets setup prepare it, runs it modally and returns the dialog's
// result code. A form that is not a QDialog is placed in a dialog made for it. The form is
// destroyed before the method returns, so a caller must not keep the pointer that setup received.
int TMF::ShowModalForm(const QString &className, const std::function<void(QWidget *)> &setup)
{
    if (!FormRegistry::instance().isRegistered(className))
        throw EInformation(FormRegistry::notAvailableMessage(className));
    QWidget *w = FormRegistry::instance().create(className, this);
    // A registered class may still yield no widget; the user gets the same message as for a class
    // not registered.
    if (!w)
        throw EInformation(FormRegistry::notAvailableMessage(className));
    auto *dlg = qobject_cast<QDialog *>(w);
    QDialog *holder = dlg;
    if (!dlg) {
        // A plain form shown modally in a dialog frame of its own.
        holder = new QDialog(this);
        holder->setWindowTitle(w->windowTitle());
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        w->setParent(holder);
        // Qt::Widget clears any window flag the form had, so that it is shown inside the frame
        // instead of as a window of its own.
        w->setWindowFlags(Qt::Widget);
        l->addWidget(w);
    } else {
        dlg->setWindowFlags(dlg->windowFlags() | Qt::Dialog);
    }
    // Deletes the dialog on each way out, including an exception thrown by setup. A plain form is
    // a child of the holder and goes with it.
    struct Free {
        QDialog *d;
        ~Free() { delete d; }
    } free{holder};
    // Called before the dialog is shown, so values such as TOptionsF's StartPage are in place when
    // it appears. It gets the form itself, not the frame around it.
    if (setup)
        setup(w);
    return holder->exec();
}

// The common entry point for ribbon, menus and quick bar. Commands are tried in order: the two
// with checks of their own, those that declare a window, those handled here by name, and last the
// ones of CommandRegistry. Sender serves to place a pop-up or to read a Tag, and may be null for
// the commands handled here.
void TMF::RunCommand(const QString &Command, QObject *Sender)
{
    // The commands that do more than open the window they declare.
    if (Command == QLatin1String("AssociesClick")) {
        // Has to come before the lookup of declared windows: both this command and MenuPrint look
        // up a window under their own name, and opening it directly would skip the access test
        // here and the preparation of the report there.
        AssociesClick();
        return;
    }
    if (Command == QLatin1String("MenuPrint")) {
        // A sender that is not an action becomes null, on which MenuPrint returns without doing
        // anything.
        MenuPrint(qobject_cast<QAction *>(Sender));
        return;
    }
    // The windows declare the commands that open them where their libraries register them.
    bool navigatorIfOpened = false;
    // The registry also fills the flag that tells OpenWindow whether the navigator is to be bound
    // only when the window did open. A command that declares a window never reaches the names
    // tested below.
    if (const QString form = FormRegistry::instance().commandForm(Command, &navigatorIfOpened);
        !form.isEmpty()) {
        OpenWindow(form, navigatorIfOpened);
        return;
    }
    if (Command.isEmpty())
        return;
    if (Command == QLatin1String("P1Click"))
        P1Click(Sender ? Sender->property("Tag").toInt() : 0);
    else if (Command == QLatin1String("Options_Click"))
        PopupUnder(OptionsMenu, Sender);
    else if (Command == QLatin1String("AdvToolBarButton3Click"))
        PopupUnder(Impression_, Sender);
    else if (Command == QLatin1String("qoScriptClick"))
        qoScriptClick();
    else if (Command == QLatin1String("RestoreMenuClick"))
        Service<IFolderDialogs>::Get()->RestoreCopy(QString());
    else if (Command == QLatin1String("ChangeUser")) {
        // The order matters: the current datasets are closed before TestMe is called.
        // CloseSessionMenuClick does the first half alone.
        Service<ISession>::Get()->CloseDataSets();
        Service<ISession>::Get()->TestMe();
    } else if (Command == QLatin1String("CloseSessionMenuClick"))
        Service<ISession>::Get()->CloseDataSets();
    else if (Command == QLatin1String("Exercice_Click"))
        Service<IFolderDialogs>::Get()->ChooseFiscalYear();
    else if (Command == QLatin1String("FolderOpenClick")) {
        // Without a menu frame the command does nothing. It is still consumed here and does not
        // fall through to CommandRegistry.
        if (MenuFrame)
            MenuFrame->MesFavoris(PopupAnchor(Sender));
    } else if (Command == QLatin1String("QuickSaveClick")) {
        if (MenuFrame)
            MenuFrame->DoSave(PopupAnchor(Sender));
    } else if (Command == QLatin1String("AdvToolBarButton1Click"))
        Service<IFolderDialogs>::Get()->OpenNewCompanyWizard();
    else
        // The commands whose work belongs to a business library (refused until registered).
        CommandRegistry::Run(Command, Sender);
}

// Opens the window if either of two conditions allows it: a non-zero TX in Agents, or at least one
// record in CTX. With TX at 0 and one record in CTX the window opens; it is refused only when both
// fail.
void TMF::AssociesClick()
{
    DataSetAccess *ds = DataSets();
    TDataSet *agents = ds ? ds->Shared(QStringLiteral("Agents")) : nullptr;
    TDataSet *ctx = ds ? ds->Shared(QStringLiteral("CTX")) : nullptr;
    // A dataset that cannot be found counts as a refusal, and a null TX reads as 0.
    const bool noTX = !agents || ds->FieldValue(agents, QStringLiteral("TX")).toInt() == 0;
    const bool noCTX = !ctx || ds->IsEmpty(ctx);
    if (noTX && noCTX)
        throw Exception(QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité."));
    OpenWindow(CommandFormClass(QStringLiteral("AssociesClick")));
}

// Records the chosen report in the Imprimante dataset, then opens the window that shows it. The
// report is passed through the dataset and not as an argument, so the record has to be posted
// before the window opens.
void TMF::MenuPrint(QAction *Item)
{
    if (!Item)
        return;
    DataSetAccess *ds = DataSets();
    TDataSet *imp = ds ? ds->Shared(QStringLiteral("Imprimante")) : nullptr;
    // Thrown before anything is edited, so a failure here leaves the data as it was.
    if (!imp)
        throw Exception(ServiceNotAvailableMessage(QStringLiteral("Imprimante")));
    if (TDataSet *ent = ds->Shared(QStringLiteral("Entreprise"))) {
        // Edit followed at once by Cancel changes no field. An exception raised by Edit would end
        // the command before Imprimante is touched.
        ds->Edit(ent);
        ds->Cancel(ent);
    }
    // The record is reused from one print to the next: one is added only when the dataset is
    // empty, otherwise the current one is overwritten.
    if (ds->IsEmpty(imp))
        ds->Append(imp);
    else
        ds->Edit(imp);
    ds->SetFieldValue(imp, QStringLiteral("File"), Item->property("Hint").toString());
    ds->SetFieldValue(imp, QStringLiteral("TAG"), ZeroPadInt(Item->property("Tag").toInt(), 4));
    ds->Post(imp);
    OpenWindow(CommandFormClass(QStringLiteral("MenuPrint")));
    // Asked at each print and not only when the window is first created, since the choice just
    // posted may differ from the one before. A current window that does not offer IBusinessForm is
    // left alone.
    if (IBusinessForm *f = CurrentSheet ? BusinessFormOf(CurrentSheet->Fenetre) : nullptr)
        f->ShowData();
}

// Shows the options window on the given page and returns once it is closed. Page is the index
// given to the items of the options sub-menu.
void TMF::P1Click(int Page)
{
    ShowModalForm(QStringLiteral("TOptionsF"), [Page](QWidget *f) {
        if (auto *options = qobject_cast<TOptionsF *>(f))
            options->StartPage = Page;
    });
    // Done after the dialog closes, whatever its result, because the option that governs this
    // command may have been changed in it.
    if (MenuFrame)
        MenuFrame->Regulariser->setVisible(OptTypeGest[Gest::ShowUpdateCommand]);
}

// Runs an SQL file chosen by the user on the main connection, with the menu frame's label handed
// to the run, then shows a message built from the result and the log file.
void TMF::qoScriptClick()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Requêtes SQL (*.sql)"));
    // The file dialog returns an empty name when it is cancelled.
    if (file.isEmpty())
        return;
    const QString log = ScriptLogFile();
    const ScriptRunResult result =
        RunSqlScript(MenuFrame ? MenuFrame->eLabel : nullptr, MainConnection(), file, log);
    ShowMsg(ScriptRunMessage(result, log));
    // Cleared only after the message has been shown, so that the label does not keep the text of a
    // finished run.
    if (MenuFrame)
        MenuFrame->eLabel->clear();
}
