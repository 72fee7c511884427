/*
 * Manages the data entry operators: a list of users on the left, and on the right tabs for their
 * rights, defaults, locks and restrictions. TUsersData holds the data; this window displays the
 * current user and passes each tick back to it. The first showing runs ShowData, which builds the
 * trees once with nothing ticked, and ScrollData then ticks them for the user under the cursor.
 * m_agent remembers the user displayed, so the same one is not loaded twice, and -1 forces a
 * reload. m_charging and signal blockers keep ticks set by code from being saved as the user's
 * changes.
 */
#include "admin/users/TUsersF.h"

#include "admin/ReportFiles.h"
#include "admin/TChangePassWordF.h"
#include "admin/users/UsersData.h"
#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoExDBEdit.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsControls.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/dialogs/qoMessages.h"
#include "documents/lineentry/GridRowEditor.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"

#include <QBrush>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Holds the number of a node: a right in Privileges, a flag number under a report in ReportRights,
// a code in the restriction trees.
constexpr int NumberRole = Qt::UserRole;
constexpr int PathRole = Qt::UserRole + 1; // a report's catalogue path (its rights key)

// Flag nodes of a report: number, caption, flag index (0 export ... 3 view).
struct FlagNode {
    int Number;
    const char *Caption;
    // The index passed to TUsersData::ReportRight and SetReportRight, as opposed to Number, which
    // only identifies the node in the tree.
    int Flag;
};
// The entries appear under each report in this order. flagIndexOf turns the number kept on a node
// back into the flag index: 10100 gives 1, and a number not listed here gives -1.
const FlagNode ReportFlags[] = {
    {10001, "Visualisation", 3}, {10010, "Edition", 2}, {10100, "Impression", 1}, {11000, "Export", 0}};

// Reads code and label pairs from the first two columns. A query that fails gives an empty list,
// so its tree is simply left without rows.
QList<QPair<int, QString>> readItems(const QString &sql)
{
    QList<QPair<int, QString>> out;
    QSqlQuery q(DM->SQLCon());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return out;
    while (q.next())
        out << qMakePair(q.value(0).toInt(), q.value(1).toString());
    return out;
}

// Adds the catalogue by recursion, a null Parent meaning the top level. A folder reads "12-Ventes"
// for code 12 and caption Ventes and then takes its children; a report shows its file name without
// folder or extension and takes the four flags as children.
void addCatalogue(QTreeWidgetItem *Parent, QTreeWidget *Tree, const QList<TCatalogueEntry> &Entries)
{
    for (const TCatalogueEntry &e : Entries) {
        auto *node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
        node->setText(0, e.Type == TCatalogueEntry::Folder ? e.Code + QLatin1Char('-') + e.Caption
                                                           : QFileInfo(e.Path).completeBaseName());
        node->setData(0, NumberRole, e.Code.toInt());
        node->setCheckState(0, Qt::Unchecked);
        if (e.Type == TCatalogueEntry::Folder) {
            addCatalogue(node, Tree, e.Children);
            continue;
        }
        for (const FlagNode &f : ReportFlags) {
            auto *flag = new QTreeWidgetItem(node);
            flag->setText(0, QString::fromUtf8(f.Caption));
            flag->setData(0, NumberRole, f.Number);
            // The rights key goes on the flag nodes and not on the report, because a tick on a
            // flag is what gets stored: treeChanged needs the path and the flag from the same
            // node.
            flag->setData(0, PathRole, e.RightsPath);
            flag->setCheckState(0, Qt::Unchecked);
        }
    }
}

// The source belongs to Owner and is freed with it. List may be null, as when a data module does
// not exist.
TDataSource *sourceOf(QObject *Owner, TDataSet *List)
{
    auto *source = new TDataSource(Owner);
    source->setDataSet(List);
    return source;
}

// Visits the nodes depth first, parents before their children, at every level of the tree.
void forEachItem(QTreeWidget *Tree, const std::function<void(QTreeWidgetItem *)> &F)
{
    QTreeWidgetItemIterator it(Tree);
    while (*it) {
        F(*it);
        ++it;
    }
}

// The -1 tells callers that the node is a folder or a report rather than a flag, so it has no
// right of its own.
int flagIndexOf(int Number)
{
    for (const FlagNode &f : ReportFlags)
        if (f.Number == Number)
            return f.Flag;
    return -1;
}

} // namespace

// Builds the tree from indented lines of the form number-caption. Each leading tab or space counts
// as one level. A deeper line should add a single character to the line above, since the climb
// back up counts one level for each ancestor. A line whose number can't be read raises an
// exception, after the old tree has been cleared.
void LoadCatalogueTree(QTreeWidget *Tree, const QStringList &Lines)
{
    Tree->clear();
    QTreeWidgetItem *previous = nullptr;
    int previousLevel = 0;
    for (const QString &line : Lines) {
        if (line.trimmed().isEmpty())
            continue;
        int level = 0;
        while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' ')))
            ++level;
        const QString rest = line.mid(level);
        const qsizetype dash = rest.indexOf(QLatin1Char('-'));
        bool ok = false;
        // Only the first dash separates: "12-Interdire la vente" gives 12 and "Interdire la
        // vente", and later dashes stay in the caption. Without a dash the whole line must be a
        // number, and the caption is empty.
        const int number = (dash < 0 ? rest : rest.left(dash)).trimmed().toInt(&ok);
        if (!ok)
            throw Exception(
                QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(rest.left(dash).trimmed()));
        QTreeWidgetItem *parent = nullptr;
        if (previous) {
            if (level > previousLevel)
                parent = previous;
            else {
                parent = previous->parent();
                int parentLevel = previousLevel - 1;
                while (parent && parentLevel >= level) {
                    parent = parent->parent();
                    --parentLevel;
                }
            }
        }
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
        node->setText(0, dash < 0 ? QString() : rest.mid(dash + 1, 1000));
        node->setData(0, NumberRole, number);
        node->setCheckState(0, Qt::Unchecked);
        previous = node;
        previousLevel = parent ? level : 0;
        if (!parent)
            previousLevel = level;
    }
    Tree->expandAll();
}

// A right is restrictive when its label starts with one of these verbs, in upper or lower case:
// "Masquer les prix" is, "Ne pas masquer" is not. Rewording a label in the rights file can thus
// change its colour and its tooltip.
bool IsRestrictingRight(const QString &Label)
{
    const QString l = Label.trimmed();
    for (const char *verb : {"Interdire", "Masquer", "Verrouiller"})
        if (l.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

// Explains in the header, by colour and by tooltip what a tick means, as it takes something away
// for some rights. Colours and tooltips emit itemChanged, so the caller has to hold the tree's
// signals, as ShowData does.
void MarkRightsTree(QTreeWidget *Tree)
{
    Tree->setHeaderHidden(false);
    Tree->setHeaderLabel(QStringLiteral("Coché : autorisé — coché en rouge (« Interdire », « Masquer », "
                                        "« Verrouiller ») : retiré à l'utilisateur"));
    forEachItem(Tree, [](QTreeWidgetItem *i) {
        // Numbers from 1000 upwards are not rights of a user; ScrollData never ticks them and
        // treeChanged never stores them.
        if (i->data(0, NumberRole).toInt() >= 1000)
            return;
        if (IsRestrictingRight(i->text(0))) {
            i->setForeground(0, QBrush(QColor(0xB0, 0x00, 0x00)));
            i->setToolTip(0, QStringLiteral("Coché : retiré à cet utilisateur"));
        } else {
            i->setToolTip(0, QStringLiteral("Coché : autorisé pour cet utilisateur"));
        }
    });
}

// The administrator check comes before anything is created. Data must exist before the build
// methods, which bind their controls to its source, and the users are only read when the window is
// first shown.
TUsersF::TUsersF(QWidget *parent) : QWidget(parent)
{
    TUsersData::CheckAdministrator();
    setWindowTitle(QStringLiteral("Utilisateurs (Opérateurs de saisie)"));
    Data = new TUsersData(this);

    buildUserList();
    buildPages();
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(GCommerciaux, 2);
    lay->addWidget(Pages, 3);
    buildNavigator();
}

void TUsersF::buildUserList()
{
    GCommerciaux = new TProGrid(this);
    GCommerciaux->setObjectName(QStringLiteral("GCommerciaux"));
    GCommerciaux->setDataSource(Data->dsUsers);
    for (const auto &[field, title, width] : {std::tuple{"COMMERCIAL", "Utilisateur", 180},
                                              {"TEL", "Tél.", 100},
                                              {"EXERCICE", "Exercice", 60},
                                              {"IP", "Adresse IP", 100}}) {
        TFieldColumn *c = GCommerciaux->AddColumn();
        c->setFieldName(QString::fromLatin1(field));
        c->Title()->setCaption(QString::fromUtf8(title));
        c->setWidth(width);
    }
    // The list is read-only: the name and telephone are typed in editors over the row.
    RowEditor = new TGridRowEditor(GCommerciaux, Data->dsUsers);
    // New users are created through the navigator's insert command, which also clears the pages.
    RowEditor->AppendAtEnd = false;
    // NavigatorExecute looks for the editor by this name to put the cursor in it after an insert.
    RowEditor->AddField(QStringLiteral("COMMERCIAL"))->setObjectName(QStringLiteral("eCOMMERCIAL"));
    RowEditor->AddField(QStringLiteral("TEL"), TLineEntry::Confirming)->setObjectName(QStringLiteral("eTEL"));
    GCommerciaux->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GCommerciaux, &QWidget::customContextMenuRequested, this, GuardSlot([this](const QPoint &p) {
                buildMenu();
                Q_UNUSED(p);
            }));
}

// Other methods count on the order of the tabs: 0 is the password, 3 the prefixes that ShowData
// may hide, and 5 the restrictions that ScrollData disables while a user is being created. A tab
// added or moved here means changing those numbers.
void TUsersF::buildPages()
{
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(new QWidget, QStringLiteral("Mot de passe"));

    Privileges = new QTreeWidget;
    Privileges->setObjectName(QStringLiteral("Privileges"));
    Privileges->setHeaderHidden(true);
    Pages->addTab(Privileges, QStringLiteral("Accès principaux"));

    buildDefaultsPage();
    buildPrefixesPage();
    buildLocksPage();
    buildRestrictionsPage();
    Pages->addTab(new QWidget, QStringLiteral("Alertes"));

    ReportRights = new QTreeWidget;
    ReportRights->setObjectName(QStringLiteral("ReportRights"));
    ReportRights->setHeaderHidden(true);
    Pages->addTab(ReportRights, QStringLiteral("Impressions"));
    Pages->setCurrentIndex(1);

    connect(Privileges, &QTreeWidget::itemChanged, this,
            GuardSlot([this](QTreeWidgetItem *i, int) { treeChanged(Privileges, i); }));
    connect(ReportRights, &QTreeWidget::itemChanged, this,
            GuardSlot([this](QTreeWidgetItem *i, int) { treeChanged(ReportRights, i); }));
    connect(Pages, &QTabWidget::currentChanged, this, GuardSlot([this](int i) {
                if (i != 0) {
                    // Remembers the last real page, so that a click on the password tab can return
                    // to it.
                    m_lastPage = i;
                    return;
                }
                // The password tab never opens: it hands over to the password dialog.
                const QSignalBlocker block(Pages);
                Pages->setCurrentIndex(m_lastPage);
                PrivilegesChanging();
            }));
}

// These controls act on the current user's record. The lookups and check boxes are bound to its
// fields; the invoice type combo is not, so ScrollData sets it by hand.
void TUsersF::buildDefaultsPage()
{
    auto *defaults = new QWidget;
    auto *dl = new QVBoxLayout(defaults);
    auto *tfacture = new QComboBox(defaults);
    tfacture->setObjectName(QStringLiteral("TFACTURE"));
    tfacture->addItems({QStringLiteral("BL-Facture"), QStringLiteral("Facture complémentaire"),
                        QStringLiteral("Facture précédant la livraison"),
                        QStringLiteral("Facture établie à partir de BL")});
    // Where the user's new documents take their cash desk, payment mode and stock from.
    for (const auto &[field, caption, list, display] :
         {std::tuple<const char *, const char *, TDataSet *, const char *>{
              "CAISSE", "Caisse :", DM ? DM->Caisses : nullptr, "LIBELLE"},
          {"MP", "Mode de paiement :", DM ? DM->MP : nullptr, "MPAIEMENT"},
          {"DEPOT", "Lieu de déstockage :", DataG ? DataG->DELEGUES : nullptr, "RSOUNOM"}}) {
        TqoDBLookupEdit *e =
            NewLookupPicker(defaults, Data->dsUsers, QString::fromLatin1(field), QString::fromUtf8(caption),
                            130, sourceOf(this, list), QStringLiteral("CODE"), QString::fromLatin1(display));
        // An empty stock place is displayed as STOCK instead of a blank.
        if (qstrcmp(field, "DEPOT") == 0)
            e->setDisplayEmpty(QStringLiteral("STOCK"));
        dl->addWidget(e);
    }
    dl->addWidget(new QLabel(QStringLiteral("Type de facture :")));
    dl->addWidget(tfacture);
    connect(tfacture, &QComboBox::activated, this, GuardSlot([this](int i) {
                // The index of the row is what gets stored, so the order of the four captions is
                // part of the data and must not change. The record is put in edit mode but not
                // posted here.
                if (m_charging || !Data->Users->Active() || Data->Users->IsEmpty())
                    return;
                if (Data->Users->State() == dsBrowse)
                    Data->Users->Edit();
                Data->Users->FieldByName(QStringLiteral("TFACTURE"))->setAsInteger(i);
            }));
    for (const auto &[field, caption] :
         {std::pair{"TENTREES", "BL - Facture"},
          {"TLIVRAISONS", "Toujours cocher la case Vente en détail sur BL"},
          {"TCOMMANDES", "Considérer toute nouvelle commande comme réservation"}}) {
        // The kind of goods receipt a new one takes: its caption stands over its box.
        if (qstrcmp(field, "TENTREES") == 0)
            dl->addWidget(new QLabel(QStringLiteral("Type d'entrée :")));
        auto *c = new TGMCheckBox(QString::fromUtf8(caption), defaults);
        c->setObjectName(QStringLiteral("c") + QString::fromLatin1(field));
        BindCheckBox(c, Data->dsUsers, QString::fromLatin1(field));
        dl->addWidget(c);
    }
    dl->addStretch();
    Pages->addTab(defaults, QStringLiteral("Valeurs par défaut"));
}

void TUsersF::buildPrefixesPage()
{
    auto *prefixes = new QWidget;
    // Created first so that addRestrictionTree finds a layout on the page and sets the three trees
    // side by side; otherwise it would make a vertical one.
    auto *pl = new QHBoxLayout(prefixes);
    Q_UNUSED(pl);
    addRestrictionTree(prefixes, QStringLiteral("PFX1"), QStringLiteral("Devis"));
    addRestrictionTree(prefixes, QStringLiteral("PFX2"), QStringLiteral("Bon de commande client"));
    addRestrictionTree(prefixes, QStringLiteral("PFX3"), QStringLiteral("Bon de livraison"));
    Pages->addTab(prefixes, QStringLiteral("Préfixes"));
}

// The rows of both combos are in the order of TUsersData::LockChoice, because lockChanged casts
// the row index to it. The BL combo has one choice more than the other.
void TUsersF::buildLocksPage()
{
    auto *locks = new QWidget;
    auto *ll = new QVBoxLayout(locks);
    cbVerrou = new QComboBox(locks);
    cbVerrou->setObjectName(QStringLiteral("cbVerrou"));
    cbVerrou->addItems({QStringLiteral("Pas de verrouillage"), QStringLiteral("Verrouillage immédiat"),
                        QStringLiteral("Verrouillage après")});
    Verrous_BL = new QComboBox(locks);
    Verrous_BL->setObjectName(QStringLiteral("Verrous_BL"));
    Verrous_BL->addItems({QStringLiteral("Pas de verrouillage"), QStringLiteral("Verrouillage immédiat"),
                          QStringLiteral("Verrouillage après"),
                          QStringLiteral("Verrouillage après impression")});
    eJours = new QSpinBox(locks);
    eJours->setObjectName(QStringLiteral("eJours"));
    eJoursBL = new QSpinBox(locks);
    eJoursBL->setObjectName(QStringLiteral("eJoursBL"));
    for (QSpinBox *s : {eJours, eJoursBL}) {
        s->setRange(0, 9999);
        s->setSuffix(QStringLiteral(" jours"));
        // Qt shows this text in place of the minimum, so a delay of 0 days looks blank.
        s->setSpecialValueText(QStringLiteral(" "));
    }
    ll->addWidget(new QLabel(QStringLiteral("Verrouillage des modifications")));
    ll->addWidget(cbVerrou);
    ll->addWidget(eJours);
    ll->addWidget(new QLabel(QStringLiteral("Verrouillage des BL et Factures")));
    ll->addWidget(Verrous_BL);
    ll->addWidget(eJoursBL);
    ll->addStretch();
    Pages->addTab(locks, QStringLiteral("Temporisation"));
    connect(cbVerrou, &QComboBox::activated, this, GuardSlot([this](int) { lockChanged(false); }));
    connect(Verrous_BL, &QComboBox::activated, this, GuardSlot([this](int) { lockChanged(true); }));
    connect(eJours, &QSpinBox::valueChanged, this, GuardSlot([this](int) { lockChanged(false); }));
    connect(eJoursBL, &QSpinBox::valueChanged, this, GuardSlot([this](int) { lockChanged(true); }));
}

// One inner tab for the cash desks, four for third parties and one for the allocations. Every tree
// is registered under a name from which treeChanged works out what to save.
void TUsersF::buildRestrictionsPage()
{
    auto *restrictions = new QTabWidget;
    restrictions->setObjectName(QStringLiteral("RestrictionsPages"));
    auto *caisses = new QWidget;
    auto *cl = new QVBoxLayout(caisses);
    cbCB = new TGMCheckBox(QStringLiteral("Accède à toutes les caisses et banques"), caisses);
    cbCB->setObjectName(QStringLiteral("cCB"));
    BindCheckBox(cbCB, Data->dsUsers, QStringLiteral("CB"));
    cl->addWidget(cbCB);
    // The tree is disabled again by ScrollData from the stored CB value, since the link below only
    // follows changes of the box.
    QTreeWidget *cashDesks = addRestrictionTree(caisses, QStringLiteral("Caisses"), QString());
    // The desks are ticked one by one only once the user no longer reaches them all.
    connect(cbCB, &TGMCheckBox::checkedChanged, this,
            GuardSlot([this, cashDesks] { cashDesks->setEnabled(!cbCB->Checked()); }));
    restrictions->addTab(caisses, QStringLiteral("Caisses"));
    const char *const regionPages[] = {"Clients", "Fournisseurs", "Autres tiers", "Dépôts et délégués"};
    // The regions and natures ticked limit the user only once he no longer reaches them all.
    const char *const allFields[] = {"CX", "FX", "TX", "DX"};
    // n runs from 1 and also numbers the tree: page 2 has the box FX and the tree RX2, and the 2
    // is the number passed to Data for its regions. Arrays start at 0, hence n - 1.
    for (int n = 1; n <= 4; ++n) {
        auto *page = new QWidget;
        auto *pl = new QVBoxLayout(page);
        const QString all = QString::fromLatin1(allFields[n - 1]);
        auto *box = new TGMCheckBox(n == 4 ? QStringLiteral("Toutes") : QStringLiteral("(Tous)"), page);
        box->setObjectName(QStringLiteral("c") + all);
        BindCheckBox(box, Data->dsUsers, all);
        pl->addWidget(box);
        if (n <= 2) {
            // Customers (ACX, FCX, DCX) or suppliers (AFX, FFX, DFX) of one activity, family or
            // division only; empty: any.
            const QString side = n == 1 ? QStringLiteral("C") : QStringLiteral("F");
            for (const auto &[prefix, caption, list, display] :
                 {std::tuple<const char *, const char *, TDataSet *, const char *>{
                      "A", "Activité :", Data->Secteurs, "SECTEUR"},
                  {"F", "Famille :", Data->FamillesTiers, "LIBELLE"},
                  {"D", "Découpage :", Data->Decoupages, "DECOUPAGE"}}) {
                TqoDBLookupEdit *e = NewLookupPicker(page, Data->dsUsers, QLatin1String(prefix) + side + u'X',
                                                     QString::fromUtf8(caption), 110, sourceOf(this, list),
                                                     QStringLiteral("CODE"), QString::fromLatin1(display));
                e->setEscapeClear(true);
                e->setDisplayEmpty(QStringLiteral("(Tous)"));
                pl->addWidget(e);
            }
        }
        addRestrictionTree(page, QStringLiteral("RX%1").arg(n),
                           n == 4 ? QString() : QStringLiteral("Régions accessibles"));
        // Only the page of the other third parties also limits the natures, through the tree CTX.
        if (n == 3)
            addRestrictionTree(page, QStringLiteral("CTX"), QStringLiteral("Natures"));
        restrictions->addTab(page, QString::fromUtf8(regionPages[n - 1]));
    }
    auto *affectations = new QWidget;
    auto *al = new QVBoxLayout(affectations);
    auto *cAff = new TGMCheckBox(QStringLiteral("Accède à toutes les affectations"), affectations);
    cAff->setObjectName(QStringLiteral("cAFFECTATION"));
    BindCheckBox(cAff, Data->dsUsers, QStringLiteral("AFFECTATION"));
    al->addWidget(cAff);
    addRestrictionTree(affectations, QStringLiteral("Affectations"), QString());
    restrictions->addTab(affectations, QStringLiteral("Affectations"));
    Pages->addTab(restrictions, QStringLiteral("Restrictions"));
}

// Insert and delete go through NavigatorExecute, with Continue cleared so the bar doesn't carry
// them out as well. For the other buttons Continue is left as received. Each move in the list
// calls ScrollData, which brings the pages in line with the new user.
void TUsersF::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(windowTitle());
    Navigator->setDataSource(Data->dsUsers);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        if (Index == dxInsert || Index == dxDelete) {
            Continue = false;
            NavigatorExecute(Index);
        }
    };
    Data->Users->AfterScroll = [this](TDataSet *) { ScrollData(); };
}

// Keeps the handlers already installed and runs them first. Each call adds another layer around
// them, so it belongs in the loading of the window and not in code that runs repeatedly.
void TUsersF::followPostAndCancel()
{
    // A user just created gets his restrictions at once, and changes given up show the user
    // as he is stored: neither moves the list, so neither scrolls.
    Data->Users->AfterPost = [this, saved = Data->Users->AfterPost](TDataSet *D) {
        if (saved)
            saved(D);
        ScrollData();
    };
    Data->Users->AfterCancel = [this, saved = Data->Users->AfterCancel](TDataSet *D) {
        if (saved)
            saved(D);
        // After a cancel the cursor may still be on the user displayed, and ScrollData would
        // return early; -1 matches no user, so the stored values are shown again.
        m_agent = -1;
        ScrollData();
    };
}

TUsersF::~TUsersF() = default;

// Name is used three times: as the key in Restrictions, as the object name, and by treeChanged to
// choose the restriction to save. A new name therefore needs a branch there and a tick in
// ScrollData.
QTreeWidget *TUsersF::addRestrictionTree(QWidget *Page, const QString &Name, const QString &Caption)
{
    auto *tree = new QTreeWidget(Page);
    tree->setObjectName(Name);
    tree->setHeaderLabel(Caption);
    tree->setHeaderHidden(Caption.isEmpty());
    tree->setRootIsDecorated(false);
    if (Page->layout())
        Page->layout()->addWidget(tree);
    else
        (new QVBoxLayout(Page))->addWidget(tree);
    Restrictions.insert(Name, tree);
    connect(tree, &QTreeWidget::itemChanged, this,
            GuardSlot([this, tree](QTreeWidgetItem *i, int) { treeChanged(tree, i); }));
    return tree;
}

// Loads the data on the first showing only. The flag is set before loading, so an error in
// ShowData is not repeated each time the window comes back.
void TUsersF::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { ShowData(); });
}

// Finish runs while the users are still open. Both calls are guarded, so the close event goes on
// to the base class afterwards.
void TUsersF::closeEvent(QCloseEvent *e)
{
    Guarded([this] {
        Data->Finish();
        Data->Users->Close();
    });
    QWidget::closeEvent(e);
}

// Replaces the rows of one tree, all unticked; ScrollData ticks them for a user. Signals are
// blocked because setting a check state emits itemChanged. A name without a tree is ignored.
void TUsersF::FillRestriction(const QString &Name, const QList<QPair<int, QString>> &Items)
{
    QTreeWidget *tree = Restrictions.value(Name);
    if (!tree)
        return;
    const QSignalBlocker block(tree);
    tree->clear();
    for (const auto &[code, label] : Items) {
        auto *i = new QTreeWidgetItem(tree);
        // The largest int is the code that stands for no region in the region trees, and it gets a
        // fixed label there. In another tree the same code would keep the label read from the
        // database.
        i->setText(0, code == 2147483647 && Name.startsWith(QLatin1String("RX"))
                          ? QStringLiteral("Aucune région")
                          : label);
        i->setData(0, NumberRole, code);
        i->setCheckState(0, Qt::Unchecked);
    }
}

void TUsersF::fillRestrictions()
{
    FillRestriction(QStringLiteral("Caisses"),
                    readItems(QStringLiteral("SELECT CODE, LIBELLE FROM CAISSES ORDER BY CODE")));
    const auto regions = readItems(QStringLiteral("SELECT CODE, REGION FROM REGIONS ORDER BY REGION"));
    // The four region trees share one list and the three prefix trees another; what differs is the
    // number under which their ticks are stored.
    for (int n = 1; n <= 4; ++n)
        FillRestriction(QStringLiteral("RX%1").arg(n), regions);
    const auto pfx = readItems(QStringLiteral("SELECT CX, LIBELLE FROM PFX ORDER BY CX"));
    for (int n = 1; n <= 3; ++n)
        FillRestriction(QStringLiteral("PFX%1").arg(n), pfx);
    FillRestriction(
        QStringLiteral("Affectations"),
        readItems(QStringLiteral("SELECT CODE, LIBELLE FROM DESTINATION WHERE CODE<>0 ORDER BY CODE")));
    // The natures have no table: their codes 0 to 3 are fixed here and are the values saved, so
    // they must keep their meaning.
    FillRestriction(QStringLiteral("CTX"), {{0, QStringLiteral("Employés")},
                                            {1, QStringLiteral("Associés")},
                                            {2, QStringLiteral("Externes")},
                                            {3, QStringLiteral("Serveurs")}});
}

// Builds the trees, then opens the users and displays the last one. The rows must exist before
// ScrollData can tick them, and m_charging stays raised until the users are open. A copied user is
// forgotten, as AgentProperties goes back to 0.
void TUsersF::ShowData()
{
    AgentProperties = 0;
    m_charging = true;
    Pages->setTabVisible(3, UsesDocumentPrefixes());
    {
        const QSignalBlocker b1(Privileges), b2(ReportRights);
        QFile users(ExeFolder + QStringLiteral("Users.fr"));
        // The rights tree can't be built without this file, so loading stops here, before the
        // users are opened.
        if (!users.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Exception(QStringLiteral("Impossible d'ouvrir le fichier « %1 ».").arg(users.fileName()));
        LoadCatalogueTree(Privileges, QString::fromUtf8(users.readAll()).split(QLatin1Char('\n')));
        MarkRightsTree(Privileges);
        ReportRights->clear();
        addCatalogue(nullptr, ReportRights, ReadCatalogue(ExeFolder + QStringLiteral("Impressions"), false));
        ReportRights->expandAll();
    }
    fillRestrictions();
    for (TDataSet *list : {DM ? static_cast<TDataSet *>(DM->MP) : nullptr,
                           DataG ? static_cast<TDataSet *>(DataG->DELEGUES) : nullptr})
        if (list && !list->Active())
            list->Open();
    Data->Open();
    // Comes after Open, so it wraps the handlers in place at that point.
    followPostAndCancel();
    m_agent = 0;
    m_charging = false;
    Data->Users->Last();
    // Last may already have displayed the user through AfterScroll, in which case this call
    // returns early. It is needed when the cursor did not move, for example with an empty list.
    ScrollData();
    Navigator->Loaded();
}

// Brings every page in line with the current user. It returns at once if that user is already
// displayed; a code of 0 or a user being created is always loaded again. Signals are blocked and
// m_charging is raised, since hundreds of ticks may be set here and none of them is a change to
// save.
void TUsersF::ScrollData()
{
    Pages->widget(5)->setEnabled(!Data->Inserting());
    const int code = Data->CurrentCode();
    if (code == m_agent && code != 0 && !Data->Inserting())
        return;
    m_charging = true;
    const QSignalBlocker b1(Privileges), b2(ReportRights);
    TDataSet *u = Data->Users;
    const bool has = u->Active() && !u->IsEmpty();
    const QVariant blocage = has ? u->FieldByName(QStringLiteral("BLOCAGE"))->Value() : QVariant();
    const QVariant blocageBL = has ? u->FieldByName(QStringLiteral("BLOCAGE_BL"))->Value() : QVariant();
    {
        const QSignalBlocker b3(cbVerrou), b4(Verrous_BL), b5(eJours), b6(eJoursBL);
        cbVerrou->setCurrentIndex(TUsersData::LockChoiceOf(blocage));
        Verrous_BL->setCurrentIndex(TUsersData::LockChoiceOf(blocageBL));
        // The number of days only makes sense with the choice After, so the field is hidden
        // otherwise.
        eJours->setVisible(cbVerrou->currentIndex() == TUsersData::After);
        eJoursBL->setVisible(Verrous_BL->currentIndex() == TUsersData::After);
        // A null or negative value shows as 0, which the field displays as blank; a BLOCAGE of 15
        // shows "15 jours".
        eJours->setValue(qMax(0, blocage.toInt()));
        eJoursBL->setValue(qMax(0, blocageBL.toInt()));
        if (auto *tf = findChild<QComboBox *>(QStringLiteral("TFACTURE")))
            tf->setCurrentIndex(has ? u->FieldByName(QStringLiteral("TFACTURE"))->AsInteger() : 0);
    }
    // A user being created is remembered as 0, so the call that follows his posting sees a
    // different code and loads him.
    m_agent = Data->Inserting() ? 0 : code;
    forEachItem(Privileges, [this](QTreeWidgetItem *i) {
        const int n = i->data(0, NumberRole).toInt();
        i->setCheckState(0, n < 1000 && Data->Right(n) ? Qt::Checked : Qt::Unchecked);
    });
    forEachItem(ReportRights, [this](QTreeWidgetItem *i) {
        const int flag = flagIndexOf(i->data(0, NumberRole).toInt());
        // Folders and reports have no flag and stay unticked even when some of their flags are
        // ticked.
        i->setCheckState(0, flag >= 0 && Data->ReportRight(i->data(0, PathRole).toString(), flag)
                                ? Qt::Checked
                                : Qt::Unchecked);
    });
    // Ticks one tree from the set of allowed codes. The name must belong to a tree made by
    // addRestrictionTree, as the result of the lookup is not tested.
    auto tick = [this](const QString &name, TUsersData::Restriction kind, int tag) {
        QTreeWidget *tree = Restrictions.value(name);
        const QSignalBlocker b(tree);
        const QSet<int> allowed = Data->Allowed(kind, tag);
        forEachItem(tree, [&](QTreeWidgetItem *i) {
            i->setCheckState(0,
                             allowed.contains(i->data(0, NumberRole).toInt()) ? Qt::Checked : Qt::Unchecked);
        });
    };
    tick(QStringLiteral("Caisses"), TUsersData::rCaisses, 0);
    tick(QStringLiteral("Affectations"), TUsersData::rAffectations, 0);
    tick(QStringLiteral("CTX"), TUsersData::rNatures, 0);
    for (int n = 1; n <= 4; ++n)
        tick(QStringLiteral("RX%1").arg(n), TUsersData::rRegions, n);
    for (int n = 1; n <= 3; ++n)
        tick(QStringLiteral("PFX%1").arg(n), TUsersData::rPrefixes, n);
    Restrictions.value(QStringLiteral("Caisses"))
        ->setEnabled(!has || u->FieldByName(QStringLiteral("CB"))->AsInteger() != 1);
    m_charging = false;
}

// Saves a tick made by the user, one node at a time. Nodes that carry no right, such as headings
// numbered from 1000 or report folders, are passed over. Ticking a parent does not tick its
// children.
void TUsersF::treeChanged(QTreeWidget *Tree, QTreeWidgetItem *Item)
{
    if (m_charging || !Data->Users->Active())
        return;
    const int n = Item->data(0, NumberRole).toInt();
    const bool on = Item->checkState(0) == Qt::Checked;
    if (Tree == Privileges) {
        if (n < 1000)
            Data->SetRight(n, on);
        return;
    }
    if (Tree == ReportRights) {
        const int flag = flagIndexOf(n);
        if (flag >= 0)
            Data->SetReportRight(Item->data(0, PathRole).toString(), flag, on);
        return;
    }
    const QString name = Tree->objectName();
    if (name == QLatin1String("Caisses"))
        Data->SetAllowed(TUsersData::rCaisses, 0, n, on);
    else if (name == QLatin1String("Affectations"))
        Data->SetAllowed(TUsersData::rAffectations, 0, n, on);
    else if (name == QLatin1String("CTX"))
        Data->SetAllowed(TUsersData::rNatures, 0, n, on);
    else if (name.startsWith(QLatin1String("RX")))
        Data->SetAllowed(TUsersData::rRegions, name.mid(2).toInt(), n, on);
    else if (name.startsWith(QLatin1String("PFX")))
        Data->SetAllowed(TUsersData::rPrefixes, name.mid(3).toInt(), n, on);
}

// Serves both locks, ForBL choosing the pair of controls. It is called by the combo as well as by
// the days field, so either change stores the choice and the delay together.
void TUsersF::lockChanged(bool ForBL)
{
    if (m_charging)
        return;
    QComboBox *combo = ForBL ? Verrous_BL : cbVerrou;
    QSpinBox *days = ForBL ? eJoursBL : eJours;
    const auto choice = TUsersData::LockChoice(combo->currentIndex());
    days->setVisible(choice == TUsersData::After);
    Data->SetLock(ForBL, choice, days->value());
}

// Handles the two commands buildNavigator diverts here; other indexes do nothing.
void TUsersF::NavigatorExecute(int Index)
{
    if (Index == dxInsert) {
        // 0 marks that no stored user is displayed, and the ScrollData below then clears the pages
        // for the new one.
        m_agent = 0;
        GCommerciaux->setFocus();
        Data->Users->Append();
        ScrollData();
        // The new user's name is typed first.
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("eCOMMERCIAL")); name && name->isVisible())
            name->setFocus();
        return;
    }
    if (Index == dxDelete) {
        // The user with code 1 can't be deleted. A user still being created has no such
        // protection, since he isn't that one yet.
        if (Data->CurrentCode() == 1 && !Data->Inserting())
            return;
        if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce commercial ?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
            return;
        Data->SoftDelete();
        // Forces the pages to be loaded again, whichever user the cursor is on after the deletion.
        m_agent = -1;
        ScrollData();
    }
}

// Opens the password dialog for the current user. One who is still being created must be confirmed
// first, as the dialog needs a stored code; a code of 0 means there is nobody to change.
void TUsersF::PrivilegesChanging()
{
    if (Data->Inserting()) {
        ShowMsg(QStringLiteral("Confirmer la création de l'opérateur avant de poursuivre."));
        return;
    }
    const int user = Data->CurrentCode();
    if (user != 0)
        ChangeUserPassword(1, user);
}

// Only the code is kept, not the properties, so a later paste works from what that user has at
// that moment.
void TUsersF::CopyProperties()
{
    AgentProperties = Data->CurrentCode();
}

// An error is shown to the user instead of being passed on, and the pages are reloaded either way
// so that they display what Data holds.
void TUsersF::PasteProperties()
{
    try {
        Data->PasteProperties(AgentProperties);
    } catch (const Exception &e) {
        ShowMsg(e.Message);
    }
    m_agent = -1;
    ScrollData();
}

// Cancelling or giving a blank name leaves everything as it was, including the user copied
// earlier.
void TUsersF::DuplicateUser()
{
    QString name;
    if (!AskNote(QStringLiteral("Nommez le nouvel utilisateur"), name, false) || name.trimmed().isEmpty())
        return;
    // What "Coller" would paste next is the duplicated user's, as it was copied from him.
    CopyProperties();
    try {
        Data->Duplicate(name);
    } catch (const Exception &e) {
        ShowMsg(e.Message);
    }
    m_agent = -1;
    ScrollData();
}

// Builds the menu anew at each click, so its entries match the state of that moment. Pasting needs
// a copied user other than the current one, and nothing is offered while a user is being created.
// Closing the menu without a choice returns null, which matches none of the three actions.
void TUsersF::buildMenu()
{
    QMenu menu(this);
    const bool entering = Data->Inserting();
    const int current = Data->CurrentCode();
    QAction *copy = menu.addAction(QStringLiteral("Copier les propriétés de cet utilisateur"));
    copy->setEnabled(!entering);
    QAction *paste = menu.addAction(QStringLiteral("Coller"));
    paste->setEnabled(!entering && AgentProperties != 0 && AgentProperties != current);
    QAction *dup = menu.addAction(QStringLiteral("Dupliquer"));
    dup->setEnabled(!entering && AgentProperties != 1);
    QAction *chosen = menu.exec(QCursor::pos());
    if (chosen == copy)
        CopyProperties();
    else if (chosen == paste)
        PasteProperties();
    else if (chosen == dup)
        DuplicateUser();
}
