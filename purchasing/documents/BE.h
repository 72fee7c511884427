#pragma once

#include "core/BusinessForm.h"
#include "purchasing/documents/BE_Data.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TLineEntry;
class TProGrid;
class TRecherche;
class TqoDataLink;

// "Bon d'entrée": the goods receipts of the open fiscal year and the receipt being entered,
// its lines typed over the grid's current row. Everything is written by the frame `Data`.
class TBE : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    explicit TBE(QWidget *parent = nullptr);
    ~TBE() override;

    TDM_BE *Data = nullptr;
    TqoDataLink *WNavigator = nullptr;
    int TheCode = -1;

    QTabWidget *MP = nullptr;        // list, document
    QTabWidget *xpDetails = nullptr; // lines, costs
    TProGrid *GC = nullptr;
    QLineEdit *eCODE = nullptr;
    QToolButton *btnEdit = nullptr;
    QDateEdit *eDATE = nullptr;
    QComboBox *TiersCode = nullptr;
    QLabel *lTotaux = nullptr;
    TProGrid *GrilleBE = nullptr;
    QWidget *pEntry = nullptr;
    TRecherche *rxREF = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QLineEdit *eTVA = nullptr;
    QLineEdit *rxAutres = nullptr;
    QLineEdit *remise = nullptr;
    QToolButton *Minus = nullptr;
    QToolButton *NewLine = nullptr;
    QCheckBox *TTCHT = nullptr;
    TProGrid *dbProd = nullptr; // the floating product list
    TLineEntry *Entry = nullptr;

    // IBusinessForm
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    void TiersCodeChange() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;

    void DoNew();
    void Renumber();
    void ScrollBR();
    bool ConfirmQX(bool Forward);
    void FocusNewLine();
    void ClearEntry(bool ClearVat);
    void DeleteCurrentLine();

    // The lot wizard of a new line of a lot-managed product, in a tab of its own.
    void SelectLots();
    void BE_AcceptLots(QObject *Wizard);
    int WindowNumber() const;

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildCharges(QWidget *parent);
    void WNavigatorExecute(int Index, bool &Continue);
    void DetailsBEScroll();
    void ScrollProduct();
    void supplierChosen();
    void dateChosen();
    void showTotals();
    bool m_following = false;
};
