#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/services/ProductCard.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class TDataProduitsF;
class TDataSet;
class TDataSource;
class TEDBImage;
class TGMCheckBox;
class TProGrid;
class TRecherche;
class TqoDBEdit;
class TqoDBLookupEdit;
class TqoDataLink;
class TqoRich;

// "Produits": the product file. The list of products (read on demand, in the server's
// order) and the card of the current one with its pages: general information, options,
// barcodes, sale prices, commissions, suppliers, recipes, packaging, places, lots and
// picture. Rows are written by the record frame `Data`; stock figures are the database's.
class TProductsF : public QWidget, public IBusinessForm, public IProductCard
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IProductCard)
public:
    explicit TProductsF(QWidget *parent = nullptr);
    ~TProductsF() override;

    // Page indexes of PageProduit.
    enum Page {
        pgGeneral = 0,
        pgOptions,
        pgCB,
        pgPrix,
        pgCommissions,
        pgFournisseurs,
        pgNomenclatures,
        pgEmballages,
        pgDepots,
        pgLots,
        pgPhoto,
        PageCount
    };

    TDataProduitsF *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    int Debut = 0;                   // the product marked for replacement
    int ND = 0;                      // its nature
    int Fin = 0;                     // the code current when marking ended
    int Produit = -1;                // the code last shown
    int TheProduct = 0;              // kept by the main window while it re-reads the list
    QString FieldName;               // the multiplier column chosen by a multiplier button
    QWidget *Nomenclature = nullptr; // the embedded recipe editor, when available
    QWidget *Lots = nullptr;         // the embedded lot dialog, when available

    // Head
    TqoDBEdit *eCodeArt = nullptr; // "CodeArt"
    TRecherche *RechRef = nullptr;
    TqoDBEdit *eRefO = nullptr;
    QToolButton *btnEdit = nullptr;
    TqoDBLookupEdit *eNature = nullptr;
    TGMCheckBox *cbLot = nullptr;
    QWidget *NaturePanel = nullptr;
    QTabWidget *PageProduit = nullptr;
    QTabWidget *PageInfos = nullptr;
    // General page
    TqoDBEdit *eD = nullptr; // "eDesignation"
    TqoDBLookupEdit *eFamille = nullptr;
    TqoDBLookupEdit *eMarque = nullptr;
    TqoDBEdit *eQteInit = nullptr;
    TqoDBEdit *ePrixInit = nullptr;
    TGMCheckBox *cbDeletion = nullptr;
    TqoRich *eRich = nullptr;
    TqoRich *eInfos = nullptr;
    // Options page
    QToolButton *MultButtons[4] = {};
    QWidget *DeliveryPricePanel = nullptr;
    QMenu *MMult = nullptr;
    // Barcodes page
    TProGrid *GCB = nullptr;
    QLineEdit *eNewCB = nullptr;
    QToolButton *btnGenerer = nullptr;
    // Prices page
    QTabWidget *PricePanel = nullptr;
    TProGrid *GPrix = nullptr;
    TqoDBLookupEdit *eNaturePrix = nullptr;
    QWidget *PriceEntry = nullptr;
    TqoDBEdit *eValeur = nullptr;
    TProGrid *GRemises = nullptr;
    TqoDBEdit *eRemiseQX = nullptr, *eRemise = nullptr;
    // Commissions, suppliers, packaging, places, photo
    TProGrid *GPaliers = nullptr;
    TqoDBEdit *ePalierPoints = nullptr, *ePalierValeur = nullptr, *ePalierDiviseur = nullptr;
    TProGrid *GFournisseurs = nullptr;
    TqoDBLookupEdit *eFournisseur = nullptr, *eFournisseurCode = nullptr;
    TProGrid *GEmballages = nullptr;
    TqoDBLookupEdit *eEmballage = nullptr;
    QLineEdit *eQteEmb = nullptr;
    TProGrid *GDotations = nullptr;
    TqoDBLookupEdit *eDepot = nullptr;
    QLineEdit *eRayon = nullptr;
    QLineEdit *eQteDot = nullptr;
    QCheckBox *cbDisponible = nullptr;
    TEDBImage *Photo = nullptr;
    // List
    QSplitter *Splitter = nullptr;
    TProGrid *GProduits = nullptr;
    TRecherche *rxRef = nullptr, *rxD = nullptr, *rxRef_O = nullptr, *rechCodeBarre = nullptr;
    // Marking menu
    QMenu *MarqueeMenu = nullptr;
    QAction *actMarquer = nullptr, *actAnnuler = nullptr, *actDupliquer = nullptr, *actRemplacer = nullptr;

    // The main window's refresh methods and datasets.
    void RefreshPrices() override;
    void RefreshStock() override;
    void CreateNatures() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    void RememberCurrent(WindowData Role, const QVariant &Key) override;
    bool ShowsSharedList(const QString &Name) const override;

    // What the sales editors use of the card.
    TDataSet *Produits() override;
    NavigatorLink *CardNavigator() override;
    QWidget *CodeArt() override;
    QWidget *eDesignation() override;

    void FormShow();
    void ScrollProducts();
    void MvtProducts(QObject *Sender, int Index, bool &Continue);
    bool PageProduitChanging(int NewIndex);
    void PageProduitChange();
    void btnEditClick();
    void DupliquerClick();
    void MarquerClick();
    void AnnulerMarquageClick();
    void ReplaceProductClick();
    void ModifPMP();
    // What was typed in the opening stock of the product shown is kept before another product
    // is shown (posted; a refusal keeps it typed and the product shown).
    void keepOpeningStock();
    // A product being typed stored so that its opening stock can be typed; false when it has
    // none (a service, a kit).
    bool storeForOpeningStock();
    void openStockInitOf(int Code);
    void MultiplierClick(int ButtonTag);
    void MultiplierItemClick(int ItemTag);
    void AddBarcode(const QString &Text);
    void GenerateBarcode();
    void ConfirmEmballage();
    void tierKey(TqoDBEdit *Edit);
    void ConfirmDotation();
    bool placeKey(QLineEdit *Edit, int Key);
    void ApplyFilter(const QString &Filter);
    void FormClose();

    // Whether the form applies its rights again at the next show (tests change them).
    void ApplyRights();

protected:
    // A variant (the sales editors' one-product card) changes the list statement.
    virtual QString ProductListSql() const;
    virtual bool ShowsProductList() const { return true; }
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The reference, original reference or designation search waiting for its key's echo.
    QTimer *m_seekLater = nullptr;
    QPointer<QWidget> m_seekBox;
    QString m_seekField, m_seekText;

    void createListSources();
    void buildCard(QWidget *host);
    QTabWidget *buildPages(QWidget *card);
    void buildNavigator();
    void buildMarkingMenu();
    void buildHead(QWidget *host);
    QWidget *buildGeneral();
    void buildDefinitions(QWidget *Page);
    void buildInfos(QWidget *Page);
    void buildOptions(QWidget *Page);
    QToolButton *deleteButton(QWidget *Parent, const QString &Name, TDataSet *D, const QString &Question,
                              bool HasPlaceholder);
    QToolButton *appendButton(QWidget *Parent, const QString &Name, TDataSet *D);
    void buildBarcodes(QWidget *Page);
    void buildPrices(QWidget *Page);
    void buildCommissions(QWidget *Page);
    void buildSuppliers(QWidget *Page);
    void buildPackaging(QWidget *Page);
    void buildPlaces(QWidget *Page);
    void buildPhoto(QWidget *Page);
    void buildList(QWidget *host);
    // The pages not on the first screen are built the first time they are shown or needed.
    void ensurePage(int Page);
    void ensureInfoPage(int Index);
    void finishPage(QWidget *Page);
    void applyDefinitionRights();
    void applyOptionRights();
    void applyPriceRights();
    void openActivePage();
    void openLotsPage();
    // The embedded window of page pgLots or pgNomenclatures, built when first needed.
    QWidget *embedPage(int Page);
    // Re-reads a shared list that a page built now shows.
    void readSharedList(TDataSet *List);
    void setPageVisible(int Page, bool Visible);
    bool pageVisible(int Page) const;
    void insertProduct();
    void updateMarkingMenu();
    void savePlacement();
    void restorePlacement();

    bool m_shown = false;
    bool m_closed = false;
    bool m_inScroll = false;
    int m_lastPage = 0;
    bool m_pageBuilt[PageCount] = {true};
    TDataSource *dsFM = nullptr, *dsEmballages = nullptr, *dsDepots = nullptr, *dsFamilles = nullptr,
                *dsMarques = nullptr, *dsNaturesP = nullptr, *dsCuisine = nullptr, *dsTIC = nullptr,
                *dsTMarge = nullptr;
};

// The one-product card of the delivery-note and invoice editors: the product card without
// its list, on an empty statement; the editor inserts the product it needs.
class TMonProduit : public TProductsF
{
    Q_OBJECT
public:
    explicit TMonProduit(QWidget *parent = nullptr);

protected:
    QString ProductListSql() const override;
    bool ShowsProductList() const override { return false; }
};
