#pragma once

#include <QIcon>

class IRefreshPass;

#include "core/contracts/BusinessForm.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTimer;
class TClientDataSet;
class TTypedAhead;
class TComPort;
class TDataSet;
class TFindVAC;
struct TTillOrderRing;
struct TTillRing;
class TProGrid;
class TqoButton;
class TqoDataLink;
class TregCaisseF;
class TTillLayout;
class TVACData;

// The till ("Salle"): one ticket at a time, of the counter or of a dining table; products
// rung up by barcode, list or tile; payment, printing and freeing of the table; kitchen
// slips, pole display and cash drawer; rooms and tables; ticket search.
class TVAC : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    bool SavesByOwnRules() const override { return true; }
    // The price typed in `e1` and not confirmed goes to the current line.
    void ApplyTypedValues() override;
    explicit TVAC(QWidget *parent = nullptr);
    ~TVAC() override;

    TVACData *Data = nullptr;
    TregCaisseF *Reglement = nullptr;
    QPointer<TFindVAC> FindBL;
    TTillLayout *Layout = nullptr;
    TqoDataLink *Navigator = nullptr;
    TComPort *Afficheur = nullptr, *TiroirCaisse = nullptr;
    TClientDataSet *Commande = nullptr; // the kitchen slip's record
    QTimer *Timer1 = nullptr;

    // ---- Pages ---------------------------------------------------------------------------
    QStackedWidget *PageDesBL = nullptr;
    QWidget *ListeDesBL = nullptr, *PageBL = nullptr, *TTables = nullptr;
    QTabWidget *SwitchBL = nullptr;
    QWidget *tComptoir = nullptr, *Configuration = nullptr, *TAlertes = nullptr;
    QStackedWidget *MainPanel = nullptr; // TVAC, TClients, TPX
    QWidget *PageTVAC = nullptr, *TClients = nullptr, *TPX = nullptr;
    QStackedWidget *Details = nullptr; // P_VC, DetailsReG, TabBCC
    QWidget *P_VC = nullptr, *DetailsReG = nullptr, *TabBCC = nullptr;
    QStackedWidget *InfosPanel = nullptr; // T0 "Ticket", ParentMenus, menu pages
    QWidget *T0 = nullptr, *ParentMenus = nullptr;

    // ---- Ticket page ---------------------------------------------------------------------
    QLabel *lDenomination = nullptr, *lNumero = nullptr, *lTotal = nullptr, *lTable = nullptr,
           *_Creance = nullptr;
    QDateEdit *DateBL = nullptr;
    QComboBox *eTarif = nullptr;
    QCheckBox *cbConception = nullptr;
    TqoButton *Transferer = nullptr;
    QLineEdit *eCB = nullptr;
    QLabel *lLigne = nullptr; // the current line: designation, quantity * price = amount
    QLineEdit *e1 = nullptr;  // the current line's price
    TProGrid *GTICKET = nullptr, *GPX = nullptr, *GClients = nullptr, *GStocks = nullptr, *GBCC = nullptr;
    QLineEdit *eREF = nullptr, *eREF_O = nullptr, *eD = nullptr, *ePrincipal = nullptr,
              *eDenomination = nullptr;
    QCheckBox *cbAutoRefresh = nullptr;
    QWidget *Tuiles = nullptr;

    // ---- Configuration page --------------------------------------------------------------
    QComboBox *Files = nullptr, *eCuisine = nullptr, *eKitchenList = nullptr, *PrintersList = nullptr;
    QCheckBox *cbPrint = nullptr, *StockDisponible = nullptr, *cbTuiles = nullptr, *cbMemoryPrint = nullptr,
              *cbCumul = nullptr, *cbEntireCommand = nullptr, *cxAfficheur = nullptr, *cxTirroir = nullptr;
    TqoButton *C_Afficheur = nullptr, *C_TirroirCaisse = nullptr;
    QLineEdit *eCMD = nullptr;
    QComboBox *PXPosition = nullptr, *CXPosition = nullptr;
    QDoubleSpinBox *ePX = nullptr, *eQX = nullptr;

    // ---- Window ----------------------------------------------------------------------------
    void FormShow();
    void FormClose();
    void LoadProperties() override;
    void SaveProperties();
    void RefreshData() override;
    // The shared lists the till shows, read again where their tables changed ("Chargement de :"
    // each one's name on the progress note).
    static void ReadSharedLists(const IRefreshPass &Pass);
    void ListReports();
    static QString SettingsKey();

    // ---- Tickets ---------------------------------------------------------------------------
    void SelectTable(int TableCode);
    void NouveauBon(int TableCode);
    void OpenBL(int CX, int TableCode);
    void LoadByNumber(int Numero);
    void ScrollBL(bool FromProgram = true);
    bool IsReady() const;
    void PostLine();
    bool IsTransfering = false;
    int TheCode = -1;

    // ---- Entry -----------------------------------------------------------------------------
    void InsertProduct(int Produit);
    void EnterBarcode(quint64 KeyTime = 0);
    // A character typed in the order entry; true when it was consumed.
    bool eCBKeyPress(QChar Key);
    void NewProduct(const QString &Barcode);
    void FindPX();
    void ListerClients();
    void AffecterTiers();
    void AffecterRemise();
    void MinusClick();
    void e1Enter();
    void e1Return();
    void ShowTicketPage();
    void ShowCustomerOrders();
    void PadKey(int VirtualKey);
    void UpdateBalanceLabel();

    // ---- Payment, printing, freeing --------------------------------------------------------
    void F10();
    void EncaisserClick();
    void F11();
    void F12();
    void ImprimerClick();
    void LibererClick();
    void TransfererClick();
    void RevenirClick();
    void ShowAllTables();
    void PrintTicket();
    void ConfigureTicket();
    bool PaymentShown() const;

    // ---- Kitchen slips ---------------------------------------------------------------------
    void ImprimerCuisine();
    void SelectKitchen();
    void SelectPrinter();
    void ConfigureKitchen();
    bool ChangingKitchenPrinter = false;

    // ---- Pole display and drawer -----------------------------------------------------------
    void SetDisplay(const QString &L1, const QString &L2);
    // "Le port « ttyUSB0 » est introuvable ou inutilisable : l'afficheur est désactivé."
    static QString PortDisabledText(TComPort *Port, bool Display);
    void Timer1Timer();
    void SendToPort(TComPort *Port, const QString &Text);
    void OpenDrawer();
    void cxAfficheurClick();
    void cxTirroirClick();
    void C_AfficheurClick();
    void C_TirroirCaisseClick();

    // ---- Search and held tickets -----------------------------------------------------------
    void FindTicket();
    void SelectBL();
    // Holding and recalling a ticket are not active at the till: the held list is loaded and
    // kept with the user's file, but no command fills it, so F2 and F3 are taken and do nothing.
    void MettreEnAttente() {}
    void AppelerTicket() {}
    QString TempoFile;
    static QString HeldTicketsFile(int User);

    // Reports printed through the runner; tests look at what went where.
    static QString TicketsFolder();
    static QString KitchenFolder();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void watchWidgets(QObject *Root);
    void ring(TTillRing &Entry);
    // A line of the customer's open order, its lot asked when the frame asks it.
    void ringOrderLine(TTillOrderRing &Entry);
    // The current line, after the question.
    void deleteCurrentLine();
    void ringOnce(TTillRing &Entry);
    // The datasets' change events: the band waits for the end of a ring, which shows it once.
    void bandChanged();
    // An unknown barcode: created when the user may and wants to; false when nothing is rung.
    bool unknownBarcode(TTillRing &Entry);
    void refreshAfterRing(bool FocusPrice);
    void buildPages();
    void buildTicketPage();
    void buildConfigurationPage();
    void buildPad(QWidget *Panel);
    void refreshLine();
    void enableControls(bool Ready);
    void focusEntry();
    // The till's tab shown again: the keys go back to "Commande :" unless the price was being
    // typed.
    void shownAgain();
    // The grid of the ticket's lines as the cashier left it (its columns' widths).
    void restoreTicketColumns();
    void storeTicketColumns();
    // The button of "Commande :" that opens the product search: three dots drawn.
    static QIcon EllipsisIcon(const QFont &Font);
    void backToTicket();
    void runGuarded(const std::function<void()> &Action);
    bool windowKey(int Key, Qt::KeyboardModifiers Mods);
    void bindForPrint();
    // The ticket and its lines read again from the folder, and shown.
    void showTicketAsStored();
    void loadHeldTickets();
    void positionnerTuiles();
    void maxValuesChanged();
    void selectPrixColumn(int Column);
    void selectClientColumn(int Column);
    bool m_shown = false;
    bool m_portsWarned = false;
    bool m_reloadLines = false;
    int m_controlsReady = -1; // the state enableControls last set (-1: never)
    int m_ringing = 0;
    // The keys typed on while a barcode is rung, held until it is dealt with.
    TTypedAhead *m_typedOn = nullptr;
    bool m_bandStale = false;
};
