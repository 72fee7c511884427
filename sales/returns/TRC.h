#pragma once

#include "documents/editor/DocumentEditor.h"
#include "sales/returns/RL_Data.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TAffecterDDF;
class TFTrouveBL;
class TLineEntryOverlay;
class TProGrid;
class TRecherche;
class TqoDataLink;

// What tells the return editor from the credit-note editor.
struct TRCVariant {
    int Tag;                  // the frame's series: 0 returns, 1 credit notes
    const char *Caption;      // "Bon de réintégration"
    const char *NumberLabel;  // "Bon N° :"
    const char *LinesPage;    // "Détails du retour"
    const char *ListTemplate; // "RL.sql" of "LocateQueries"
    const char *Reports;      // "RL": the templates' folder under "Reports"
    const char *StockReports; // without prices (the stock-only management), or nullptr
    bool Disbursements;       // the page "Débours"
    TFTrouveBL *(*Picker)(QWidget *Parent);
};

// Customer returns and credit notes: the list of the open fiscal year with its criteria,
// one document (header, lines typed or taken from delivery notes and invoices, vouchers)
// and its printing, on the document editor base. Only opened through TRLF and TAvoirsF.
class TRC : public TDocumentEditor
{
    Q_OBJECT
public:
    ~TRC() override;

    const TRCVariant V;
    TFDataRL *Data = nullptr;
    TFTrouveBL *FindBL = nullptr;
    int CodeRL = -1;
    QString SQLFile;

    QLineEdit *eNUMERO = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *ePrincipal = nullptr;
    QLineEdit *eDenomination = nullptr; // the customer by the start of its name
    QLineEdit *eProduit = nullptr;      // by reference, empty: every product
    QLineEdit *eProduitD = nullptr;     // by the start of its designation
    TProGrid *UDetails = nullptr;
    QLineEdit *rxClient = nullptr;
    QLabel *CustomerName = nullptr;
    QCheckBox *eNature = nullptr; // returns: "Comptabiliser"
    QComboBox *eRL = nullptr;     // credit notes: the kind
    QLineEdit *InfosComp = nullptr;
    QTabWidget *Corps = nullptr;
    TProGrid *GRL = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QLineEdit *ePMP = nullptr;
    QWidget *FooterRL = nullptr;
    QCheckBox *NoTva = nullptr;
    QWidget *LesBL = nullptr;
    QPushButton *FacturerBon = nullptr;
    TAffecterDDF *DeboursPage = nullptr;
    QWidget *VueProduit = nullptr;
    TProGrid *dbProd = nullptr;

    void DoNew() override;
    // Stores the line being typed and moves one line down (1) or up (-1); false when it
    // stopped on an editor.
    bool ConfirmRL(int Pas);
    void ScrollRL();
    void FindCriteria();
    void FacturerBonClick();
    void ChooseProduct();

    // ---- IBusinessForm / IDocumentForm ----------------------------------------------------
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    void ShowFirstPage() override;
    void PostHeader() override;
    // A header change not yet stored is stored before the window goes; a refusal keeps it.
    bool CanCloseTab() override;

protected:
    TRC(const TRCVariant &Variant, QWidget *parent);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The base's hooks: the number confirmed, the entry row's keys, the navigator. F4 stays
    // without effect here: the returns have no new-line key.
    void NumberConfirmed() override;
    void NewLineKey() override {}
    bool ConfirmLine(bool Forward) override { return ConfirmRL(Forward ? 1 : -1); }
    QWidget *LineFieldEdit(TLineField Field) const override;
    void ClearLine(QWidget *From) override;
    bool SearchEntered(QWidget *) override;
    void NavigatorAction(int Index, bool &Continue) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    TRC(const TRCVariant &Variant, TFDataRL *Frame, QWidget *parent);
    QWidget *buildList();
    // A criterion of the list set (an empty Value: any), the list searched again.
    void criterionChanged(const char *Field, const QVariant &Value);
    QWidget *buildDocument();
    void buildProductList();
    void placeLineEditors();
    void showTotals();
    void customerEntered();
    void corpsChanging(int Index);
    void printDocument();
    void deleteDocument();
    void clearEntry();
    void editHeader(const char *Field, const QVariant &Value);
    // The information typed handed to the header when it differs from the stored one.
    void takeInfos();

    TqoDataSet *m_criteria = nullptr;
    QLabel *m_totals[7] = {};
    int m_product = 0;
    int m_page = 0;
    bool m_busy = false;
};

class TRLF : public TRC
{
    Q_OBJECT
public:
    static const TRCVariant Variant;
    explicit TRLF(QWidget *parent = nullptr);
};

class TAvoirsF : public TRC
{
    Q_OBJECT
public:
    static const TRCVariant Variant;
    explicit TAvoirsF(QWidget *parent = nullptr);
};
