/*
 * Shows the card of a third party for one of several kinds (clients, suppliers, prospects and so
 * on), each described by its settings in TiersKinds. The constructor builds the full set of tabs
 * and panels, then applyKind takes away or locks what the kind, the company's options or the
 * user's rights exclude, so later code must expect a tab to be absent. After that FormShow opens
 * the list, Moved fits the controls to the current record and OpenTabData reads what a tab needs.
 * Tabs and panels are found by their text, so the captions also serve as keys.
 */
#include "sales/thirdparties/Tiers.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoRich.h"
#include "components/Recherche.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "components/GMButtons.h"
#include "core/dialogs/OptionsControls.h"
#include "core/datamodule/SimpleDataSet.h"
#include "sales/thirdparties/Contacts.h"
#include "sales/thirdparties/Tiers_Data.h"
#include "sales/thirdparties/Tiers_Emballage.h"
#include "sales/thirdparties/TiersKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The card's tabs and, per tab, its groups of fields: (object name, field, caption).
struct CardField {
    const char *Group; // panel or group name a window may take away; "" for none
    const char *Field;
    const char *Caption;
};
// Caption is both the text of the tab and the key by which buildTabs, applyKind and OpenTabData
// recognise it. A tab with no Fields is filled by code.
struct CardTab {
    const char *Caption;
    QList<CardField> Fields;
};
// Built at the first call and shared afterwards; the order here is the order of the tabs. PRIX is
// listed twice, both times bound to the same field: once in the "UnitPrice" panel, which applyKind
// takes away for some kinds, and once on the tariff tab.
const QList<CardTab> &CardTabs()
{
    static const QList<CardTab> tabs = {
        {"Informations Tiers",
         {{"", "ADRESSE", "Adresse :"},
          {"", "NCOMPTE", "N° de compte :"},
          {"Options de vente", "COEFFICIENT", "Coéfficient de distribution :"},
          {"", "NRC", "Registre de commerce :"},
          {"", "AI", "N° d'article d'imposition :"},
          {"", "MF", "Matricule fiscal/ NIF :"},
          {"", "NIS", "N.I.S :"},
          {"UnitPrice", "PRIX", "Tarif app/Défaut :"}}},
        {"Informations personnelles",
         {{"", "BIRTHDATE", "Date de naissance :"},
          {"", "NSS", "N° Séc. sociale :"},
          {"ePiece", "N_PIECE", "N° de la pièce :"},
          {"ePiece", "LIV_PIECE", "Délivrée à :"},
          {"ePiece", "DATE_PIECE", "Date de la pièce :"}}},
        {"Contacts", {}},
        {"Comptabilité",
         {{"Credits", "SOLDEMAX", "Créance max . :"},
          {"Credits", "RISQUE", "Risque :"},
          {"", "PCN", "N° Compte comptable :"}}},
        {"Tarification tiers",
         {{"", "PRIX", "Tarif app/Défaut :"},
          {"", "MARGE", "Marge par défaut :"},
          {"", "MAJORATION", "Majoration %:"}}},
        {"Emballages", {}},
        {"Remarques", {}},
        {"Prix d'achat", {}},
    };
    return tabs;
}
} // namespace

TTiersF::TTiersF(int Kind, QWidget *parent)
    : TCardWindow({TiersKindOf(Kind).Caption, "Clients", "Êtes vous sûr de vouloir supprimer ce tiers ?",
                   "Veuillez introduire un nouveau code pour ce tiers", true, true, true,
                   "Un autre tiers portant le même nom figure dans la liste des tiers.\r"
                   "Désirez vous le créer quand même ?"},
                  parent),
      m_kind(TiersKindOf(Kind))
{
    // The object name is the class name without its first letter: "TClientsF" gives "ClientsF".
    setObjectName(QString::fromLatin1(m_kind.ClassName).mid(1));
    Data = new TData_Tiers(Kind, this);
    buildShell(Data->Tiers, Data->dsTiers, {{"PRINCIPAL", "Code"}, {"RSOUNOM", "Nom ou raison sociale"}});
    // Balance 1 adds the customer's debt and 2 the debt owed to the supplier, each under its own
    // right; the second also needs the treasury when IsTG2() holds. Any other value adds no
    // column.
    if ((m_kind.Balance == 1 && CanSeeCustomerBalance()) ||
        (m_kind.Balance == 2 && (!IsTG2() || HasTreasury()) && CanSeeSupplierBalance())) {
        TFieldColumn *c = CltGrid->AddColumn();
        c->setFieldName(m_kind.Balance == 1 ? QStringLiteral("NewSolde") : QStringLiteral("SoldeFr"));
        c->Title()->setCaption(m_kind.Balance == 1 ? QStringLiteral("Créance") : QStringLiteral("Dette"));
        c->setWidth(114);
    }
    // applyKind searches among the widgets that buildTabs creates, so the two cannot be swapped.
    buildTabs();
    applyKind();
}

TTiersF::~TTiersF() = default;

TqoDataSet *TTiersF::CardList() const
{
    return Data->Tiers;
}

// Makes one page per row of CardTabs, lays out its fields, then adds by caption what a list of
// fields cannot express: grids, notes and check boxes. The kind hardly matters here, as applyKind
// removes the surplus afterwards. The pickers and the contacts come after the loop because Tab()
// has to find pages already added.
void TTiersF::buildTabs()
{
    eClt = new QToolButton(this);
    eClt->setObjectName(QStringLiteral("eClt"));
    eClt->setText(QStringLiteral("Client-Fournisseur"));
    auto *comp = new QGroupBox(QStringLiteral("Compensation"), this);
    comp->setObjectName(QStringLiteral("Compensation"));
    (new QHBoxLayout(comp))->addWidget(eClt);
    cardHeader()->addWidget(comp);
    auto *eAD = new TqoDBEdit(this);
    eAD->setObjectName(QStringLiteral("eAD"));
    eAD->setTitleCaption(QStringLiteral("ع"));
    eAD->setLayoutDirection(Qt::RightToLeft);
    eAD->setDataSource(Data->dsTiers);
    eAD->setDataField(QStringLiteral("AD"));
    cardLayout()->insertWidget(1, eAD);
    for (const CardTab &t : CardTabs()) {
        auto *page = new QWidget(LaPage);
        page->setObjectName(QString::fromUtf8(t.Caption));
        auto *pv = new QVBoxLayout(page);
        // One form per group name on this page, created when the name is first met. The three
        // "ePiece" fields therefore share one box, while fields with no group go to the form at
        // the top.
        QHash<QString, QFormLayout *> groups;
        auto *form = new QFormLayout;
        pv->addLayout(form);
        for (const CardField &f : t.Fields) {
            QFormLayout *target = form;
            const QString group = QString::fromUtf8(f.Group);
            if (!group.isEmpty()) {
                if (!groups.contains(group)) {
                    // "Credits" is shown under another title, but the object name set below stays
                    // the key that applyKind and IsShown search for.
                    auto *box = new QGroupBox(
                        group == QLatin1String("Credits") ? QStringLiteral(" Options de créances") : group,
                        page);
                    box->setObjectName(group);
                    groups[group] = new QFormLayout(box);
                    pv->addWidget(box);
                }
                target = groups[group];
            }
            // The tariff is picked by its name among the company's tariffs.
            if (DM && f.Field == QByteArray("PRIX"))
                addPicker(page, target, Data->dsTiers, "ePRIX", f.Field, sharedSource(DM->TPrix), "LIBELLE",
                          f.Caption);
            else
                addEdit(page, target, Data->dsTiers, f.Field, f.Caption);
        }
        // QByteArray makes this a comparison of text; two plain char pointers would be compared by
        // address. In CardTabs the group belongs to "Informations Tiers", so the check box ends up
        // there, under the coefficient.
        if (t.Caption == QByteArray("Options de vente") ||
            groups.contains(QStringLiteral("Options de vente"))) {
            auto *blocked = new TGMCheckBox(QStringLiteral("Tiers bloqué"), page);
            blocked->setObjectName(QStringLiteral("eETAT"));
            BindCheckBox(blocked, Data->dsTiers, QStringLiteral("ETAT"));
            // Blocking a third party is for the administrator or a user without right 101.
            blocked->setEnabled(IsAdmin() || !RightBit(Rights::NoBlockingThirdParties));
            groups[QStringLiteral("Options de vente")]->addRow(blocked);
        }
        if (t.Caption == QByteArray("Informations Tiers")) {
            auto *loading = new QGroupBox(QStringLiteral("Chargement"), page);
            loading->setObjectName(QStringLiteral("Chargement"));
            auto *byUnit = new TGMCheckBox(QStringLiteral("Ignorer le multiplicateur de quantité"), loading);
            byUnit->setObjectName(QStringLiteral("eTCHARGEMENT"));
            BindCheckBox(byUnit, Data->dsTiers, QStringLiteral("TCHARGEMENT"));
            (new QVBoxLayout(loading))->addWidget(byUnit);
            pv->addWidget(loading);
        }
        if (t.Caption == QByteArray("Tarification tiers")) {
            // The special prices below are proposed on the documents only once this is ticked.
            auto *grid = new TGMCheckBox(QStringLiteral("Activer les tarifs spéciaux"), page);
            grid->setObjectName(QStringLiteral("eGRILLE"));
            BindCheckBox(grid, Data->dsTiers, QStringLiteral("GRILLE"));
            form->addRow(grid);
        }
        if (t.Caption == QByteArray("Comptabilité")) {
            // The form was added first, at index 0. Inserting the label at 0 and the grid at 1
            // pushes it to 2, so the old balance stands above the fields.
            pv->insertWidget(
                0, new QLabel(QStringLiteral("Ancien solde (Saisissez ci-dessous la liste des factures "
                                             "impayées ou le solde global du tiers)"),
                              page));
            AncienSoldeGrid = addGrid(page, Data->dsAncienSolde,
                                      {{"OPDATE", "Date"},
                                       {"INFOS", "Observations/ Documents justificatifs"},
                                       {"MONTANT", "Montant TTC"}});
            AncienSoldeGrid->setObjectName(QStringLiteral("AncienSoldeGrid"));
            pv->insertWidget(1, AncienSoldeGrid, 1);
            AncienSoldeLines = balanceEditor(AncienSoldeGrid, Data->dsAncienSolde);
        }
        if (t.Caption == QByteArray("Remarques")) {
            auto *notes = new TqoRich(page);
            notes->setObjectName(QStringLiteral("eINFOS"));
            notes->setDataSource(Data->dsTiers);
            notes->setDataField(QStringLiteral("INFOS"));
            pv->addWidget(notes, 1);
        }
        if (t.Caption == QByteArray("Prix d'achat")) {
            auto *grid = addGrid(page, Data->dsPrixFournisseurs,
                                 {{"REF", "Réf."}, {"D", "Désignation"}, {"PRIXHT", "Prix HT"}});
            grid->setObjectName(QStringLiteral("PrixFournisseursGrid"));
            // The grid must have its object name by now, as priceEditor builds the names of its
            // search edits from it.
            PrixFournisseursLines = priceEditor(grid, Data->dsPrixFournisseurs);
            pv->addWidget(grid, 1);
        }
        if (t.Caption == QByteArray("Tarification tiers")) {
            PrixGrid = addGrid(page, Data->dsPrix,
                               {{"REF", "Réf."},
                                {"D", "Désignation"},
                                {"PRIXHT", "Prix HT"},
                                {"DPA", "Dernier prix d'achat"}});
            PrixGrid->setObjectName(QStringLiteral("PrixGrid"));
            PrixLines = priceEditor(PrixGrid, Data->dsPrix);
            PrixTPMGrid = addGrid(page, Data->dsPrixTPM,
                                  {{"eItineraire", "Itinéraire"},
                                   {"eTC", "Type de chargement"},
                                   {"ePT", "Produit"},
                                   {"PUHT", "Prix HT"}});
            PrixTPMGrid->setObjectName(QStringLiteral("PrixTPMGrid"));
            // tariffEditor works on the PrixTPMGrid member, so it has to follow the creation of
            // that grid.
            PrixTPMLines = tariffEditor();
            auto *inner = new QTabWidget(page);
            inner->setObjectName(QStringLiteral("TarifPages"));
            // The tariff, margin, mark-up and "Activer les tarifs spéciaux" of the third party
            // have their own inner tab, before the lists.
            auto *options = new QWidget(inner);
            options->setObjectName(QStringLiteral("OptionsTarification"));
            auto *ov = new QVBoxLayout(options);
            // A layout that has a parent cannot be added to another. removeItem takes the form out
            // without deleting it, and clearing the parent frees it for addLayout, which also
            // moves its widgets to the new page.
            pv->removeItem(form);
            form->setParent(nullptr);
            ov->addLayout(form);
            ov->addStretch();
            inner->addTab(options, QStringLiteral("Options de tarification"));
            auto *buttons = new QHBoxLayout;
            auto *copy = new QToolButton(page);
            copy->setObjectName(QStringLiteral("LivrerBon"));
            copy->setText(QStringLiteral("Copier cette liste"));
            auto *paste = new QToolButton(page);
            paste->setObjectName(QStringLiteral("LivrerLigne"));
            paste->setText(QStringLiteral("Coller"));
            connect(copy, &QToolButton::clicked, this, GuardSlot([this] { LivrerBonClick(); }));
            connect(paste, &QToolButton::clicked, this, GuardSlot([this] { LivrerLigneClick(); }));
            buttons->addWidget(copy);
            buttons->addWidget(paste);
            buttons->addStretch();
            auto *special = new QWidget(inner);
            auto *sv = new QVBoxLayout(special);
            sv->addWidget(PrixGrid, 1);
            sv->addLayout(buttons);
            inner->addTab(special, QStringLiteral("Tarifs spéciaux"));
            inner->addTab(PrixTPMGrid, QStringLiteral("Tarifs TPM"));
            pv->addWidget(inner, 1);
        }
        pv->addStretch();
        LaPage->addTab(page, QString::fromUtf8(t.Caption));
    }
    connect(eClt, &QToolButton::clicked, this, GuardSlot([this] { eCltClick(); }));
    // The card's pickers over the frame's lists.
    QWidget *info = Tab(QStringLiteral("Informations Tiers"));
    addPlacePickers(info, Data->dsTiers, *Data);
    // The lists belong to DM, so without it neither panel is created. Their object names, "DC" and
    // "Groupes", are the keys applyKind uses to take them away.
    if (DM) {
        // The delegate in charge and the customer group sit in panels some windows take away.
        auto *dc = new QGroupBox(QStringLiteral("Délégué en charge :"), info);
        dc->setObjectName(QStringLiteral("DC"));
        formOf(info)->addRow(dc);
        addPicker(dc, new QFormLayout(dc), Data->dsTiers, "eCOMMERCIAL", "COMMERCIAL",
                  sharedSource(DM->Delegates), "DENOMINATION", "Délégué :");
        QWidget *personal = Tab(QStringLiteral("Informations personnelles"));
        auto *groups = new QGroupBox(QStringLiteral(" Groupe :"), personal);
        groups->setObjectName(QStringLiteral("Groupes"));
        personal->layout()->addWidget(groups);
        addPicker(groups, new QFormLayout(groups), Data->dsTiers, "eGROUPE", "GROUPE",
                  sharedSource(DM->Groupes), "RSOUNOM", "Groupe :");
    }
    // Created for every kind and hidden where the kind has no category, so Moved can look it up by
    // name in any case. Its choices are the records FormShow puts in Cat.
    addPicker(info, formOf(info), Data->dsTiers, "eCat", "TFX", Data->dsCat, "LIBELLE", "Catégorie :")
        ->setVisible(m_kind.ShowCategory);
    QWidget *contacts = Tab(QStringLiteral("Contacts"));
    Contacts = new TContacts(contacts);
    Contacts->DockTo(contacts);
}

// Makes the in-place editor used by both price lists, the special prices and the purchase prices.
// The search names come from the grid's own name, such as "PrixGrid_REF", which keeps the two sets
// apart.
TGridRowEditor *TTiersF::priceEditor(TProGrid *Grid, TDataSource *Source)
{
    // The products are those listed: a price is typed, found by reference or designation.
    auto *editor = new TGridRowEditor(Grid, Source);
    // Keeps the editor from adding a line after the last one, since the list of products is given.
    editor->AppendAtEnd = false;
    for (const char *f : {"REF", "D"}) {
        auto *search = new TRecherche;
        search->setObjectName(Grid->objectName() + QStringLiteral("_") + QString::fromLatin1(f));
        search->setDataSet(Source->DataSet());
        search->setField(QString::fromLatin1(f));
        editor->AddEditor(search, QString::fromLatin1(f), TLineEntry::Search);
    }
    editor->AddField(QStringLiteral("PRIXHT"), TLineEntry::Confirming)->setAlignment(Qt::AlignRight);
    return editor;
}

TGridRowEditor *TTiersF::tariffEditor()
{
    // Route, loading type and goods make the line's key: chosen on a new line only.
    TqoDataSet *T = Data->PrixTPM;
    // An empty list counts as a new line too: there is no existing key to protect, and the first
    // tariff could not be entered otherwise.
    const auto newLine = [T] { return T->State() == dsInsert || T->IsEmpty(); };
    auto *editor = new TGridRowEditor(PrixTPMGrid, Data->dsPrixTPM);
    // Each key has two names: the field that stores the code, and the grid column that shows its
    // label. The picker sits over the label column and writes the code.
    const struct {
        const char *Field, *Column;
        TDataSet *List;
    } keys[] = {{"ITINERAIRE", "eItineraire", DM ? DM->Itineraires : nullptr},
                {"TC", "eTC", DM ? DM->TC : nullptr},
                {"PT", "ePT", DM ? DM->PT : nullptr}};
    for (const auto &k : keys) {
        auto *source = new TDataSource(this);
        // Without DM the list is null and the picker has nothing to offer.
        source->setDataSet(k.List);
        auto *picker = new TqoDBLookupEdit;
        picker->setObjectName(QStringLiteral("x") + QString::fromLatin1(k.Field));
        picker->setShowTitle(false);
        picker->setDataSource(Data->dsPrixTPM);
        picker->setDataField(QString::fromLatin1(k.Field));
        picker->setLookupSource(source);
        picker->setLookupField(QStringLiteral("CODE"));
        picker->setLookupDisplay(QStringLiteral("LIBELLE"));
        editor->AddEditor(picker, QString::fromLatin1(k.Column), TLineEntry::Value, newLine);
    }
    editor->AddField(QStringLiteral("PUHT"), TLineEntry::Confirming)->setAlignment(Qt::AlignRight);
    return editor;
}

// Collects the names to take away, removes them in one pass, then locks what remains. Removal
// comes first, which is why the later steps test the result of Tab().
void TTiersF::applyKind()
{
    const bool admin = IsAdmin();
    // For rights that restrict: true when the user is bound by right n. The administrator is
    // exempt, and a kind that gives 0 or a negative number sets no restriction.
    const auto right = [admin](int n) { return !admin && n > 0 && RightBit(n); };
    // A copy, so that the names added below for this user and company stay out of the kind's own
    // settings.
    QStringList hidden = m_kind.Hidden;
    if (!m_kind.PackagingTab || !HasPackaging())
        hidden << QStringLiteral("Emballages");
    if (m_kind.TariffNeeds105 && !HasRight(Rights::ThirdPartyTariffs))
        hidden << QStringLiteral("Tarification tiers");
    if (m_kind.DcNeedsDepots && !HasDepotsAndRounds())
        hidden << QStringLiteral("DC");
    if (m_kind.AccountingNeedsPricesOrTreasury && IsTG2() && !HasTreasury())
        hidden << QStringLiteral("Comptabilité");
    if (m_kind.Compensation701 && !RightBit(Rights::Compensation))
        hidden << QStringLiteral("Compensation");
    if (!m_kind.ShowUnitPrice)
        hidden << QStringLiteral("UnitPrice");
    if (!m_kind.ShowGroups)
        hidden << QStringLiteral("Groupes");
    for (const QString &h : std::as_const(hidden)) {
        // Counting down keeps the remaining indexes valid after a removal. removeTab does not
        // delete the page, so members such as AncienSoldeLines still point to live objects even
        // when their tab is gone.
        for (int i = LaPage->count() - 1; i >= 0; --i)
            if (LaPage->tabText(i) == h)
                LaPage->removeTab(i);
        // A name can mean a tab, a group box or both, so the boxes are searched as well. The
        // property records the removal because visibility cannot: a box on a tab that is not in
        // front is not visible either. IsShown reads it.
        for (QWidget *w : findChildren<QWidget *>(h))
            if (w->parent() != LaPage && qobject_cast<QGroupBox *>(w))
                w->hide(), w->setProperty("vornaTakenAway", true);
    }
    ViewOnly = right(m_kind.ViewOnlyRight);
    // Works the opposite way to right(): here the right grants. A kind whose PackagingRight is 0
    // leaves packaging to the administrator.
    CanEditEmballage = admin || (m_kind.PackagingRight && RightBit(m_kind.PackagingRight));
    if (ViewOnly) {
        // The identity lock: the card is readable, its identity cannot change.
        RenameBtn->setEnabled(false);
        rxClient->setEnabled(false);
        if (QWidget *t = Tab(QStringLiteral("Informations Tiers")))
            t->setEnabled(false);
        if (QWidget *t = Tab(QStringLiteral("Contacts")))
            t->setEnabled(false);
        // The account number is on "Comptabilité", a tab that stays usable in this mode, so its
        // edit is locked by itself.
        if (auto *pcn = findChild<QWidget *>(QStringLiteral("ePCN")))
            pcn->setEnabled(false);
    }
    // Locks the credit limit and the risk alone; the rest of the accounting tab keeps its own
    // rules.
    if (m_kind.CreditReadOnlyRight && right(m_kind.CreditReadOnlyRight))
        for (const char *n : {"eSOLDEMAX", "eRISQUE"})
            if (auto *e = findChild<QWidget *>(QString::fromLatin1(n)))
                e->setEnabled(false);
    // The sign of BalanceEditRight gives its sense. A positive number is a right needed to edit; a
    // negative one is a right that forbids it. So 12 locks users without right 12, -12 locks those
    // who hold it, the administrator excepted, and 0 locks nobody.
    const bool balanceLocked =
        m_kind.BalanceEditRight > 0 ? !HasRight(m_kind.BalanceEditRight) : right(-m_kind.BalanceEditRight);
    if (AncienSoldeLines)
        AncienSoldeLines->setReadOnly(balanceLocked);
    if (m_kind.Kind == 5)
        eClt->setText(QStringLiteral("Convertir en client"));
    Contacts->setViewOnly(ViewOnly);
    // The packaging panel is built only if its tab survived the removals above, and it needs
    // CanEditEmballage already worked out. OpenTabData tests Emballage for this reason.
    if (QWidget *packaging = Tab(QStringLiteral("Emballages"))) {
        Emballage = new TEmbTiers(packaging);
        Emballage->DockTo(packaging, CanEditEmballage);
    }
}

// Answers for a tab by its caption first, then for a panel by its object name, where the first
// group box found decides. A panel counts as shown even when its tab is not in front; an unknown
// name gives false.
bool TTiersF::IsShown(const QString &Name) const
{
    if (Tab(Name))
        return true;
    for (QWidget *w : findChildren<QWidget *>(Name))
        if (qobject_cast<QGroupBox *>(w))
            return !w->property("vornaTakenAway").toBool();
    return false;
}

void TTiersF::FormShow()
{
    Data->CX = -1;
    // The category list lives in memory and is rebuilt from empty, so running this again does not
    // double its four records.
    Data->Cat->Close();
    Data->Cat->CreateDataSet();
    const char *cats[] = {"Produit", "Prestations", "Mixte (PP)", "Etranger"};
    // Read in parallel with cats: entry i of one belongs to entry i of the other. The display
    // order is not the order of the codes, as "Mixte (PP)" is 3 and comes before "Etranger", which
    // is 2.
    const int codes[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        Data->Cat->AppendRecord({codes[i], QString::fromUtf8(cats[i])});
    // The list arrives sorted by its code; the search edits' indexes sort it once it is read.
    Data->Tiers->AddIndex(QStringLiteral("NUMCLIENT"), QStringLiteral("NUMCLIENT"));
    // Comes after the categories and the index are ready, as the picker and the sorting of the
    // list depend on them.
    Data->OpenTiers();
}

// Fits the controls to the current record. In FRCLT, 1 is a client, -1 a supplier, 0 both at once
// and 5 a prospect, as the captions below and eCltClick show.
void TTiersF::Moved()
{
    TqoDataSet *T = Data->Tiers;
    // The supplier category is chosen when the third party is created.
    if (auto *cat = findChild<QWidget *>(QStringLiteral("eCat")))
        cat->setEnabled(T->State() == dsInsert);
    const int frclt = T->FieldByName(QStringLiteral("FRCLT"))->AsInteger();
    // A first record being inserted counts as present even though the list behind it may still be
    // empty.
    const bool empty = T->IsEmpty() && T->State() != dsInsert;
    // Conversion is offered to prospects in any kind, and in kinds 0 and 1 to a third party that
    // is not yet both. A record at 0 has nothing left to convert, so its button is disabled.
    eClt->setEnabled(!empty && ((frclt != 0 && (m_kind.Kind == 0 || m_kind.Kind == 1)) || frclt == 5));
    if (frclt == 5)
        eClt->setText(QStringLiteral("Convertir en client"));
    else if (frclt == 1)
        eClt->setText(m_kind.Kind == 5 ? QStringLiteral("Client") : QStringLiteral("Client>> Fournisseur"));
    else if (frclt == -1)
        eClt->setText(QStringLiteral("Fournisseur>> Client"));
    else
        eClt->setText(QStringLiteral("Client-Fournisseur"));
}

// Reads the data of one tab for the current record. The captions compared are those of CardTabs,
// and a tab not named here reads nothing: its fields follow dsTiers.
void TTiersF::OpenTabData(const QString &tab)
{
    const int code = Data->Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (tab == QStringLiteral("Tarification tiers")) {
        Data->OpenPC();
        Data->OpenPT(code);
    } else if (tab == QStringLiteral("Comptabilité")) {
        Data->OpenSolde(code);
    } else if (tab == QStringLiteral("Prix d'achat")) {
        Data->OpenPF();
    } else if (tab == QStringLiteral("Contacts")) {
        Contacts->OpenContact(code);
    } else if (tab == QStringLiteral("Emballages") && Emballage) {
        // The shared packaging list is refreshed before the panel reads its lines, and only if it
        // is already open.
        if (DM && DM->Emballages && DM->Emballages->Active())
            TDM::RefreshDataSet(DM->Emballages);
        Emballage->OpenEmballage(m_kind.Kind, code);
    }
}

// Names the field that holds the visible code: the number when codes are numeric, otherwise the
// text code.
QString TTiersF::CodeField() const
{
    return NumericCodes() ? QStringLiteral("NUMCLIENT") : QStringLiteral("PRINCIPAL");
}

// An NCLIENT setting of 0 means numeric codes; the 1 passed with it stands for text codes.
bool TTiersF::NumericCodes() const
{
    return CompanyInt(QStringLiteral("NCLIENT"), 1) == 0;
}

// Codes are typed by hand when they are text and FORMAT_TIERS is 0. Numeric codes rule it out
// whatever that setting says.
bool TTiersF::HandTyped() const
{
    return !NumericCodes() && CompanyInt(QStringLiteral("FORMAT_TIERS")) == 0;
}

bool TTiersF::NameTaken() const
{
    return Data->NameTaken();
}

// Converts the current third party after a question: in kind 5 a prospect becomes a client (FRCLT
// 1), elsewhere a client or supplier becomes both (FRCLT 0). Neither path posts, so the change
// stays in the open edit until the record is posted or cancelled.
void TTiersF::eCltClick()
{
    TqoDataSet *T = Data->Tiers;
    if (T->IsEmpty())
        return;
    if (m_kind.Kind == 5) {
        const QString name = T->FieldByName(QStringLiteral("RSOUNOM"))->AsString();
        // Looks for a namesake among clients and client-suppliers, and only while the qoTiers
        // option is ticked. A prospect at FRCLT 5 is outside that filter, so it does not count
        // itself and a single match is enough.
        const bool twin =
            qoTiers->isChecked() &&
            TData_Tiers::CountNames(QStringLiteral("CLIENTS"), QStringLiteral("FRCLT IN (0, 1)"), name) > 0;
        const QString question =
            twin ? QStringLiteral("Un autre tiers portant le même nom figure dans la liste des tiers.\r"
                                  "Désirez vous le transformer quand même ?")
                 : QStringLiteral("Êtes vous sûr de vouloir modifier le présent prospect en client ?");
        if (MsgDlg(question, mtConfirmation, mbYes | mbNo) != 6)
            return;
        T->Edit();
        T->FieldByName(QStringLiteral("FRCLT"))->setAsInteger(1);
        return;
    }
    // Already both client and supplier: nothing to convert and no question to ask.
    if (T->FieldByName(QStringLiteral("FRCLT"))->AsInteger() == 0)
        return;
    if (MsgDlg(QStringLiteral(
                   "Attetion, cette opération est irréversible.\rDésirez-vous quand même convertir le "
                   "présent tiers en client/ fournisseur ?"),
               mtConfirmation, mbYes | mbNo) != 6)
        return;
    T->Edit();
    T->FieldByName(QStringLiteral("FRCLT"))->setAsInteger(0);
}

// Respects the lock applyKind puts on the balance editor, so a call from elsewhere cannot delete a
// line the user may not edit.
void TTiersF::DeleteAncienSolde()
{
    if (AncienSoldeLines && !AncienSoldeLines->ReadOnly())
        DeleteBalanceLine(Data->AncienSolde);
}

void TTiersF::LivrerBonClick()
{
    Data->CopyPrices();
}

void TTiersF::LivrerLigneClick()
{
    // The message follows the paste, so an exception raised by PastePrices leaves without
    // announcing success.
    Data->PastePrices();
    ShowMsg(QStringLiteral("Opération de copie réussie"));
}
