/*
 * Builds and runs the product card: a tabbed card above a searchable product list, both bound to
 * datasets held by Data. FormShow runs once, on the first show, to prepare the small in-memory
 * lists, apply the rights and open the products. From then on a move of the product cursor ends in
 * ScrollProducts, which adjusts the header and tabs and has openActivePage read the rows of the
 * page in front. Pages are built when first needed, so their widget pointers stay null until then
 * and double as "is it built" tests. Keys typed in the edits are routed by eventFilter to the
 * methods that store rows. Opening stock being typed is stored by keepOpeningStock before the
 * cursor leaves its product.
 */
#include "stock/products/Products.h"
#include "core/session/OptionNames.h"

#include "components/EDBImage.h"
#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "documents/lineentry/EntryEdits.h"
#include "components/Recherche.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "components/qoRich.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsControls.h"
#include "core/session/Rights.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/WindowInput.h"
#include "core/services/LotChoice.h"
#include "core/services/ProductPanels.h"
#include "core/services/Service.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Registry.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "stock/products/DataProduits.h"
#include "stock/products/Filtres.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Registry key shared by savePlacement and restorePlacement. The two must agree, or the saved
// splitter position is no longer found and the window opens with its default proportions.
const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/QVK/CONFIG/PX");

// Wraps a dataset in a named source owned by the given object. D may be null: createListSources
// passes null when there is no shared data module, and the controls still get a source to bind to.
TDataSource *sourceOf(QObject *owner, TDataSet *D, const QString &name)
{
    auto *s = new TDataSource(owner);
    s->setObjectName(name);
    s->setDataSet(D);
    return s;
}

// Makes a bound edit named "e" plus the field, so field QX gives "eQX". eventFilter relies on that
// name to find the quantity edit in PriceEntry. Names repeat across pages (QX, REMISE and POINTS
// are each used twice), so search by name only under a narrow parent, or rename the edit after the
// call as the opening-stock edits do.
TqoDBEdit *dbEdit(QWidget *parent, TDataSource *ds, const QString &field, const QString &caption,
                  int titleWidth = 150)
{
    auto *e = new TqoDBEdit(parent);
    e->setObjectName(QStringLiteral("e") + field);
    e->setTitleCaption(caption);
    e->setTitleWidth(titleWidth);
    e->setDataSource(ds);
    e->setDataField(field);
    return e;
}

// Makes a picker that stores the list's key column in the field and shows its display column. For
// the brand, CODE goes to the product while MARQUE is what the operator reads.
TqoDBLookupEdit *lookup(QWidget *parent, const QString &name, TDataSource *ds, const QString &field,
                        TDataSource *list, const QString &key, const QString &display, const QString &caption)
{
    auto *e = new TqoDBLookupEdit(parent);
    e->setObjectName(name);
    e->setTitleCaption(caption);
    // An empty caption removes the title and its width, so a picker can follow another one
    // closely, as the supplier's name follows the supplier's number.
    e->setShowTitle(!caption.isEmpty());
    e->setTitleWidth(caption.isEmpty() ? 0 : 130);
    e->setDataSource(ds);
    e->setLookupSource(list);
    e->setLookupField(key);
    e->setLookupDisplay(display);
    // bound last: a page built over an open product shows its value at once
    e->setDataField(field);
    return e;
}

// Check box counterpart of dbEdit, named "cb" plus the field, so LOT gives "cbLOT". BindCheckBox
// ties it to the column, so callers set no state themselves.
TGMCheckBox *dbCheck(QWidget *parent, TDataSource *ds, const QString &field, const QString &caption)
{
    auto *c = new TGMCheckBox(caption, parent);
    c->setObjectName(QStringLiteral("cb") + field);
    BindCheckBox(c, ds, field);
    return c;
}

// Each column pair is the field name first, then the heading shown. ApplyRights and
// applyPriceRights later remove columns by that field name, so renaming one here means renaming it
// there too.
TProGrid *grid(QWidget *parent, const QString &name, TDataSource *ds,
               const QList<QPair<QString, QString>> &columns, int width = 110)
{
    return BoundGrid(parent, name, ds, columns, width);
}

QToolButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// True for a changed row and for a new one alike: both hold typed values that must be posted
// before the cursor moves. Code that must tell a new product from a changed one tests State
// itself.
bool editing(TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}
} // namespace

// The order matters: Data comes first because the list sources, the card and the list all bind to
// its datasets. Nothing is read for the list here; FormShow opens the products once the window is
// shown.
TProductsF::TProductsF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductsF"));
    setWindowTitle(QStringLiteral("Produits"));
    Data = new TDataProduitsF(this);
    connect(Data, &TDataProduitsF::CopyIncomplete, this,
            [] { ShowMsg(TDataProduitsF::CopyIncompleteText()); });
    createListSources();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    lay->addWidget(Splitter);
    buildCard(Splitter);
    buildList(Splitter);
    // The splitter numbers its children in the order they were added, card 0 and list 1. Swapping
    // buildCard and buildList would swap the proportions and make a saved splitter state apply to
    // the wrong halves.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    buildNavigator();
    buildMarkingMenu();
}

// Families and kitchens come from this window's own Data, the other lists from the shared data
// module. Without that module their sources are created with no dataset, so the pages can still be
// built, with empty pickers.
void TProductsF::createListSources()
{
    dsFM = sourceOf(this, DM ? DM->FM : nullptr, QStringLiteral("dsFM"));
    dsEmballages = sourceOf(this, DM ? DM->Emballages : nullptr, QStringLiteral("dsEmballages"));
    dsDepots = sourceOf(this, DM ? DM->Depots : nullptr, QStringLiteral("dsDepots"));
    dsFamilles = sourceOf(this, Data->Familles, QStringLiteral("dsFamilles"));
    dsMarques = sourceOf(this, DM ? DM->Marques : nullptr, QStringLiteral("dsMarques"));
    dsNaturesP = sourceOf(this, DM ? DM->NaturesP : nullptr, QStringLiteral("dsNaturesP"));
    dsCuisine = sourceOf(this, Data->Cuisine, QStringLiteral("dsCuisine"));
    dsTIC = sourceOf(this, DM ? DM->TIC : nullptr, QStringLiteral("dsTIC"));
    dsTMarge = sourceOf(this, DM ? DM->TMarge : nullptr, QStringLiteral("dsTMarge"));
}

void TProductsF::buildCard(QWidget *host)
{
    auto *card = new QWidget(host);
    // The layout must exist before buildHead is called, because buildHead adds its row through
    // host->layout(). The pages then take the stretch, so extra height goes to them and not to the
    // header.
    auto *cardLay = new QVBoxLayout(card);
    cardLay->setContentsMargins(0, 0, 0, 0);
    buildHead(card);
    cardLay->addWidget(buildPages(card), 1);
}

QTabWidget *TProductsF::buildPages(QWidget *card)
{
    // Tabs are addressed everywhere by position through the pg constants, and PageProduitChanging
    // treats positions 0 and 1 specially. The order of the list below must therefore stay in step
    // with those constants when a page is added or moved.
    PageProduit = new QTabWidget(card);
    PageProduit->setObjectName(QStringLiteral("PageProduit"));
    PageProduit->addTab(buildGeneral(), QStringLiteral("Informations générales"));
    // The other pages are built the first time they are shown (the recipe editor's and the
    // lots' with the window they embed).
    const QList<QPair<const char *, QString>> pages = {{"tsOptions", QStringLiteral("Options")},
                                                       {"tsCB", QStringLiteral("Codes à barres")},
                                                       {"tsPrix", QStringLiteral("Prix de vente")},
                                                       {"tsCommissions", QStringLiteral("Commissions")},
                                                       {"tsFournisseurs", QStringLiteral("Fournisseurs")},
                                                       {"tsNomenclatures", QStringLiteral("Nomenclatures")},
                                                       {"tsEmballages", QStringLiteral("Emballages")},
                                                       {"tsDepots", QStringLiteral("Emplacements/Rayons")},
                                                       {"tsLots", QStringLiteral("Lots")},
                                                       {"tsPhoto", QStringLiteral("Photo")}};
    for (const auto &page : pages) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(page.first));
        PageProduit->addTab(w, page.second);
    }
    // These two pages hold a whole window made by embedPage, which adds it through the page's
    // layout, so the layout is created now. Marking them built keeps ensurePage away from them.
    for (int page : {pgNomenclatures, pgLots}) {
        auto *l = new QVBoxLayout(PageProduit->widget(page));
        l->setContentsMargins(0, 0, 0, 0);
        m_pageBuilt[page] = true;
    }
    // Qt sends this signal after the tab has changed, so a refusal means going back to m_lastPage,
    // with signals blocked to keep the return from running this handler again. With no product on
    // screen, going from tab 0 to tab 3 ends on tab 0.
    connect(PageProduit, &QTabWidget::currentChanged, this, [this](int index) {
        Guarded([this, index] {
            if (index == m_lastPage)
                return;
            if (!PageProduitChanging(index)) {
                const QSignalBlocker block(PageProduit);
                PageProduit->setCurrentIndex(m_lastPage);
                return;
            }
            // Recorded before the page is built and opened, because PageProduitChange may itself
            // send the card back to the general page. That nested change must compare with the
            // page really in front. The page is built before PageProduitChange, which uses its
            // controls.
            m_lastPage = index;
            ensurePage(index);
            PageProduitChange();
        });
    });
    return PageProduit;
}

void TProductsF::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Produits ..."));
    Navigator->setDataSource(Data->dsProduits);
    Navigator->setVisibleBtns(
        {dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel, dxRefresh, dxFilter});
    // MvtProducts clears Continue for the buttons it carries out entirely by itself; for the
    // others it leaves Continue alone and the navigator goes on with its own action.
    Navigator->OnExecute = [this](QObject *Sender, int Index, bool &Continue) {
        MvtProducts(Sender, Index, Continue);
    };
    Navigator->OnScroll = [this](QObject *) { ScrollProducts(); };
    // Runs while the old product is still current, the last moment at which its typed opening
    // stock can be stored with the right product. An exception raised there, such as the abort
    // after a cancelled lot choice, keeps the cursor where it is.
    Data->Produits->BeforeScroll = [this](TDataSet *) { keepOpeningStock(); };
}

void TProductsF::buildMarkingMenu()
{
    // One menu serves both the right click on the window and the header's "Marquage ..." button.
    // The button only reads MarqueeMenu when clicked, so it may be created before the menu.
    MarqueeMenu = new QMenu(this);
    MarqueeMenu->setObjectName(QStringLiteral("MarqueeMenu"));
    actMarquer = MarqueeMenu->addAction(QStringLiteral("Marquer"));
    actMarquer->setObjectName(QStringLiteral("Marquer"));
    actAnnuler = MarqueeMenu->addAction(QStringLiteral("Annuler le marquage"));
    actAnnuler->setObjectName(QStringLiteral("AnnulerMarquage"));
    MarqueeMenu->addSeparator();
    actDupliquer = MarqueeMenu->addAction(QStringLiteral("Dupliquer ce produit"));
    actDupliquer->setObjectName(QStringLiteral("Dupliquer"));
    actRemplacer = MarqueeMenu->addAction(QStringLiteral("Remplacer par ce produit"));
    actRemplacer->setObjectName(QStringLiteral("Remplacer"));
    connect(actMarquer, &QAction::triggered, this, [this] { Guarded([this] { MarquerClick(); }); });
    connect(actAnnuler, &QAction::triggered, this, [this] { Guarded([this] { AnnulerMarquageClick(); }); });
    connect(actDupliquer, &QAction::triggered, this, [this] { Guarded([this] { DupliquerClick(); }); });
    connect(actRemplacer, &QAction::triggered, this, [this] { Guarded([this] { ReplaceProductClick(); }); });
    // Needs the actions above to exist. It sets the starting state: nothing marked, so replacing
    // and cancelling are disabled.
    updateMarkingMenu();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { MarqueeMenu->popup(mapToGlobal(p)); });
}

TProductsF::~TProductsF() = default;

QString TProductsF::ProductListSql() const
{
    // FormShow hands this query to Data as the text the product list is opened with. A product
    // whose NATURE is outside these six values is not listed.
    return QStringLiteral("SELECT * FROM PRODUITS\nWHERE NATURE IN (0, 1, 2, 3, 4, 5)");
}

// ---- Layout ----------------------------------------------------------------------------------

void TProductsF::buildHead(QWidget *host)
{
    auto *head = new QWidget(host);
    head->setObjectName(QStringLiteral("Head"));
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(2, 2, 2, 2);
    eCodeArt = dbEdit(head, Data->dsProduits, QStringLiteral("REF"), QStringLiteral("Code Article :"), 95);
    eCodeArt->setObjectName(QStringLiteral("CodeArt"));
    // Captioned once, by the label beside it, for the search and the edit that take turns.
    eCodeArt->setShowTitle(false);
    // RechRef and eCodeArt occupy the same place in the row, and ScrollProducts shows exactly one
    // of them: the search edit on a stored product, the bound edit while a reference may be typed.
    RechRef = new TRecherche(head);
    RechRef->setObjectName(QStringLiteral("RechRef"));
    RechRef->setDataSet(Data->Produits);
    h->addWidget(new QLabel(QStringLiteral("Code Article :"), head));
    h->addWidget(eCodeArt, 2);
    h->addWidget(RechRef, 2);
    eRefO = dbEdit(head, Data->dsProduits, QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine :"), 95);
    h->addWidget(eRefO, 2);
    btnEdit = button(head, QStringLiteral("btnEdit"), QStringLiteral("Renommer"));
    btnEdit->setToolTip(QStringLiteral("Changer la référence de cet article"));
    connect(btnEdit, &QToolButton::clicked, this, [this] { Guarded([this] { btnEditClick(); }); });
    h->addWidget(btnEdit);
    NaturePanel = new QWidget(head);
    NaturePanel->setObjectName(QStringLiteral("NaturePanel"));
    auto *np = new QHBoxLayout(NaturePanel);
    np->setContentsMargins(0, 0, 0, 0);
    eNature = lookup(NaturePanel, QStringLiteral("eNature"), Data->dsProduits, QStringLiteral("NATURE"),
                     Data->dsNatures, QStringLiteral("CODE"), QStringLiteral("LIBELLE"),
                     QStringLiteral("Nature du produit :"));
    np->addWidget(eNature);
    cbLot = dbCheck(NaturePanel, Data->dsProduits, QStringLiteral("LOT"), QStringLiteral("Gérable par lot"));
    np->addWidget(cbLot);
    h->addWidget(NaturePanel, 3);
    auto *menuBtn = button(head, QStringLiteral("btnMarquage"), QStringLiteral("Marquage ..."));
    connect(menuBtn, &QToolButton::clicked, this,
            [this, menuBtn] { MarqueeMenu->popup(menuBtn->mapToGlobal(QPoint(0, menuBtn->height()))); });
    h->addWidget(menuBtn);
    host->layout()->addWidget(head);
    // textEdited reports typing only, not setText, so ScrollProducts can write the current
    // reference into this edit without starting a search. An emptied edit searches nothing and
    // leaves the cursor where it is.
    connect(RechRef, &QLineEdit::textEdited, this, [this](const QString &t) {
        Guarded([this, t] {
            if (!t.isEmpty())
                Data->Seek(QStringLiteral("REF"), t);
        });
    });
    // Lets F2 and Insert start a new product from this edit, as they do from the list and its
    // search boxes.
    RechRef->installEventFilter(this);
}

QWidget *TProductsF::buildGeneral()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto *v = new QVBoxLayout(page);
    // The positions of these tabs are used as numbers elsewhere: 0 designation, 1 definitions, 2
    // other information. ensureInfoPage builds 1 and 2 on demand, and ScrollProducts hides 0 and 2
    // while there is no stored product.
    PageInfos = new QTabWidget(page);
    PageInfos->setObjectName(QStringLiteral("PageInfos"));
    v->addWidget(PageInfos);

    eRich = new TqoRich(PageInfos);
    eRich->setObjectName(QStringLiteral("eRich"));
    // The long texts come from their own dataset, not from the list's row. ScrollProducts opens it
    // for the product on screen, so moving through the list does not depend on these columns being
    // in the list.
    eRich->setDataSource(Data->dsiProduits);
    eRich->setDataField(QStringLiteral("DESIGNATION"));
    // The toolbar finishes the card's editing itself: Save posts it, Cancel gives it back.
    eRich->setShowSave(true);
    eRich->setShowCancel(true);
    PageInfos->addTab(eRich, QStringLiteral("Désignation"));
    // "Définitions" and "Autres informations", built when first shown
    auto *defs = new QWidget;
    defs->setObjectName(QStringLiteral("tsDefinitions"));
    PageInfos->addTab(defs, QStringLiteral("Définitions"));
    auto *infos = new QWidget;
    infos->setObjectName(QStringLiteral("tsInfos"));
    PageInfos->addTab(infos, QStringLiteral("Autres informations"));
    connect(PageInfos, &QTabWidget::currentChanged, this,
            [this](int index) { Guarded([this, index] { ensureInfoPage(index); }); });
    return page;
}

void TProductsF::buildDefinitions(QWidget *defs)
{
    // the families and kitchens offered, read with the page that offers them
    for (TDataSet *d : {static_cast<TDataSet *>(Data->Familles), static_cast<TDataSet *>(Data->Cuisine)})
        if (!d->Active())
            try {
                // A list that fails to open with a standard exception is passed over: the page is
                // still built, and only the picker of that list has nothing to offer.
                d->Open();
            } catch (const std::exception &) {
            }
    auto *g = new QGridLayout(defs);
    g->setSpacing(4);
    TDataSource *P = Data->dsProduits;
    eFamille = lookup(defs, QStringLiteral("eFamille"), P, QStringLiteral("FAMILLE"), dsFamilles,
                      QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("Famille :"));
    eMarque = lookup(defs, QStringLiteral("eMarque"), P, QStringLiteral("MARQUE"), dsMarques,
                     QStringLiteral("CODE"), QStringLiteral("MARQUE"), QStringLiteral("Marque :"));
    // eD doubles as the sign that this page is built: ensureInfoPage, ShowsSharedList and
    // WindowDataSet all test it. It must be created here and nowhere else.
    eD = dbEdit(defs, P, QStringLiteral("D"), QStringLiteral("Désignation :"));
    eD->setObjectName(QStringLiteral("eDesignation"));
    // This edit and the price below it belong to the opening-stock dataset, not to the product
    // row, so posting the product does not store them. keepOpeningStock and ModifPMP take care of
    // that, and eventFilter handles a key typed here before the product exists.
    eQteInit = dbEdit(defs, Data->dsStockInitial, QStringLiteral("QTE"), QStringLiteral("Stock initial :"));
    eQteInit->setObjectName(QStringLiteral("eQteInit"));
    ePrixInit =
        dbEdit(defs, Data->dsStockInitial, QStringLiteral("PRIX"), QStringLiteral("Prix de réouverture :"));
    ePrixInit->setObjectName(QStringLiteral("ePrixInit"));
    auto *kitchen = lookup(defs, QStringLiteral("ePrintOn"), P, QStringLiteral("PRINTON"), dsCuisine,
                           QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("Imprimer :"));
    auto *depot =
        lookup(defs, QStringLiteral("eDepotDefaut"), P, QStringLiteral("DEPOT"), dsDepots,
               QStringLiteral("CODE"), QStringLiteral("DEPOT"), QStringLiteral("Dépôt par défaut :"));
    QList<QWidget *> left = {eFamille,
                             eMarque,
                             eD,
                             dbEdit(defs, P, QStringLiteral("TVA"), QStringLiteral("TVA (%) :")),
                             dbEdit(defs, P, QStringLiteral("RAYON"), QStringLiteral("Rayon :")),
                             dbEdit(defs, P, QStringLiteral("UC"), QStringLiteral("Multiple de commande :")),
                             dbEdit(defs, P, QStringLiteral("ABREVUM"), QStringLiteral("Unité :")),
                             dbEdit(defs, P, QStringLiteral("STOCKMAX"), QStringLiteral("Stock maximum :")),
                             dbEdit(defs, P, QStringLiteral("STOCKMIN"), QStringLiteral("Stock minimum :")),
                             dbEdit(defs, P, QStringLiteral("AD"), QStringLiteral("Texte additionnel :"))};
    QList<QWidget *> right = {depot,
                              eQteInit,
                              ePrixInit,
                              kitchen,
                              dbEdit(defs, P, QStringLiteral("LONGUEUR"), QStringLiteral("Longueur :")),
                              dbEdit(defs, P, QStringLiteral("LARGEUR"), QStringLiteral("Largeur :")),
                              dbEdit(defs, P, QStringLiteral("EPAISSEUR"), QStringLiteral("Epaisseur :")),
                              dbEdit(defs, P, QStringLiteral("POIDS"), QStringLiteral("Poids :")),
                              dbEdit(defs, P, QStringLiteral("PCN"), QStringLiteral("Code (gros) :")),
                              dbEdit(defs, P, QStringLiteral("PCND"), QStringLiteral("Code (détail) :"))};
    for (int i = 0; i < left.size(); ++i)
        g->addWidget(left[i], i, 0);
    for (int i = 0; i < right.size(); ++i)
        g->addWidget(right[i], i, 1);
    // Counts the rows used so far. Both columns hold ten edits, so the checks land on row 10, the
    // accounts on row 11, and row 12 takes the spare height. Adding an edit to either column
    // shifts these by itself.
    int row = int(std::max(left.size(), right.size()));
    // Kept in a member because applyDefinitionRights shows it to administrators only. The value it
    // sets is the one MvtProducts checks before letting anyone else delete the product.
    cbDeletion = dbCheck(defs, P, QStringLiteral("DELETION"), QStringLiteral("Suprression impossible"));
    const QList<QWidget *> checks = {
        dbCheck(defs, P, QStringLiteral("ETAT"), QStringLiteral("Produit bloqué")), cbDeletion,
        dbCheck(defs, P, QStringLiteral("JUMELABLE"), QStringLiteral("Jumeler")),
        dbCheck(defs, P, QStringLiteral("TREMISE"),
                QStringLiteral("La remise accordée à cet article est un montant")),
        dbCheck(defs, P, QStringLiteral("TAP"), QStringLiteral("Assujeti à la TAP"))};
    auto *checkRow = new QHBoxLayout;
    for (QWidget *c : checks)
        checkRow->addWidget(c);
    g->addLayout(checkRow, row++, 0, 1, 2);
    auto *accounts = new QHBoxLayout;
    accounts->addWidget(dbEdit(defs, P, QStringLiteral("CCACHAT"), QStringLiteral("Compte achat :"), 95));
    accounts->addWidget(
        dbEdit(defs, P, QStringLiteral("CCCONS"), QStringLiteral("Compte consommation :"), 130));
    accounts->addWidget(dbEdit(defs, P, QStringLiteral("CCSTOCK"), QStringLiteral("Compte stock :"), 95));
    g->addLayout(accounts, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
    // Enter in the quantity opens the opening-stock dialog through ModifPMP. In both edits, the
    // first printable key typed on a product not yet stored has the product stored first.
    eQteInit->installEventFilter(this);
    ePrixInit->installEventFilter(this);
}

void TProductsF::buildInfos(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    // A non-null eInfos tells ensureInfoPage that this page is already built. Like the
    // designation, it is bound to the long-text dataset that ScrollProducts opens.
    eInfos = new TqoRich(page);
    eInfos->setObjectName(QStringLiteral("eInfos"));
    eInfos->setDataSource(Data->dsiProduits);
    eInfos->setDataField(QStringLiteral("INFOS"));
    eInfos->setShowSave(true);
    eInfos->setShowCancel(true);
    v->addWidget(eInfos);
}

void TProductsF::buildOptions(QWidget *page)
{
    auto *g = new QGridLayout(page);
    TDataSource *P = Data->dsProduits;
    // One menu serves the four "..." buttons. MultiplierClick notes in FieldName which column the
    // button stands for, then the chosen item's tag tells MultiplierItemClick which formula to
    // compute for that column.
    MMult = new QMenu(this);
    MMult->setObjectName(QStringLiteral("MMult"));
    // The number is the code given to ProductRules::MultiplierValue, not the position in the menu:
    // the thickness items are 10 and 11 although they stand fifth and tenth. Items can be
    // reordered freely, but their numbers must stay.
    const QList<QPair<int, QString>> items = {
        {0, QStringLiteral("Volume")},          {1, QStringLiteral("Surface")},
        {2, QStringLiteral("Longueur")},        {3, QStringLiteral("Poids")},
        {10, QStringLiteral("Epaisseur")},      {4, QStringLiteral("1/Volume")},
        {5, QStringLiteral("1/Surface")},       {6, QStringLiteral("1/Longueur")},
        {7, QStringLiteral("1/Poids")},         {11, QStringLiteral("1/Epaisseur")},
        {8, QStringLiteral("Longueur/Volume")}, {9, QStringLiteral("Largeur/Volume")}};
    for (const auto &it : items) {
        QAction *a = MMult->addAction(it.second);
        a->setProperty("Tag", it.first);
        const int tag = it.first;
        connect(a, &QAction::triggered, this,
                [this, tag] { Guarded([this, tag] { MultiplierItemClick(tag); }); });
    }
    // The tag is both the index in MultButtons and the index in the column table of
    // MultiplierClick: 0 RECEP, 1 LIV, 2 MPRIXLIV, 3 MPRIXRECEP. Field and tag must agree at each
    // call, or the menu would fill another column than the edit beside the button. The click
    // handler copies the tag because it outlives this function.
    auto multiplied = [&](const QString &field, const QString &caption, int tag) {
        auto *w = new QWidget(page);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(dbEdit(w, P, field, caption, 160));
        auto *b = button(w, QStringLiteral("btnMult%1").arg(tag), QStringLiteral("..."));
        b->setProperty("Tag", tag);
        MultButtons[tag] = b;
        connect(b, &QToolButton::clicked, this,
                [this, tag] { Guarded([this, tag] { MultiplierClick(tag); }); });
        h->addWidget(b);
        return w;
    };
    g->addWidget(new QLabel(QStringLiteral("<b>Options de réception</b>"), page), 0, 0);
    g->addWidget(dbEdit(page, P, QStringLiteral("PRIX"), QStringLiteral("Prix de référence :"), 160), 1, 0);
    g->addWidget(multiplied(QStringLiteral("MPRIXRECEP"), QStringLiteral("Multiplicateur de prix :"), 3), 2,
                 0);
    g->addWidget(dbEdit(page, P, QStringLiteral("REMISE"), QStringLiteral("Remise de référence :"), 160), 3,
                 0);
    g->addWidget(multiplied(QStringLiteral("RECEP"), QStringLiteral("Multiplicateur de quantité :"), 0), 4,
                 0);
    g->addWidget(dbEdit(page, P, QStringLiteral("AUTRES"), QStringLiteral("Autres charges :"), 160), 5, 0);
    g->addWidget(new QLabel(QStringLiteral("<b>Options de livraison</b>"), page), 0, 1);
    // Kept in a member so that applyOptionRights can hide the edit and its button together.
    DeliveryPricePanel =
        multiplied(QStringLiteral("MPRIXLIV"), QStringLiteral("Multiplicateur de prix :"), 2);
    DeliveryPricePanel->setObjectName(QStringLiteral("DeliveryPricePanel"));
    g->addWidget(DeliveryPricePanel, 1, 1);
    g->addWidget(multiplied(QStringLiteral("LIV"), QStringLiteral("Multiplicateur de quantité :"), 1), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("<b>Autres Taxes</b>"), page), 3, 1);
    g->addWidget(dbEdit(page, P, QStringLiteral("TIC"), QStringLiteral("Taxe/Unité :"), 160), 4, 1);
    g->addWidget(lookup(page, QStringLiteral("eTTIC"), P, QStringLiteral("TTIC"), dsTIC,
                        QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("Type de taxe :")),
                 5, 1);
    g->addWidget(dbEdit(page, P, QStringLiteral("UTIC"), QStringLiteral("Contenance :"), 160), 6, 1);
    g->addWidget(
        dbCheck(page, P, QStringLiteral("NOTIC"), QStringLiteral("Considérer la taxe comme une charge")), 7,
        1);
    g->setRowStretch(8, 1);
}

// A row's delete button: placeholder rows stay, a question (when given) must be answered Oui.
QToolButton *TProductsF::deleteButton(QWidget *Parent, const QString &Name, TDataSet *D,
                                      const QString &Question, bool HasPlaceholder)
{
    auto *b = button(Parent, Name, QStringLiteral("Supprimer"));
    connect(b, &QToolButton::clicked, this, [D, Question, HasPlaceholder] {
        Guarded([D, Question, HasPlaceholder] {
            // A closed or empty dataset has nothing to delete, and a row still being inserted is
            // not stored yet, so the click is ignored in these cases.
            if (!D->Active() || D->IsEmpty() || D->State() == dsInsert)
                return;
            // 2147483647 in PRODUIT marks the blank row on which a new entry is typed, not a
            // stored one. The column is read only when the caller says its dataset has such a row.
            if (HasPlaceholder && D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647)
                return;
            // 6 is the answer Yes. With an empty question, as for suppliers, the row is deleted
            // without asking.
            if (!Question.isEmpty() && MsgDlg(Question, mtConfirmation, mbYes | mbNo) != 6)
                return;
            D->Delete();
        });
    });
    return b;
}

// Posts the row being typed and starts another.
QToolButton *TProductsF::appendButton(QWidget *Parent, const QString &Name, TDataSet *D)
{
    auto *b = button(Parent, Name, QStringLiteral("Ajouter"));
    connect(b, &QToolButton::clicked, this, [D] {
        Guarded([D] {
            // The typed row is posted first. If the post throws, Append is not reached and the row
            // stays on screen to be corrected.
            if (editing(D))
                D->Post();
            D->Append();
        });
    });
    return b;
}

void TProductsF::buildBarcodes(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *h = new QHBoxLayout;
    eNewCB = new QLineEdit(page);
    eNewCB->setObjectName(QStringLiteral("eNewCB"));
    eNewCB->setPlaceholderText(QStringLiteral("Nouveau code à barres"));
    // Enter and Ctrl+T in this edit go through eventFilter to AddBarcode. The edit is not bound to
    // the dataset, so a code being typed touches no row until then.
    eNewCB->installEventFilter(this);
    h->addWidget(eNewCB, 1);
    btnGenerer = button(page, QStringLiteral("btnGenerer"), QStringLiteral("Générer un code à barres"));
    connect(btnGenerer, &QToolButton::clicked, this, [this] { Guarded([this] { GenerateBarcode(); }); });
    h->addWidget(btnGenerer);
    // Barcode rows have no blank entry row, hence the false: the button does not look for a
    // PRODUIT marker.
    auto *del = deleteButton(page, QStringLiteral("btnDelCB"), Data->CB,
                             QStringLiteral("Êtes vous sûr de vouloir supprimer ce code à barres ?"), false);
    h->addWidget(del);
    v->addLayout(h);
    GCB = grid(page, QStringLiteral("GCB"), Data->dsCB,
               {{QStringLiteral("CODEBARRE"), QStringLiteral("Code à barres")}}, 300);
    v->addWidget(GCB, 1);
}

void TProductsF::buildPrices(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(dbEdit(page, Data->dsProduits, QStringLiteral("MINMARGE"),
                          QStringLiteral("Valeur de la marge minimale"), 180));
    auto *base = lookup(page, QStringLiteral("eTMarge"), Data->dsProduits, QStringLiteral("TMARGE"), dsTMarge,
                        QStringLiteral("CODE"), QStringLiteral("LIBELLE"),
                        QStringLiteral("Base de calcul de la marge minimale"));
    base->setTitleWidth(230);
    top->addWidget(base);
    v->addLayout(top);
    PricePanel = new QTabWidget(page);
    PricePanel->setObjectName(QStringLiteral("PricePanel"));
    auto *prices = new QWidget;
    auto *pv = new QVBoxLayout(prices);
    // The grid and the edits under it share one source, so the edits always work on the row
    // selected in the grid. The column names here are the ones applyPriceRights removes.
    GPrix = grid(prices, QStringLiteral("GPrix"), Data->dsPrix,
                 {{QStringLiteral("LIBELLE"), QStringLiteral("Catégorie")},
                  {QStringLiteral("eNature"), QStringLiteral("Nature")},
                  {QStringLiteral("QX"), QStringLiteral("Quantité par défaut")},
                  {QStringLiteral("REMISE"), QStringLiteral("Remise")},
                  {QStringLiteral("MAXREMISE"), QStringLiteral("Remise max.")},
                  {QStringLiteral("VALEUR"), QStringLiteral("Valeur")},
                  {QStringLiteral("HT"), QStringLiteral("Prix HT")},
                  {QStringLiteral("HT_TIC"), QStringLiteral("Prix Hors TVA")},
                  {QStringLiteral("TTC"), QStringLiteral("Prix TTC")},
                  {QStringLiteral("Marge(PMP)"), QStringLiteral("Marge(PMP)")},
                  {QStringLiteral("Marge(DPA)"), QStringLiteral("Marge(DPA)")}},
                 95);
    pv->addWidget(GPrix, 1);
    PriceEntry = new QWidget(prices);
    PriceEntry->setObjectName(QStringLiteral("PriceEntry"));
    auto *e = new QHBoxLayout(PriceEntry);
    e->setContentsMargins(0, 0, 0, 0);
    // Has no caption, and eventFilter opens its list as soon as it gets the focus. Enter then
    // accepts the row and goes to the quantity edit.
    eNaturePrix = lookup(PriceEntry, QStringLiteral("eNaturePrix"), Data->dsPrix, QStringLiteral("NATURE"),
                         dsNaturesP, QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QString());
    eNaturePrix->installEventFilter(this);
    e->addWidget(eNaturePrix, 3);
    // These edits are not kept in members; eventFilter finds the first as "eQX" under PriceEntry.
    // The discounts tab has an edit of the same name, so the search must stay limited to this
    // panel.
    for (const auto &f : {qMakePair(QStringLiteral("QX"), QStringLiteral("Qté :")),
                          qMakePair(QStringLiteral("REMISE"), QStringLiteral("Remise :")),
                          qMakePair(QStringLiteral("MAXREMISE"), QStringLiteral("Max. :"))})
        e->addWidget(dbEdit(PriceEntry, Data->dsPrix, f.first, f.second, 50), 1);
    // Kept apart from the loop because Enter here ends the row: eventFilter stores it and moves to
    // the next price.
    eValeur = dbEdit(PriceEntry, Data->dsPrix, QStringLiteral("VALEUR"), QStringLiteral("Valeur :"), 50);
    eValeur->setObjectName(QStringLiteral("eValeur"));
    eValeur->installEventFilter(this);
    e->addWidget(eValeur, 1);
    pv->addWidget(PriceEntry);
    PricePanel->addTab(prices, QStringLiteral("Prix"));

    auto *discounts = new QWidget;
    auto *dv = new QVBoxLayout(discounts);
    GRemises = grid(discounts, QStringLiteral("GRemises"), Data->dsRemises,
                    {{QStringLiteral("QX"), QStringLiteral("Quantité")},
                     {QStringLiteral("REMISE"), QStringLiteral("Remise")}});
    dv->addWidget(GRemises, 1);
    auto *dh = new QHBoxLayout;
    eRemiseQX = dbEdit(discounts, Data->dsRemises, QStringLiteral("QX"), QStringLiteral("Quantité :"), 70);
    eRemise = dbEdit(discounts, Data->dsRemises, QStringLiteral("REMISE"), QStringLiteral("Remise :"), 70);
    // The filter sends Enter in either edit to tierKey, which moves between them and stores the
    // row after the last one.
    for (TqoDBEdit *cell : {eRemiseQX, eRemise}) {
        cell->installEventFilter(this);
        dh->addWidget(cell);
    }
    auto *add = appendButton(discounts, QStringLiteral("btnAddRemise"), Data->Remises);
    auto *del = deleteButton(discounts, QStringLiteral("btnDelRemise"), Data->Remises,
                             QStringLiteral("Êtes vous sûr de vouloir supprimer ce palier ?"), false);
    dh->addWidget(add);
    dh->addWidget(del);
    dv->addLayout(dh);
    PricePanel->addTab(discounts, QStringLiteral("Remises"));
    v->addWidget(PricePanel, 1);
}

void TProductsF::buildCommissions(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // The product's own points, a column of the product row. The edit of the same caption below
    // the grid belongs to the commission tiers and has the same object name.
    v->addWidget(dbEdit(page, Data->dsProduits, QStringLiteral("POINTS"), QStringLiteral("Points :"), 70));
    GPaliers = grid(page, QStringLiteral("GPaliers"), Data->dsPaliers,
                    {{QStringLiteral("POINTS"), QStringLiteral("Points")},
                     {QStringLiteral("COMMISSION"), QStringLiteral("Valeur du point")},
                     {QStringLiteral("DIVISEUR"), QStringLiteral("Diviseur")}});
    v->addWidget(GPaliers, 1);
    auto *h = new QHBoxLayout;
    ePalierPoints = dbEdit(page, Data->dsPaliers, QStringLiteral("POINTS"), QStringLiteral("Points :"), 60);
    ePalierValeur =
        dbEdit(page, Data->dsPaliers, QStringLiteral("COMMISSION"), QStringLiteral("Valeur :"), 60);
    ePalierDiviseur =
        dbEdit(page, Data->dsPaliers, QStringLiteral("DIVISEUR"), QStringLiteral("Diviseur :"), 60);
    // Same path as for the discounts: Enter goes through tierKey, whose list of edits must follow
    // the order in which they are laid out here.
    for (TqoDBEdit *cell : {ePalierPoints, ePalierValeur, ePalierDiviseur}) {
        cell->installEventFilter(this);
        h->addWidget(cell);
    }
    auto *add = appendButton(page, QStringLiteral("btnAddPalier"), Data->Paliers);
    h->addWidget(add);
    v->addLayout(h);
}

void TProductsF::buildSuppliers(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    GFournisseurs = grid(page, QStringLiteral("GFournisseurs"), Data->dsFournisseurs,
                         {{QStringLiteral("Principal"), QStringLiteral("N°")},
                          {QStringLiteral("rsTiers"), QStringLiteral("Nom ou raison sociale")}},
                         200);
    v->addWidget(GFournisseurs, 1);
    auto *h = new QHBoxLayout;
    // the supplier picked by its number or by its name, one column each
    eFournisseurCode =
        lookup(page, QStringLiteral("eFournisseurCode"), Data->dsCodes, QStringLiteral("Fournisseur"), dsFM,
               QStringLiteral("CODE"), QStringLiteral("PRINCIPAL"), QStringLiteral("Fournisseur :"));
    // Both pickers write the same field of the one-row Codes dataset, so choosing by name or by
    // number comes to the same supplier. No supplier row is created until Enter is handled in
    // eventFilter.
    eFournisseur = lookup(page, QStringLiteral("eFournisseur"), Data->dsCodes, QStringLiteral("Fournisseur"),
                          dsFM, QStringLiteral("CODE"), QStringLiteral("RSOUNOM"), QString());
    eFournisseurCode->setNextControl(eFournisseur);
    eFournisseur->setPreviousControl(eFournisseurCode);
    for (TqoDBLookupEdit *picker : {eFournisseurCode, eFournisseur})
        picker->installEventFilter(this);
    h->addWidget(eFournisseurCode, 1);
    h->addWidget(eFournisseur, 2);
    // The empty question makes the deletion immediate. The blank entry row is protected by the
    // last argument.
    auto *del = deleteButton(page, QStringLiteral("btnDelFournisseur"), Data->Fournisseurs, QString(), true);
    h->addWidget(del);
    v->addLayout(h);
}

void TProductsF::buildPackaging(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    GEmballages = grid(page, QStringLiteral("GEmballages"), Data->dsEmbProduits,
                       {{QStringLiteral("DESIGNATION"), QStringLiteral("Emballage")},
                        {QStringLiteral("QTE"), QStringLiteral("Quantité")}},
                       200);
    v->addWidget(GEmballages, 1);
    auto *h = new QHBoxLayout;
    // The choice goes to the one-row Codes dataset, not to the product's packaging.
    // ConfirmEmballage creates or changes the real row when the quantity is confirmed.
    eEmballage =
        lookup(page, QStringLiteral("eEmballage"), Data->dsCodes, QStringLiteral("Emballage"), dsEmballages,
               QStringLiteral("CODE"), QStringLiteral("D"), QStringLiteral("Emballage :"));
    eEmballage->installEventFilter(this);
    h->addWidget(eEmballage, 2);
    // A plain edit, not a bound one: the AfterScroll handler below fills it, and ConfirmEmballage
    // reads it back. A quantity typed here is lost if the cursor moves before it is confirmed.
    eQteEmb = new QLineEdit(page);
    eQteEmb->setObjectName(QStringLiteral("eQteEmb"));
    eQteEmb->installEventFilter(this);
    // a double click on a row is to change its quantity
    GEmballages->OnDblClick = [this](QObject *) { eQteEmb->setFocus(); };
    Data->EmbProduits->AfterScroll = [this](TDataSet *E) {
        const bool placeholder =
            E->IsEmpty() || E->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
        // An existing row shows its quantity, ready to be changed; the blank row shows nothing, so
        // that the quantity is typed together with a newly picked packaging.
        eQteEmb->setText(placeholder ? QString() : E->FieldByName(QStringLiteral("QTE"))->AsString());
        // Back on the new row the next packaging is chosen there, from a clean picker.
        if (placeholder && (eQteEmb->hasFocus() || GEmballages->hasFocus())) {
            if (!Data->Codes->FieldByName(QStringLiteral("Emballage"))->IsNull()) {
                // The picker shows a dataset field, so emptying it takes an edit and a post on the
                // Codes row. The test before it skips the write when nothing was chosen.
                Data->Codes->Edit();
                Data->Codes->FieldByName(QStringLiteral("Emballage"))->Clear();
                Data->Codes->Post();
            }
            // after the grid's own click, which takes the focus back
            QTimer::singleShot(0, eEmballage, [this] { eEmballage->setFocus(); });
        }
    };
    h->addWidget(new QLabel(QStringLiteral("Quantité :"), page));
    h->addWidget(eQteEmb, 1);
    auto *del = deleteButton(page, QStringLiteral("btnDelEmballage"), Data->EmbProduits,
                             QStringLiteral("Êtes vous sûr de vouloir supprimer cette ligne ?"), true);
    h->addWidget(del);
    v->addLayout(h);
}

void TProductsF::buildPlaces(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    cbDisponible = new QCheckBox(QStringLiteral("Afficher uniquement les stocks disponibles"), page);
    cbDisponible->setObjectName(QStringLiteral("cbDisponible"));
    // Set before the signal is connected, so building the page does not start a stock reading.
    // PageProduitChange or ScrollProducts does the first one through RefreshStock.
    cbDisponible->setChecked(true);
    connect(cbDisponible, &QCheckBox::toggled, this, [this] { Guarded([this] { RefreshStock(); }); });
    v->addWidget(cbDisponible);
    GDotations = grid(page, QStringLiteral("GDotations"), Data->dsDotations,
                      {{QStringLiteral("Dépot"), QStringLiteral("Dépot")},
                       {QStringLiteral("N° de lot"), QStringLiteral("N° de lot")},
                       {QStringLiteral("RAYON"), QStringLiteral("Rayon")},
                       {QStringLiteral("QTEINIT"), QStringLiteral("Quantité initiale")},
                       {QStringLiteral("STOCK"), QStringLiteral("Stock")}});
    v->addWidget(GDotations, 1);
    auto *h = new QHBoxLayout;
    // As with packaging, the depot picked is held in the Codes row until ConfirmDotation uses it
    // to find or create the stock place.
    eDepot = lookup(page, QStringLiteral("eDepot"), Data->dsCodes, QStringLiteral("DEPOT"), dsDepots,
                    QStringLiteral("CODE"), QStringLiteral("DEPOT"), QStringLiteral("Dépot :"));
    eDepot->installEventFilter(this);
    h->addWidget(eDepot, 2);
    eRayon = new QLineEdit(page);
    eRayon->setObjectName(QStringLiteral("eRayon"));
    eRayon->setMaxLength(10);
    eQteDot = new QLineEdit(page);
    eQteDot->setObjectName(QStringLiteral("eQteDot"));
    eRayon->installEventFilter(this);
    eQteDot->installEventFilter(this);
    // the edits show the row the grid is on
    Data->Dotations->AfterScroll = [this](TDataSet *D) {
        const bool placeholder =
            D->IsEmpty() || D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
        // The depot can be chosen only on the blank row. An existing place keeps its depot, and
        // only its shelf and quantity are edited.
        eDepot->setEnabled(placeholder);
        eRayon->setText(placeholder ? QString() : D->FieldByName(QStringLiteral("RAYON"))->AsString());
        eQteDot->setText(placeholder ? QString() : D->FieldByName(QStringLiteral("QTEINIT"))->AsString());
    };
    h->addWidget(new QLabel(QStringLiteral("Rayon :"), page));
    h->addWidget(eRayon, 1);
    h->addWidget(new QLabel(QStringLiteral("Quantité :"), page));
    h->addWidget(eQteDot, 1);
    auto *del =
        deleteButton(page, QStringLiteral("btnDelDotation"), Data->Dotations,
                     QStringLiteral("Êtes vous sûr de vouloir supprimer la ligne sélectionée ?"), true);
    h->addWidget(del);
    v->addLayout(h);
}

void TProductsF::buildPhoto(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    Photo = new TEDBImage(page);
    Photo->setObjectName(QStringLiteral("Photo"));
    Photo->setDataSource(Data->dsImages);
    Photo->setDataField(QStringLiteral("IMAGE"));
    v->addWidget(Photo, 1);
    auto *h = new QHBoxLayout;
    auto *load = button(page, QStringLiteral("btnCharger"), QStringLiteral("Charger"));
    auto *clear = button(page, QStringLiteral("btnEffacer"), QStringLiteral("Effacer"));
    connect(load, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            const QString file =
                QFileDialog::getOpenFileName(this, QStringLiteral("Charger une image"), QString(),
                                             QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp)"));
            // An empty name means the file dialog was cancelled: the picture stays as it is.
            if (file.isEmpty())
                return;
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Impossible de lire le fichier %1").arg(file));
            TDataSet *I = Data->Images;
            // The dataset is treated as holding one picture for the product: the first load
            // creates the row, later loads overwrite it. The file's bytes are stored as read, with
            // no conversion.
            if (I->IsEmpty())
                I->Append();
            else
                I->Edit();
            I->FieldByName(QStringLiteral("IMAGE"))->setValue(f.readAll());
            I->Post();
        });
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            // The question is asked only when there is a picture to erase. Erasing deletes the
            // row, so the next load appends a new one.
            if (Data->Images->Active() && !Data->Images->IsEmpty() &&
                MsgDlg(QStringLiteral("Êtes vous sûr de voulouir effacer cette image ?"), mtConfirmation,
                       mbYes | mbNo) == 6)
                Data->Images->Delete();
        });
    });
    h->addWidget(load);
    h->addWidget(clear);
    h->addStretch(1);
    v->addLayout(h);
}

void TProductsF::buildList(QWidget *host)
{
    auto *list = new QWidget(host);
    list->setObjectName(QStringLiteral("PP"));
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    auto *search = new QHBoxLayout;
    // Takes the member pointer by reference so that the box created is also stored in the window.
    // The event filter it installs handles F2 and Insert, and Enter in the barcode box.
    const auto add = [&](TRecherche *&e, const QString &name, const QString &hint) {
        e = new TRecherche(list);
        e->setObjectName(name);
        e->setPlaceholderText(hint);
        e->setDataSet(Data->Produits);
        e->installEventFilter(this);
        search->addWidget(e);
    };
    add(rxRef, QStringLiteral("rxRef"), QStringLiteral("Réf."));
    add(rxRef_O, QStringLiteral("rxRef_O"), QStringLiteral("Réf. d'origine"));
    add(rechCodeBarre, QStringLiteral("rechCodeBarre"), QStringLiteral("Code à barres"));
    add(rxD, QStringLiteral("rxD"), QStringLiteral("Désignation"));
    // Filled after the boxes exist, because it copies their pointers. The barcode box is left out
    // on purpose of this type-ahead: its search runs on Enter, in eventFilter, once the code is
    // complete.
    const QList<QPair<TRecherche *, QString>> fields = {
        {rxRef, QStringLiteral("REF")}, {rxRef_O, QStringLiteral("REF_O")}, {rxD, QStringLiteral("D")}};
    // The search runs once the key's echo is on the screen, and once for the keys typed while
    // an earlier search ran: the operator sees each key at once, whatever the search costs.
    m_seekLater = new QTimer(this);
    // An interval of 0 means "as soon as the waiting events are handled", which is what lets the
    // typed character appear before the search.
    m_seekLater->setSingleShot(true);
    m_seekLater->setInterval(0);
    connect(m_seekLater, &QTimer::timeout, this, [this] {
        // Repaints at once instead of waiting for the event loop, which is busy as soon as Seek
        // starts.
        if (m_seekBox)
            m_seekBox->repaint();
        Guarded([this] { Data->Seek(m_seekField, m_seekText); });
    });
    for (const auto &f : fields) {
        const QString field = f.second;
        TRecherche *box = f.first;
        connect(box, &QLineEdit::textEdited, this, [this, box, field](const QString &t) {
            if (t.isEmpty()) {
                // An emptied box also cancels a search still waiting; otherwise the list would
                // jump to text that is no longer there.
                m_seekLater->stop();
                return;
            }
            // Only the latest box, column and text are kept, and starting a running timer restarts
            // it. Typing "A", "B", "1" quickly overwrites the text with "A", "AB", then "AB1", and
            // one search for "AB1" may do for the three keys.
            m_seekBox = box;
            m_seekField = field;
            m_seekText = t;
            m_seekLater->start();
        });
    }
    v->addLayout(search);
    GProduits = grid(list, QStringLiteral("GProduits"), Data->dsProduits,
                     {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                      {QStringLiteral("REF_O"), QStringLiteral("Réf. d'origine")},
                      {QStringLiteral("CODEBARRE"), QStringLiteral("Code à barres")},
                      {QStringLiteral("D"), QStringLiteral("Désignation")},
                      {QStringLiteral("ACommander"), QStringLiteral("A commander")},
                      {QStringLiteral("STOCK"), QStringLiteral("Stock")},
                      {QStringLiteral("CMUP"), QStringLiteral("PMP")},
                      {QStringLiteral("MHT"), QStringLiteral("Montant stock")},
                      {QStringLiteral("PRIX_REF"), QStringLiteral("Dernier prix d'achat")},
                      {QStringLiteral("QC"), QStringLiteral("Quantité conditionnée")},
                      {QStringLiteral("QCU"), QStringLiteral("Quantité (U)")},
                      {QStringLiteral("QTE_EXT"), QStringLiteral("Dépôts, entrepôts")},
                      {QStringLiteral("Disponible"), QStringLiteral("Non affecté")},
                      {QStringLiteral("SC"), QStringLiteral("Stock de commission")},
                      {QStringLiteral("RESERVATION"), QStringLiteral("Réservation")},
                      {QStringLiteral("CDEClient"), QStringLiteral("Commandes clients")},
                      {QStringLiteral("CDEFR"), QStringLiteral("Commandes fournisseurs")},
                      {QStringLiteral("RL"), QStringLiteral("Instances de livraison")},
                      {QStringLiteral("RF"), QStringLiteral("Instances de réception")}},
                     90);
    GProduits->setRowSelect(true);
    GProduits->installEventFilter(this);
    // stock figures that ask for attention stand out
    GProduits->OnDraw = [this](QObject *, const QRect &Rect, int, TFieldColumn *Column, TPaintState,
                               QPainter &Canvas) {
        // A column may have no field in the dataset, in which case the cell is left to the grid.
        // Selected cells are left too, so the selection colours stay readable.
        TField *f = Column ? Data->Produits->FindField(Column->FieldName()) : nullptr;
        if (!f || GProduits->ActiveRecordSelected)
            return;
        // Compared in upper case because the grid names the column "ACommander" while the tests
        // below are written in capitals.
        const QString name = f->FieldName().toUpper();
        if (name != QLatin1String("ACOMMANDER") && name != QLatin1String("STOCK") &&
            name != QLatin1String("RESERVATION") && name != QLatin1String("RL"))
            return;
        const double value = f->AsFloat();
        QColor back, pen;
        // Chooses the colours from the column and its value. A quantity to order of 5 is white on
        // red, a stock of 0 navy on light grey, a stock of -3 white on green, a reservation of 2
        // yellow on black, a delivery pending of 1 black on grey. A stock of 12 matches none and
        // is drawn normally.
        if (name == QLatin1String("ACOMMANDER") && value > 0) {
            back = Qt::red;
            pen = Qt::white;
        } else if (name == QLatin1String("STOCK") && value == 0) {
            back = QColor(0xC0, 0xC0, 0xC0);
            pen = QColor(0, 0, 0x80);
        } else if (name == QLatin1String("STOCK") && value < 0) {
            back = QColor(0, 0x80, 0);
            pen = Qt::white;
        } else if (name == QLatin1String("RESERVATION") && value > 0) {
            back = Qt::black;
            pen = Qt::yellow;
        } else if (name == QLatin1String("RL") && value > 0) {
            back = QColor(0x80, 0x80, 0x80);
            pen = Qt::black;
        } else {
            return;
        }
        // The fill starts one pixel in from the left and the top, leaving that edge of the cell as
        // it was.
        Canvas.fillRect(Rect.adjusted(1, 1, 0, 0), back);
        Canvas.setPen(pen);
        Canvas.drawText(Rect.adjusted(3, 2, -4, -1), Qt::AlignRight | Qt::AlignVCenter, f->DisplayText());
        // Set only for the cells coloured here; the returns above leave the column's flag
        // untouched.
        Column->LockDrawing = true;
    };
    v->addWidget(GProduits, 1);
}

// ---- Creation --------------------------------------------------------------------------------

void TProductsF::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Raised before FormShow runs, so that hiding and showing the window again, or a show event
    // arriving meanwhile, does not prepare and open everything twice.
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TProductsF::FormShow()
{
    PageProduit->setCurrentIndex(pgGeneral);
    m_lastPage = pgGeneral;
    restorePlacement();
    Data->Origine = 0;
    Data->WireProducts();
    // Codes is a one-row scratch dataset holding what the depot, packaging and supplier pickers
    // currently show. The row must exist before any of them is used, since the code that clears a
    // picker edits that row.
    if (!Data->Codes->Active())
        Data->Codes->CreateDataSet();
    if (Data->Codes->IsEmpty()) {
        Data->Codes->Append();
        Data->Codes->Post();
    }
    // The kinds of product are a fixed list kept in memory: 0, 1 and 2 here, and 4 added by
    // CreateNatures. The numbers are those tested throughout this code, for example nature 1 for
    // lots.
    if (!Data->Natures->Active()) {
        Data->Natures->CreateDataSet();
        Data->Natures->AppendRecord({0, QStringLiteral("Prestation")});
        Data->Natures->AppendRecord({1, QStringLiteral("Produit")});
        Data->Natures->AppendRecord({2, QStringLiteral("Assortiment")});
    }
    CreateNatures();

    // No product has its pages open yet. As -1 differs from the code of the first product shown,
    // ScrollProducts opens the active page for it.
    Produit = -1;

    ApplyRights();
    TDM::ApplyFormLook(this);

    // Must be set before the list is opened just below. OpenList is the fallback when the list is
    // not shown or when no last product could be reached.
    Data->ListSql = ProductListSql();
    // the last product is read from the end, and the list opened around it only
    if (!ShowsProductList() || !Data->GoToLastProduct())
        Data->OpenList();
    Navigator->Loaded();
    // Called explicitly so that the header and tabs are right even when opening the list moved no
    // cursor, as with an empty list.
    ScrollProducts();
}

void TProductsF::ApplyRights()
{
    // The prices tab needs an administrator or one of the two quick-price rights, and is absent
    // for TG2 in any case. What may be changed inside it is settled separately by
    // applyPriceRights.
    setPageVisible(pgPrix,
                   (IsAdmin() || RightBit(Rights::QuickPrices) || RightBit(Rights::QuickPricesWithoutMode)) &&
                       !IsTG2());
    NaturePanel->setVisible(CompanyTG == 0 || CompanyTG == 2);
    setPageVisible(pgCommissions, IsTG0());
    // The cost columns are created with the grid, so the usual work here is removing them from
    // those who may not see costs. The index test keeps a second call from adding a column twice,
    // while still restoring one removed earlier.
    if (CanSeeCosts()) {
        for (const char *f : {"CMUP", "PRIX_REF", "MHT"})
            if (GProduits->ColumnIndex(QString::fromLatin1(f)) < 0) {
                TFieldColumn *c = GProduits->AddColumn();
                c->setFieldName(QString::fromLatin1(f));
                c->setWidth(90);
            }
    } else {
        for (const char *f : {"CMUP", "PRIX_REF", "MHT"})
            GProduits->DeleteColumn(QString::fromLatin1(f));
    }
    // the pages built so far; the others when they are
    applyDefinitionRights();
    applyOptionRights();
    applyPriceRights();
}

void TProductsF::applyDefinitionRights()
{
    // A null check box means the page is not built yet. ensureInfoPage calls this again once it
    // is, so the rights reach the page in either order.
    if (!cbDeletion)
        return;
    cbDeletion->setVisible(IsAdmin());
    // The opening price is a cost, so the edit is unbound from its field for those who may not see
    // costs, and for anyone but an administrator lacking the QuickPricesWithoutMode right. The
    // edit stays in place but shows no value.
    if (!CanSeeCosts() || (!IsAdmin() && !RightBit(Rights::QuickPricesWithoutMode)))
        ePrixInit->setDataField(QString());
}

void TProductsF::applyOptionRights()
{
    if (DeliveryPricePanel)
        DeliveryPricePanel->setVisible(!IsTG2());
}

void TProductsF::applyPriceRights()
{
    // Before the page is built there is nothing to restrict; ensurePage calls this right after
    // buildPrices.
    if (!GPrix)
        return;
    // Without this right the page is for reading only: the mode, discount and margin columns go,
    // the edits are disabled and the discounts tab cannot be reached because the tab bar is
    // hidden.
    if (!IsAdmin() && !RightBit(Rights::QuickPricesWithoutMode)) {
        eNaturePrix->setVisible(false);
        for (const char *f : {"eNature", "VALEUR", "REMISE", "Marge(PMP)", "Marge(DPA)"})
            GPrix->DeleteColumn(QString::fromLatin1(f));
        PriceEntry->setEnabled(false);
        GPrix->setReadOnly(true);
        PricePanel->tabBar()->setVisible(false);
    }
    // Independent of the block above, so both can apply to the same operator. Their column lists
    // overlap, and DeleteColumn may then be asked for a column already removed.
    if (RightBit(Rights::HidePriceModes)) {
        for (const char *f : {"eNature", "REMISE", "VALEUR", "MAXREMISE"})
            GPrix->DeleteColumn(QString::fromLatin1(f));
        PricePanel->tabBar()->setVisible(false);
    }
    if (RightBit(Rights::HidePackagingQuantities))
        GPrix->DeleteColumn(QStringLiteral("QX"));
}

// A page is built into its tab the first time it is needed, its rights and the program's look
// applied as to the pages built with the window; what it holds is shown with it.
void TProductsF::finishPage(QWidget *Page)
{
    // The caller applies the rights before coming here. The loop below leaves alone the controls
    // that were hidden explicitly, such as the price mode picker, and shows the others that were
    // created on a page already visible.
    TDM::ApplyFormLook(Page);
    // Controls made over a page already on screen wait for a show of their own.
    for (QWidget *w : Page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            w->show();
}

void TProductsF::ensurePage(int Page)
{
    // Safe to call before any use of a page's controls: an index out of range, a page already
    // built or a closed window returns at once. AddBarcode and ConfirmEmballage rely on it.
    if (Page < 0 || Page >= PageCount || m_pageBuilt[Page] || m_closed)
        return;
    // Marked before the building starts, so that a signal sent while the page is being filled
    // cannot build it a second time.
    m_pageBuilt[Page] = true;
    QWidget *page = PageProduit->widget(Page);
    switch (Page) {
    case pgOptions:
        // The tax types are read before the picker is bound to them, because ShowsSharedList told
        // the main window to leave that list alone until now.
        ReadSharedLists({QStringLiteral("TIC")});
        buildOptions(page);
        applyOptionRights();
        break;
    case pgCB:
        buildBarcodes(page);
        break;
    case pgPrix:
        buildPrices(page);
        // Comes before finishPage so that the controls hidden for lack of a right are not shown by
        // it.
        applyPriceRights();
        break;
    case pgCommissions:
        buildCommissions(page);
        break;
    case pgFournisseurs:
        readSharedList(DM ? DM->FM : nullptr);
        buildSuppliers(page);
        break;
    case pgEmballages:
        // its packaging list is read again with the page's rows (OpenEmballage)
        buildPackaging(page);
        break;
    case pgDepots:
        readSharedList(DM ? DM->Depots : nullptr);
        buildPlaces(page);
        break;
    case pgPhoto:
        buildPhoto(page);
        break;
    // The general page ends here: it was built with the window, so it needs neither building nor
    // finishing.
    default:
        return;
    }
    finishPage(page);
}

void TProductsF::ensureInfoPage(int Index)
{
    // Index 0 is built with the window and falls through to the last branch. The other two are
    // recognised by their main edit, still null until the page is built.
    QWidget *page = PageInfos->widget(Index);
    if (Index == 1 && !eD) {
        // the brand's list, and the lots' colours and sizes of the opening stock
        ReadSharedLists({QStringLiteral("Marques"), QStringLiteral("Couleurs"), QStringLiteral("Taille")});
        // The default depot is picked on this page, so the depots are refreshed before the picker
        // is created.
        readSharedList(DM ? DM->Depots : nullptr);
        buildDefinitions(page);
        applyDefinitionRights();
    } else if (Index == 2 && !eInfos) {
        buildInfos(page);
    } else {
        return;
    }
    finishPage(page);
}

// The lists of the pages not built yet (the first screen shows none of them) are left to the
// pages: the main window does not read them at each opening and activation of the tab. A page
// built reads its lists as they stand and the main window keeps them current from then on.
bool TProductsF::ShowsSharedList(const QString &Name) const
{
    // Each name is answered by the page that shows the list. When a page starts using another
    // shared list, that list must be added here as well as read in ensurePage or ensureInfoPage.
    if (Name == QLatin1String("Marques"))
        return eD != nullptr;
    if (Name == QLatin1String("TIC"))
        return m_pageBuilt[pgOptions];
    // Two places use these lists: the definitions page for the opening stock's lot, and the
    // embedded lot window.
    if (Name == QLatin1String("Couleurs") || Name == QLatin1String("Taille"))
        return eD != nullptr || Lots != nullptr;
    if (Name == QLatin1String("FM"))
        return m_pageBuilt[pgFournisseurs];
    if (Name == QLatin1String("Emballages"))
        return m_pageBuilt[pgEmballages];
    if (Name == QLatin1String("Depots"))
        return eD || m_pageBuilt[pgDepots];
    if (Name == QLatin1String("Produits"))
        return Nomenclature != nullptr;
    // A list not named above is reported as shown, so the main window keeps it current from the
    // start.
    return true;
}

void TProductsF::readSharedList(TDataSet *List)
{
    // Callers pass null when there is no shared data module; there is then nothing to refresh.
    if (List)
        TDM::RefreshDataSet(List);
}

void TProductsF::CreateNatures()
{
    if (!Data->Natures->Active())
        return;
    // The search first makes repeated calls harmless: "Kit" is added once, whatever the number of
    // calls.
    if (!Data->Natures->Locate(QStringLiteral("CODE"), 4))
        Data->Natures->AppendRecord({4, QStringLiteral("Kit")});
}

namespace
{
// A tab's state is set only when it changes: each setting lays the card out again and draws it
// whole, once more after the window was drawn for the product found.
void ShowTab(QTabWidget *Tabs, int Index, bool Visible)
{
    if (Tabs->isTabVisible(Index) != Visible)
        Tabs->setTabVisible(Index, Visible);
}

void EnableTab(QTabWidget *Tabs, int Index, bool Enabled)
{
    if (Tabs->isTabEnabled(Index) != Enabled)
        Tabs->setTabEnabled(Index, Enabled);
}
} // namespace

void TProductsF::setPageVisible(int Page, bool Visible)
{
    ShowTab(PageProduit, Page, Visible);
}

bool TProductsF::pageVisible(int Page) const
{
    return PageProduit->isTabVisible(Page);
}

// ---- Scrolling and pages ---------------------------------------------------------------------

void TProductsF::ScrollProducts()
{
    TDataSet *P = Data->Produits;
    // Posting, opening pages and changing tabs below can move the cursor and come back here, which
    // m_inScroll stops. Nothing is done either after closing, or while Data is still positioning
    // the list.
    if (!P->Active() || m_inScroll || m_closed || Data->Positioning())
        return;
    m_inScroll = true;
    // Lowers the flag on every way out, including an exception. Left raised, it would stop the
    // card from following the list for good.
    struct Reset {
        bool &f;
        ~Reset() { f = false; }
    } reset{m_inScroll};
    // A dataset can count as empty while its first product is being typed, so insertion is tested
    // apart from emptiness.
    const bool inserting = P->State() == dsInsert;
    const bool empty = P->IsEmpty() && !inserting;
    // 1. reference edit or search edit
    const bool showCode = empty || inserting || property("Tag").toInt() == 1 || P->IsEmpty();
    // The bound reference edit is shown when nothing is stored yet, or when the window's "Tag"
    // property is 1. In the other cases the search edit takes its place.
    eCodeArt->setVisible(showCode);
    RechRef->setVisible(!showCode);
    // Not done while the operator is typing in it: the search moves the cursor after each key, and
    // writing the full reference back would overwrite the text being typed.
    if (!showCode && !RechRef->hasFocus())
        RechRef->setText(P->FieldByName(QStringLiteral("REF"))->AsString());
    // 0 stands for "no stored product", whether the list is empty or a product is being typed.
    const int code = inserting || P->IsEmpty() ? 0 : Data->CurrentCode();
    // -1 for an empty list matches none of the nature tests below, so nothing specific to a kind
    // of product is offered.
    const int nature =
        P->IsEmpty() && !inserting ? -1 : P->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    // 2. picture and long texts
    // (the picture is read when its page is shown)
    if (!inserting && code != 0 &&
        (!Data->iProduits->Active() ||
         Data->QiProduits->ParamByName(QStringLiteral("CODE"))->Value().toInt() != code)) {
        // Reached only when the texts are closed or belong to another product, judged by the CODE
        // they were last read with. Repeated notifications for the same product therefore cost no
        // new reading.
        Data->OpenTexts();
        if (PageProduit->currentIndex() == pgPhoto)
            Data->OpenImages();
    }
    // 3.
    setPageVisible(pgEmballages, HasPackaging());
    // The nature of a stored product is normally fixed. It can be chosen while the product is
    // being typed, when "Tag" is 1, or when the nature is 3.
    eNature->setEnabled(inserting || property("Tag").toInt() == 1 || nature == 3);
    // Lot management is offered for nature 1 only, and only with the lots module. The lots tab
    // itself also requires the product's LOT column to be 1.
    cbLot->setVisible(nature == 1 && OptModules[Module::Lots]);
    // 4.
    const bool saved = !inserting && !P->IsEmpty();
    // Prices, packaging and suppliers are rows attached to a product code, so their tabs wait
    // until the product is stored. Natures 0 and 3 have no packaging even then.
    EnableTab(PageProduit, pgPrix, saved);
    EnableTab(PageProduit, pgEmballages, saved && nature != 0 && nature != 3);
    EnableTab(PageProduit, pgFournisseurs, saved);
    // 5.
    if (code != Produit && saved) {
        // The recipe tab is for kits (4), and for ordinary products (1) where there is production;
        // in both cases it takes an administrator or the ProductFormulas right. A kit opened by
        // someone without that right does not show it.
        setPageVisible(pgNomenclatures, (nature == 4 || (HasProduction() && nature == 1)) &&
                                            (IsAdmin() || RightBit(Rights::ProductFormulas)));
        setPageVisible(pgLots, nature == 1 && P->FieldByName(QStringLiteral("LOT"))->AsInteger() == 1);
        // Remembers the product whose page was opened, so the detail rows are read once per
        // product and not at each notification.
        Produit = code;
        openActivePage();
    }
    // The opening-stock edits show the product on screen: a product being typed has none yet,
    // and what was typed there would land on the product shown before.
    if (saved)
        openStockInitOf(code);
    else if (Data->StockInitial->Active()) {
        // Closing the dataset would drop a quantity still being typed, so it is stored first, with
        // the product it was typed for.
        keepOpeningStock();
        Data->StockInitial->Close();
    }
    // The long texts are read by product code and have nothing to show for an unsaved product, so
    // only the definitions tab remains and is selected.
    ShowTab(PageInfos, 0, saved);
    ShowTab(PageInfos, 2, saved);
    if (!saved)
        PageInfos->setCurrentIndex(1);
}

void TProductsF::openActivePage()
{
    // Reads only the page in front. The other pages are read when their tab is chosen, through
    // PageProduitChange, which keeps moving through the list quick.
    const int nature = Data->Produits->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    switch (PageProduit->currentIndex()) {
    case pgCommissions:
        Data->OpenPaliers();
        break;
    case pgEmballages:
        Data->OpenEmballage();
        break;
    case pgPrix:
        Data->OpenPrix();
        break;
    case pgDepots:
        RefreshStock();
        break;
    case pgCB:
        Data->OpenCB();
        break;
    case pgFournisseurs:
        Data->OpenFournisseur();
        break;
    case pgPhoto:
        Data->OpenImages();
        break;
    case pgNomenclatures:
        // The tab may still be in front when the cursor reaches a product that cannot have a
        // recipe; the card then goes back to the general page instead of opening formulas for it.
        if (nature != 1 && nature != 4)
            PageProduit->setCurrentIndex(pgGeneral);
        else if (auto *n = qobject_cast<IEmbeddedRecipeEditor *>(embedPage(pgNomenclatures)))
            n->OpenFormulas(Data->CurrentCode());
        break;
    case pgLots:
        // Same fallback for lots: both the nature and the LOT column must allow them, otherwise
        // the general page is shown.
        if (nature != 1 || Data->Produits->FieldByName(QStringLiteral("LOT"))->AsInteger() != 1)
            PageProduit->setCurrentIndex(pgGeneral);
        else
            openLotsPage();
        break;
    default:
        break;
    }
}

// The lot dialog and the recipe editor belong to their own windows; each is built into its
// page the first time the page is shown, not with the card, which most often opens without them.
QWidget *TProductsF::embedPage(int Page)
{
    // A reference to the member, so that the window created below is stored in it directly. Any
    // page other than the lots is taken as the recipe page.
    QWidget *&embedded = Page == pgLots ? Lots : Nomenclature;
    // A window already made is reused. After closing both members are null, and returning here
    // keeps a late event from creating a window again.
    if (embedded || m_closed)
        return embedded;
    QWidget *host = PageProduit->widget(Page);
    if (Page == pgLots)
        ReadSharedLists({QStringLiteral("Couleurs"), QStringLiteral("Taille")});
    // The window is created by its registered name and used only through its interface, so this
    // code needs no knowledge of its class. Each page asks for the class it hosts.
    embedded = FormRegistry::instance().create(
        Page == pgLots ? QStringLiteral("TFLots") : QStringLiteral("TFNomenclatures"), host);
    // Callers cast the result with qobject_cast, which gives null for a null pointer, so a window
    // that could not be created simply leaves the page empty.
    if (!embedded)
        return nullptr;
    // A dialog keeps the flags of a separate window even when it has a parent. They are removed
    // before it is laid in the page, or it would open on its own.
    embedded->setWindowFlags(Qt::Widget);
    host->layout()->addWidget(embedded);
    TDM::ApplyFormLook(embedded);
    if (auto *l = qobject_cast<IEmbeddedLotPanel *>(embedded))
        l->EmbedInProductCard();
    if (auto *n = qobject_cast<IEmbeddedRecipeEditor *>(embedded)) {
        // the recipe lines name their components from the shared product list
        readSharedList(DM ? DM->Produits : nullptr);
        // Comes after the shared product list is refreshed, because the editor takes its component
        // names from it.
        n->InitProducts(Data->Produits);
    }
    return embedded;
}

void TProductsF::openLotsPage()
{
    // The window is made once, but the lots are loaded again at each call, for the product now on
    // screen.
    if (auto *l = qobject_cast<IEmbeddedLotPanel *>(embedPage(pgLots)))
        l->ShowProductLots(Data->CurrentCode());
}

bool TProductsF::PageProduitChanging(int NewIndex)
{
    // The general and options pages edit the product's own columns, so they are open even while a
    // product is being typed or none is shown.
    if (NewIndex < 2)
        return true;
    TDataSet *P = Data->Produits;
    // The other pages hold rows of their own attached to the product, so a change in progress is
    // posted first. A product being inserted is not posted here: PageProduitChange sends the card
    // back instead.
    if (P->State() == dsEdit)
        P->Post();
    return P->Active() && !P->IsEmpty();
}

void TProductsF::PageProduitChange()
{
    TDataSet *P = Data->Produits;
    // A product not yet stored has no code to attach rows to. The card beeps and goes back to the
    // general page, which passes through the tab handler again.
    if ((P->State() == dsInsert || P->IsEmpty()) && PageProduit->currentIndex() > 1) {
        QApplication::beep();
        PageProduit->setCurrentIndex(pgGeneral);
        return;
    }
    openActivePage();
    // Postponed until the tab click has been handled, because that click gives the focus to the
    // tab. The edit exists by now: the tab handler builds the page before calling this.
    if (PageProduit->currentIndex() == pgCB)
        QTimer::singleShot(0, eNewCB, [this] { eNewCB->setFocus(); });
}

// ---- Navigator -------------------------------------------------------------------------------

void TProductsF::insertProduct()
{
    TDataSet *P = Data->Produits;
    // A filter left on could hide the new product as soon as it no longer matches, so it is lifted
    // before the row is added.
    P->setFiltered(false);
    PageProduit->setCurrentIndex(pgGeneral);
    P->Append();
    PageInfos->setCurrentIndex(1);
    // Called explicitly because selecting a tab that is already current sends no signal, and eD
    // below must exist.
    ensureInfoPage(1);
    // When references are numbered automatically, typing starts at the designation; otherwise the
    // reference comes first.
    const bool automatic =
        CompanyInt(QStringLiteral("FORMAT_PRODUIT")) != 0 || OptTypeGest[Gest::NumericProductCodes];
    QWidget *target = automatic ? static_cast<QWidget *>(eD) : static_cast<QWidget *>(eCodeArt);
    // The focus is set now and once more after the current event, since the click or key that led
    // here may still take it back.
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
    target->setFocus();
}

void TProductsF::MvtProducts(QObject *, int Index, bool &Continue)
{
    TDataSet *P = Data->Produits;
    switch (Index) {
    case 0: // the whole list again when it starts at a product
        // Only part of the list may be loaded, around the last product. "First" must then reload
        // the whole list, which replaces the navigator's own move; with a full list the navigator
        // moves by itself.
        if (Data->Windowed()) {
            Data->OpenList();
            Continue = false;
        }
        break;
    case 4:
        Continue = false;
        insertProduct();
        break;
    case 5:
        Continue = false;
        if (P->IsEmpty())
            return;
        // The DELETION mark binds everyone except administrators. It is checked before the
        // question, so nobody confirms a deletion that is then refused.
        if (!IsAdmin() && P->FieldByName(QStringLiteral("DELETION"))->AsInteger() == 1)
            throw Exception(
                QStringLiteral("La suppression de cet article est interdite par votre administrateur"));
        if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce produit ?"), mtConfirmation,
                   mbYes | mbNo) == 6)
            P->Delete();
        break;
    case 8:
        Data->Origine = 0;
        break;
    case 9:
        Continue = false;
        // A change in progress is posted before the reload. If the post throws, nothing is
        // reloaded and the typed values stay.
        if (editing(P))
            P->Post();
        {
            // Taken after the post and before the reading, so that the list can come back to the
            // same product. With code 0 there is none to return to, and the list is simply opened.
            const int code = Data->CurrentCode();
            Data->ClearStockCache();
            if (code)
                Data->PositionAt(code);
            else
                Data->OpenList();
        }
        break;
    case 12:
        Continue = false;
        {
            // A result of 1 means the filter was accepted; cancelling leaves the current one in
            // force. F12 reaches this case too, through keyReleaseEvent.
            TFFiltres f(this);
            if (f.exec() == 1)
                ApplyFilter(f.Filtre);
        }
        break;
    default:
        break;
    }
}

void TProductsF::ApplyFilter(const QString &Filter)
{
    TDataSet *P = Data->Produits;
    P->setFilter(Filter);
    // An empty text switches filtering off, so clearing the filter needs no separate path.
    P->setFiltered(!Filter.isEmpty());
    // The search boxes receive the same text so that they search among the rows the list shows.
    // The barcode box is not among them.
    for (TRecherche *r : {rxRef, rxD, rxRef_O})
        r->setFilter(Filter);
}

void TProductsF::keyReleaseEvent(QKeyEvent *e)
{
    Guarded([this, e] {
        // F12 calls the navigator's filter case directly; what that case does with Continue does
        // not matter here. F4 goes to whichever of the two reference edits is visible at the
        // moment.
        if (e->key() == Qt::Key_F12) {
            bool cont = true;
            MvtProducts(this, 12, cont);
        } else if (e->key() == Qt::Key_F4 && PageProduit->currentIndex() == pgGeneral &&
                   eCodeArt->isEnabled()) {
            (eCodeArt->isVisible() ? static_cast<QWidget *>(eCodeArt) : RechRef)->setFocus();
        }
    });
    QWidget::keyReleaseEvent(e);
}

bool TProductsF::eventFilter(QObject *o, QEvent *e)
{
    // The price mode is chosen from its list, which opens as the picker is entered.
    if (o == eNaturePrix && e->type() == QEvent::FocusIn && !eNaturePrix->PopupVisible())
        QTimer::singleShot(0, eNaturePrix, [this] {
            // Checked again because the focus may have moved between the event and this postponed
            // call; the list must not open over another edit.
            if (eNaturePrix->hasFocus() && !eNaturePrix->PopupVisible())
                Guarded([this] { eNaturePrix->ShowPW(eNaturePrix); });
        });
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const int key = k->key();
    // Means no Shift, Ctrl or Alt. It keeps combinations such as Shift+arrow, which select text,
    // with the edit itself.
    const bool noShift = !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    // A key that acts on the product found (Enter, the arrows, F2 ...) comes after the search
    // of the keys typed before it, even when it was queued before the search ran.
    if (m_seekLater && m_seekLater->isActive() && o == m_seekBox &&
        (k->text().isEmpty() || !k->text().at(0).isPrint())) {
        // The waiting search is carried out now. For "AB" followed quickly by F2 or an arrow, the
        // key then acts from the product "AB" leads to and not from the one shown before.
        m_seekLater->stop();
        Guarded([this] { Data->Seek(m_seekField, m_seekText); });
    }
    bool handled = false;
    Guarded([&] {
        // new product from the list and its search edits
        if ((o == GProduits || o == RechRef || o == rxRef || o == rxD || o == rxRef_O ||
             o == rechCodeBarre) &&
            (key == Qt::Key_F2 || (key == Qt::Key_Insert && noShift)) &&
            Data->Produits->State() != dsInsert) {
            insertProduct();
            handled = true;
        } else if (o == rechCodeBarre && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   !rechCodeBarre->text().trimmed().isEmpty()) {
            // Three outcomes: 0 searches the loaded list by the code, 2147483647 leaves the list
            // where it is, and any other value is a product code to go to.
            const int product = ProductOfBarcode(rechCodeBarre->text().trimmed());
            if (product == 0)
                LocateByBarcode(Data->Produits, QStringLiteral("CODE"), rechCodeBarre->text());
            else if (product != 2147483647)
                Data->PositionAt(product);
            handled = true;
        } else if (o == eNewCB && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                                   (key == Qt::Key_T && (k->modifiers() & Qt::ControlModifier)))) {
            AddBarcode(eNewCB->text());
            handled = true;
        } else if (o == eValeur && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            TDataSet *X = Data->Prix;
            if (editing(X)) {
                // Puts the text still in the focused edit into the row; without it, Post would
                // store the row as it was before the last typing.
                X->UpdateRecord();
                X->Post();
            }
            // Moves on even when nothing was changed, so Enter can be used to step through the
            // prices.
            X->Next();
            handled = true;
        } else if ((o == eQteInit || o == ePrixInit) && Data->Produits->State() == dsInsert &&
                   !k->text().isEmpty() && k->text().at(0).isPrint()) {
            // A product being typed has no opening stock yet: typing it stores the product
            // first (a refusal says why and keeps the card as typed), then the key goes to the
            // product's own opening stock.
            if (storeForOpeningStock()) {
                // The key replaces what the new row shows (its 0).
                if (Data->StockInitial->IsEmpty())
                    Data->StockInitial->Append();
                // Selects the content so that the key sent next replaces it: typing 5 over a 0
                // gives 5. The product is no longer being inserted, so this second pass does not
                // enter this branch again.
                static_cast<QLineEdit *>(o)->selectAll();
                QKeyEvent again(QEvent::KeyPress, key, k->modifiers(), k->text());
                QCoreApplication::sendEvent(o, &again);
            }
            handled = true;
        } else if (o == eQteInit && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   !eQteInit->ReadOnly()) {
            ModifPMP();
            handled = true;
        } else if ((o == eFournisseur || o == eFournisseurCode) &&
                   (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                   !static_cast<TqoDBLookupEdit *>(o)->PopupVisible()) {
            // Null or 0 means no supplier was picked, and Enter then adds nothing.
            const QVariant f = Data->Codes->FieldByName(QStringLiteral("Fournisseur"))->Value();
            if (!f.isNull() && f.toInt() != 0) {
                TDataSet *F = Data->Fournisseurs;
                // A supplier already attached to the product is only located, not added a second
                // time. The picker is emptied in both cases, ready for the next choice.
                if (!F->Locate(QStringLiteral("FOURNISSEUR"), f)) {
                    F->Append();
                    F->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Data->CurrentCode());
                    F->FieldByName(QStringLiteral("FOURNISSEUR"))->setValue(f);
                    F->FieldByName(QStringLiteral("LINE"))->setAsInteger(F->RecordCount() + 1);
                    F->Post();
                }
                Data->Codes->Edit();
                Data->Codes->FieldByName(QStringLiteral("Fournisseur"))->Clear();
                Data->Codes->Post();
            }
            handled = true;
        } else if (o == eNaturePrix && noShift && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (eNaturePrix->PopupVisible())
                eNaturePrix->AcceptRow(eNaturePrix);
            // Looked up by the name dbEdit gave it, within PriceEntry only.
            if (auto *next = PriceEntry->findChild<QWidget *>(QStringLiteral("eQX")))
                FocusAndSelect(next);
            handled = true;
        } else if ((o == eDepot || o == eEmballage) && noShift &&
                   (key == Qt::Key_Return || key == Qt::Key_Enter ||
                    (key == Qt::Key_Right && o == eDepot && !eDepot->PopupVisible() &&
                     eDepot->cursorPosition() == eDepot->text().size()))) {
            // The picker's choice is taken, then the row goes on in the next edit.
            auto *picker = static_cast<TqoDBLookupEdit *>(o);
            if (picker->PopupVisible())
                picker->AcceptRow(picker);
            (o == eDepot ? static_cast<QWidget *>(eRayon) : eQteEmb)->setFocus();
            handled = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && noShift &&
                   (o == eRemiseQX || o == eRemise || o == ePalierPoints || o == ePalierValeur ||
                    o == ePalierDiviseur)) {
            // Both tier pages share this path; the method finds out from the edit which dataset it
            // belongs to.
            tierKey(static_cast<TqoDBEdit *>(o));
            handled = true;
        } else if (o == eQteEmb && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            ConfirmEmballage();
            handled = true;
        } else if ((o == eQteDot || o == eRayon) && noShift) {
            // The method says whether it used the key. A false lets the edit have it, so ordinary
            // typing and cursor moves inside the text still work.
            handled = placeKey(qobject_cast<QLineEdit *>(o), key);
        } else if (o == eQteEmb && noShift &&
                   ((key == Qt::Key_Left && eQteEmb->cursorPosition() == 0) ||
                    (key == Qt::Key_Right && eQteEmb->cursorPosition() == eQteEmb->text().size()))) {
            eEmballage->setFocus();
            handled = true;
        }
    });
    // True stops the key here. Otherwise it goes on to the control as usual.
    return handled || QWidget::eventFilter(o, e);
}

// ---- Commands --------------------------------------------------------------------------------

void TProductsF::btnEditClick()
{
    TDataSet *P = Data->Produits;
    if (P->State() == dsInsert || P->IsEmpty())
        return;
    QString ref = P->FieldByName(QStringLiteral("REF"))->AsString();
    if (!AskText(QStringLiteral("Veuillez introduire une nouvelle référence (Code) pour cet article"), ref))
        return;
    // Spaces around the reference are removed, and a reference left empty cancels the renaming.
    ref = ref.trimmed();
    if (ref.isEmpty())
        return;
    // Only REF is written and posted at once. The product's code, by which its rows are found,
    // does not change.
    P->Edit();
    P->FieldByName(QStringLiteral("REF"))->setAsString(ref);
    P->Post();
}

void TProductsF::DupliquerClick()
{
    TDataSet *P = Data->Produits;
    if (P->State() == dsInsert || P->IsEmpty())
        return;
    // A change in progress is posted first, so that the copy is made from the product as it is on
    // screen.
    if (P->State() == dsEdit)
        P->Post();
    PageProduit->setCurrentIndex(pgGeneral);
    Data->CopyProduct();
    PageInfos->setCurrentIndex(1);
    ensureInfoPage(1);
    // Same rule as in insertProduct: the reference is typed only where it is not given
    // automatically.
    const bool automatic =
        CompanyInt(QStringLiteral("FORMAT_PRODUIT")) != 0 || OptTypeGest[Gest::NumericProductCodes];
    (automatic ? static_cast<QWidget *>(eD) : static_cast<QWidget *>(eCodeArt))->setFocus();
}

void TProductsF::updateMarkingMenu()
{
    // Debut holds the code of the marked product, with 0 for none, and the whole menu follows from
    // it. Call this after each change of Debut.
    actMarquer->setText(Debut == 0 ? QStringLiteral("Marquer") : QStringLiteral("Fin de marquage"));
    actRemplacer->setEnabled(Debut != 0);
    actAnnuler->setEnabled(Debut != 0);
}

void TProductsF::MarquerClick()
{
    TDataSet *P = Data->Produits;
    // The first click marks the product and notes its nature, which ReplaceProductClick compares
    // later. Further clicks record the current product in Fin and keep the first mark until it is
    // cancelled.
    if (Debut == 0) {
        if (P->State() == dsInsert || P->IsEmpty())
            return;
        Debut = Data->CurrentCode();
        ND = P->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    } else {
        Fin = Data->CurrentCode();
    }
    updateMarkingMenu();
}

void TProductsF::AnnulerMarquageClick()
{
    Debut = 0;
    Fin = 0;
    updateMarkingMenu();
}

void TProductsF::ReplaceProductClick()
{
    TDataSet *P = Data->Produits;
    if (P->State() == dsInsert)
        throw Exception(QStringLiteral("Opération non supportée.\r\nArticle en mode création"));
    const int nature = P->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    // The two products must be of the same nature, with one exception: a marked kit (4) may be
    // replaced by an ordinary product (1). The reverse, a marked 1 and a current 4, is refused.
    if (!(nature == ND || (nature == 1 && ND == 4)))
        throw Exception(QStringLiteral("Opération non supportée."));
    const int code = Data->CurrentCode();
    if (code == Debut || Debut == 0)
        return;
    // The mark is copied, then cleared before the replacement runs, so a failed attempt leaves no
    // mark behind and the operator must mark the product again.
    const int origin = Debut;
    Debut = 0;
    Fin = 0;
    updateMarkingMenu();
    try {
        // The marked product comes first and its replacement second. The last value is 0 for equal
        // natures and 1 when a product replaces a kit.
        TDataProduitsF::RunProductProcedure(QStringLiteral("REPLACEPX"),
                                            {origin, code, nature == ND ? 0 : 1});
    } catch (const Exception &e) {
        // The folder says why when one of its rules refused the replacement.
        const QString why = FolderOwnText(e.Message);
        ShowMsg(QStringLiteral("L'opération de substitution de produit n'a pas abouti.") +
                (why.isEmpty() ? QString() : QStringLiteral("\r\r") + why));
        return;
    } catch (const std::exception &) {
        ShowMsg(QStringLiteral("L'opération de substitution de produit n'a pas abouti."));
        return;
    }
    ShowMsg(QStringLiteral("Opération de substitution de produit réussie"));
    // The replacement changes figures in the database behind the list, so the cached stocks are
    // dropped before the current row is read again.
    Data->ClearStockCache();
    RefreshRecordSafe(P);
}

bool TProductsF::storeForOpeningStock()
{
    TDataSet *P = Data->Produits;
    const int nature = P->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    // Only natures 1 and 2 have an opening stock, and the operator must be allowed to edit it.
    // Otherwise the product is left unsaved and the key that led here is dropped.
    if ((nature != 1 && nature != 2) || !CanEditInitialStock())
        return false;
    // A refused post throws, so the lines below run only for a stored product, whose code the
    // opening stock needs.
    P->Post();
    ScrollProducts();
    openStockInitOf(Data->CurrentCode());
    return Data->StockInitial->Active();
}

void TProductsF::keepOpeningStock()
{
    TDataSet *S = Data->StockInitial;
    // Nothing is pending unless a row is being changed or added, so this may be called freely
    // before any move.
    if (!S->Active() || !editing(S))
        return;
    // A lot-managed product's opening stock belongs to a lot: the operator says which
    // (cancelled, the product stays shown with what was typed).
    const int produit = S->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
    if (S->State() == dsInsert && S->FieldByName(QStringLiteral("LOT"))->AsInteger() == 0 &&
        IsLotManaged(produit)) {
        // Brings the text still in the edit into the row, so that Modified can tell a typed
        // quantity from a row that was merely opened.
        S->UpdateRecord();
        if (!S->Modified())
            return Data->KeepOpeningStock();
        const std::optional<int> lot = Service<ILotDialog>::Get()->OpenLots(produit, -1, this);
        // Stops the caller's move without storing anything, so the cursor stays on this product
        // and the typed row stays open.
        if (!lot)
            throw EAbort();
        S->FieldByName(QStringLiteral("LOT"))->setAsInteger(*lot);
    }
    // The lot, when one was needed, is already in the row at this point. The list row is read
    // again only if both datasets are at rest and the same product is still current, so no change
    // in progress is disturbed.
    Data->KeepOpeningStock();
    // The database made it the product's stock: its row in the list shows it.
    if (S->State() == dsBrowse && Data->Produits->State() == dsBrowse && Data->CurrentCode() == produit)
        RefreshRecordSafe(Data->Produits);
}

void TProductsF::openStockInitOf(int Code)
{
    // The previous product's typed stock is stored before the dataset is opened for another. If
    // the dataset is already open for this code, it is left as it is.
    keepOpeningStock();
    if (!Data->StockInitial->Active() ||
        Data->QStockInitial->ParamByName(QStringLiteral("PRODUIT"))->Value().toInt() != Code)
        Data->OpenStockInit();
}

void TProductsF::ModifPMP()
{
    TDataSet *P = Data->Produits;
    const int nature = P->FieldByName(QStringLiteral("NATURE"))->AsInteger();
    if (nature != 1 && nature != 2)
        return;
    // The opening stock belongs to a stored product: one being typed is stored first (refused,
    // it stays on screen with the reason and no stock is typed for it).
    if (P->State() == dsEdit || P->State() == dsInsert)
        P->Post();
    // Checked after the product is stored, so Enter in the quantity keeps the product even for
    // someone who may not edit its opening stock.
    if (!CanEditInitialStock())
        return;
    openStockInitOf(Data->CurrentCode());
    // The dialog works on the dataset just opened, with this window as parent. The product row is
    // read again afterwards because its stock figures may have changed.
    Service<IInitialStock>::Get()->EditInitialStock(Data->StockInitial, P, this);
    RefreshRecordSafe(P);
    // the card goes on with where the product is kept
    if (auto *depot = findChild<QWidget *>(QStringLiteral("eDepotDefaut")); depot && depot->isEnabled())
        QTimer::singleShot(0, depot, [depot] { depot->setFocus(); });
}

void TProductsF::MultiplierClick(int ButtonTag)
{
    // Builds the options page if needed, so that the buttons the menu hangs from exist.
    ensurePage(pgOptions);
    // Indexed by the tag given to each button in buildOptions. The order must be the same in both
    // places.
    static const char *columns[] = {"RECEP", "LIV", "MPRIXLIV", "MPRIXRECEP"};
    if (ButtonTag < 0 || ButtonTag > 3)
        return;
    // Noted even when the menu is not shown, since MultiplierItemClick depends on it and does
    // nothing while it is empty.
    FieldName = QString::fromLatin1(columns[ButtonTag]);
    if (isVisible() && MultButtons[ButtonTag])
        MMult->popup(MultButtons[ButtonTag]->mapToGlobal(QPoint(0, MultButtons[ButtonTag]->height())));
}

void TProductsF::MultiplierItemClick(int ItemTag)
{
    TDataSet *P = Data->Produits;
    if (FieldName.isEmpty() || P->IsEmpty())
        return;
    const double value =
        ProductRules::MultiplierValue(ItemTag, P->FieldByName(QStringLiteral("LONGUEUR"))->AsFloat(),
                                      P->FieldByName(QStringLiteral("LARGEUR"))->AsFloat(),
                                      P->FieldByName(QStringLiteral("EPAISSEUR"))->AsFloat(),
                                      P->FieldByName(QStringLiteral("POIDS"))->AsFloat());
    // A result of 0 is treated as no value: the multiplier already in the field is kept.
    if (value == 0)
        return;
    // The value is written but not posted, so the operator can still cancel it with the rest of
    // the card.
    if (!editing(P))
        P->Edit();
    P->FieldByName(FieldName)->setAsFloat(value);
}

void TProductsF::AddBarcode(const QString &Text)
{
    // The page is built first because its edit is emptied at the end, even when the code comes
    // from elsewhere than that edit.
    ensurePage(pgCB);
    const QString code = Text.trimmed();
    if (code.isEmpty() || Data->CurrentCode() == 0)
        return;
    if (!Data->CB->Active())
        Data->OpenCB();
    Data->CB->Append();
    Data->CB->FieldByName(QStringLiteral("CODEBARRE"))->setAsString(code);
    Data->CB->Post();
    // Emptied only after the post succeeded. A code that is refused stays in the edit to be
    // corrected.
    eNewCB->clear();
}

void TProductsF::GenerateBarcode()
{
    if (Data->CurrentCode() == 0)
        return;
    if (!Data->CB->Active())
        Data->OpenCB();
    // Raised for the time of the append and the post only. The small struct lowers it on the way
    // out, also when the post throws.
    BarcodeEntryActive = true;
    struct Lower {
        ~Lower() { BarcodeEntryActive = false; }
    } lower;
    Data->CB->Append();
    Data->CB->FieldByName(QStringLiteral("CODEBARRE"))->setAsString(DM->CodeABarres());
    Data->CB->Post();
}

// The discount and commission edits stand for their grid's cells: Enter goes to the next one
// and, past the last, stores the row and goes on to the row after it, a new one at the end.
void TProductsF::tierKey(TqoDBEdit *Edit)
{
    const bool discount = Edit == eRemiseQX || Edit == eRemise;
    // The edits in typing order. Which chain is used also decides which dataset is stored further
    // down.
    const QList<TqoDBEdit *> chain = discount
                                         ? QList<TqoDBEdit *>{eRemiseQX, eRemise}
                                         : QList<TqoDBEdit *>{ePalierPoints, ePalierValeur, ePalierDiviseur};
    const qsizetype at = chain.indexOf(Edit);
    // Enter in the points edit (position 0 of 3) goes to position 1. In the divisor edit, 2 + 1 is
    // not below 3, so the row is stored instead.
    if (at + 1 < chain.size()) {
        FocusAndSelect(chain.at(at + 1));
        return;
    }
    TDataSet *D = discount ? Data->Remises : Data->Paliers;
    if (!D->Active() || Data->CurrentCode() == 0)
        return;
    if (editing(D)) {
        // The focus has not left the edit, so its text must be pushed into the row before posting.
        D->UpdateRecord();
        D->Post();
    }
    // A discount is always followed by a new row. For commissions, Enter on row 2 of 3 goes to row
    // 3, and on row 3 of 3 it starts a new one.
    if (discount || D->RecNo() >= D->RecordCount())
        D->Append();
    else
        D->Next();
    FocusAndSelect(chain.first());
}

void TProductsF::ConfirmEmballage()
{
    ensurePage(pgEmballages);
    TDataSet *E = Data->EmbProduits;
    if (!E->Active())
        return;
    // On the blank row the picker says which packaging is meant; on any other row the row itself
    // is the one being changed and the picker is ignored.
    const bool placeholder =
        E->IsEmpty() || E->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
    const QVariant chosen = Data->Codes->FieldByName(QStringLiteral("Emballage"))->Value();
    if (placeholder && (chosen.isNull() || chosen.toInt() == 0))
        return;
    // read before the list moves to the packaging's row and the edit shows that row
    const double q = LineEditValue(eQteEmb);
    bool isNew = false;
    // When the packaging is already listed, the cursor moves to its row and the quantity is
    // changed there, so one packaging does not get two rows.
    if (placeholder)
        isNew = !E->Locate(QStringLiteral("EMBALLAGE"), chosen);
    TDataSet *P = Data->Produits;
    if (P->State() == dsEdit) {
        try {
            // The packaging row depends on the product, so a pending product change must be stored
            // first. If that fails with a standard exception, the packaging is not stored either.
            P->Post();
        } catch (const std::exception &) {
            return;
        }
    }
    // A quantity of 0 is not stored: the edit shows the row's own quantity again. Removing a
    // packaging is done with the delete button.
    if (q == 0) {
        if (!E->IsEmpty())
            eQteEmb->setText(E->FieldByName(QStringLiteral("QTE"))->AsString());
        return;
    }
    if (isNew) {
        E->Append();
        E->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Data->CurrentCode());
        E->FieldByName(QStringLiteral("EMBALLAGE"))->setValue(chosen);
        E->FieldByName(QStringLiteral("LINE"))->setAsInteger(E->RecordCount());
    } else {
        E->Edit();
    }
    E->FieldByName(QStringLiteral("QTE"))->setAsFloat(q);
    E->Post();
    // The move makes AfterScroll refill the quantity edit for the row reached, which is why the
    // typed value had to be read before.
    if (isNew)
        E->Last();
    else
        E->Next();
    Data->Codes->Edit();
    Data->Codes->FieldByName(QStringLiteral("Emballage"))->Clear();
    Data->Codes->Post();
    eEmballage->setFocus();
}

// The shelf and quantity edits of the places page: Enter and the arrows confirm the row and
// move, Esc clears the quantity, Left and Right at the ends of the text move between edits.
bool TProductsF::placeKey(QLineEdit *Edit, int Key)
{
    TDataSet *D = Data->Dotations;
    // With text selected, an arrow must first undo the selection as in any edit, so such a
    // position counts as neither the start nor the end.
    const bool atStart = Edit->cursorPosition() == 0 && !Edit->hasSelectedText();
    const bool atEnd = Edit->cursorPosition() == Edit->text().size() && !Edit->hasSelectedText();
    // Confirms the row, then moves one row down for 1 or up for -1. The dataset is tested again
    // because ConfirmDotation returns quietly when it is closed.
    const auto confirmAndMove = [this, D](int step) {
        ConfirmDotation();
        if (D->Active())
            step > 0 ? D->Next() : D->Prior();
    };
    if (Edit == eRayon) {
        switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            eQteDot->setFocus();
            return true;
        case Qt::Key_Escape:
            // Escape on the shelf sets the quantity to 0 and goes there. Nothing is stored until
            // Enter or a vertical arrow confirms the row.
            eQteDot->setText(QStringLiteral("0"));
            eQteDot->setFocus();
            return true;
        case Qt::Key_Left:
            if (!atStart)
                return false;
            eDepot->setFocus();
            return true;
        case Qt::Key_Right:
            if (!atEnd)
                return false;
            eQteDot->setFocus();
            return true;
        case Qt::Key_Up:
            confirmAndMove(-1);
            return true;
        case Qt::Key_Down:
            confirmAndMove(1);
            return true;
        default:
            return false;
        }
    }
    // From here on the key comes from the quantity edit. Right is not handled, as no edit follows
    // it; the key goes to the edit itself.
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        confirmAndMove(1);
        return true;
    case Qt::Key_Up:
        confirmAndMove(-1);
        return true;
    case Qt::Key_Escape:
        eQteDot->setText(QStringLiteral("0"));
        return true;
    case Qt::Key_Left:
        if (!atStart)
            return false;
        eRayon->setFocus();
        return true;
    default:
        return false;
    }
}

void TProductsF::ConfirmDotation()
{
    ensurePage(pgDepots);
    TDataSet *D = Data->Dotations;
    if (!D->Active())
        return;
    // what was typed, before the row moves and the edits follow it
    const QString shelf = eRayon->text();
    const double quantity = LineEditValue(eQteDot);
    const bool placeholder =
        D->IsEmpty() || D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger() == 2147483647;
    if (placeholder) {
        // A new place needs a depot, taken from the picker. Without one nothing is stored and the
        // typed shelf and quantity stay in the edits.
        const QVariant depot = Data->Codes->FieldByName(QStringLiteral("DEPOT"))->Value();
        if (depot.isNull())
            return;
        // The new row is for the depot outside any lot, hence lot 0. If depot 3 already has such a
        // row, that row is edited; otherwise one is appended for 3 and 0.
        if (D->Locate(QStringLiteral("TIERS;LOT"), QVariantList{depot, 0})) {
            D->Edit();
        } else {
            D->Append();
            D->FieldByName(QStringLiteral("PRODUIT"))->setAsInteger(Data->CurrentCode());
            D->FieldByName(QStringLiteral("TIERS"))->setValue(depot);
            D->FieldByName(QStringLiteral("LOT"))->setAsInteger(0);
        }
    } else {
        D->Edit();
    }
    // Written from the copies taken above: the search for the depot's row may have moved the
    // cursor, and AfterScroll then replaced the text of both edits.
    D->FieldByName(QStringLiteral("RAYON"))->setAsString(shelf);
    D->FieldByName(QStringLiteral("QTEINIT"))->setAsFloat(quantity);
    D->Post();
}

// ---- Refresh methods ---------------------------------------------------------------------------

void TProductsF::RefreshPrices()
{
    // The prices are read only while their page is in front and a stored product is current.
    // Otherwise they are read when the page is next opened.
    if (PageProduit->currentIndex() != pgPrix || Data->CurrentCode() == 0)
        return;
    TDataSet *X = Data->Prix;
    if (X->State() == dsEdit) {
        // A price being typed must survive the reading. Its row is identified by TARIF, and the
        // five editable values are kept in the order of the field list.
        const QVariant tarif = X->FieldByName(QStringLiteral("TARIF"))->Value();
        QVariantList kept;
        const QStringList fields = {QStringLiteral("NATURE"), QStringLiteral("MAXREMISE"),
                                    QStringLiteral("REMISE"), QStringLiteral("QX"), QStringLiteral("VALEUR")};
        for (const QString &f : fields)
            kept << X->FieldByName(f)->Value();
        // The change is given up before the rows are read again; the values kept above restore it
        // afterwards.
        X->Cancel();
        Data->OpenPrix();
        // The values go back into the same tariff's row, left in edit and not posted. If that
        // tariff is no longer there, they are dropped.
        if (X->Locate(QStringLiteral("TARIF"), tarif)) {
            X->Edit();
            for (int i = 0; i < fields.size(); ++i)
                X->FieldByName(fields[i])->setValue(kept[i]);
        }
    } else {
        Data->OpenPrix();
    }
}

void TProductsF::RefreshStock()
{
    // The test on the page also guarantees that the check box read below exists, since it is
    // created with that page.
    if (PageProduit->currentIndex() != pgDepots || Data->CurrentCode() == 0)
        return;
    Data->OpenStock(cbDisponible->isChecked() ? 1 : 0);
}

TDataSet *TProductsF::WindowDataSet(WindowData Role)
{
    // Null tells the caller that this window has nothing for the role, either because it is
    // unknown here or because the page that shows the list is not built.
    switch (Role) {
    case WindowData::Produits:
        return Data->Produits;
    // the lists of the definitions page, once it is built (it reads them then)
    case WindowData::Cuisine:
        return eD ? Data->Cuisine : nullptr;
    case WindowData::Familles:
        return eD ? Data->Familles : nullptr;
    case WindowData::PCX:
        return Data->PCX;
    default:
        return nullptr;
    }
}

void TProductsF::RememberCurrent(WindowData Role, const QVariant &Key)
{
    if (Role == WindowData::Produits)
        TheProduct = Key.toInt();
}

TDataSet *TProductsF::Produits()
{
    return Data->Produits;
}

NavigatorLink *TProductsF::CardNavigator()
{
    return AsNavigatorLink(Navigator);
}

QWidget *TProductsF::CodeArt()
{
    return eCodeArt;
}

QWidget *TProductsF::eDesignation()
{
    // Builds the definitions page if needed, so the caller gets a real edit even when the operator
    // has not opened that page.
    ensureInfoPage(1);
    return eD;
}

// ---- Closing ---------------------------------------------------------------------------------

void TProductsF::savePlacement()
{
    Registry r;
    // The splitter's state is binary, so it is written as Base64 text to fit in a string value.
    // restorePlacement decodes it the same way.
    if (r.OpenKey(PlacementKey, true))
        r.WriteString(QStringLiteral("Splitter"), QString::fromLatin1(Splitter->saveState().toBase64()));
}

void TProductsF::restorePlacement()
{
    // An empty value means no position was ever saved, and the proportions set in the constructor
    // stay.
    const QString s = Registry::readValue(PlacementKey, QStringLiteral("Splitter"));
    if (!s.isEmpty())
        Splitter->restoreState(QByteArray::fromBase64(s.toLatin1()));
}

void TProductsF::FormClose()
{
    if (m_closed)
        return;
    // Raised before anything is taken down: ScrollProducts, ensurePage and embedPage test it, so
    // the notifications sent while closing neither refresh nor rebuild the card.
    m_closed = true;
    savePlacement();
    // The embedded windows go before the datasets are closed, because the recipe editor works on
    // this window's product list. The pointers are then cleared, so embedPage returns null and not
    // a dead window.
    delete Nomenclature;
    Nomenclature = nullptr;
    delete Lots;
    Lots = nullptr;
    // Closes the client datasets found under Data; datasets of other classes are passed over here.
    for (TDataSet *d : Data->findChildren<TDataSet *>())
        if (qobject_cast<TClientDataSet *>(d))
            d->Close();
}

void TProductsF::closeEvent(QCloseEvent *e)
{
    // Runs the closing work before the base class handles the event. A second close finds m_closed
    // raised and does nothing more.
    Guarded([this] { FormClose(); });
    QWidget::closeEvent(e);
}

// ---- The sales editors' variant --------------------------------------------------------------

TMonProduit::TMonProduit(QWidget *parent) : TProductsF(parent)
{
    // The base constructor has already built the whole card, so this variant only renames the
    // window, gives it its own query and hides the list. The list's controls still exist, and the
    // inherited code can go on using them.
    setObjectName(QStringLiteral("MonProduit"));
    Data->ListSql = ProductListSql();
    // "PP" is the object name buildList gives to the panel holding the search boxes and the grid;
    // renaming it there would leave the list visible here.
    if (QWidget *list = findChild<QWidget *>(QStringLiteral("PP")))
        list->hide();
    GProduits->hide();
}

QString TMonProduit::ProductListSql() const
{
    // Opens the product columns without the list: as long as no product is coded -1, no row comes
    // back. FormShow likewise uses -1 to stand for no product.
    return QStringLiteral("SELECT *\rFROM PRODUITS\rWHERE CODE=-1");
}
