#pragma once

#include "core/contracts/BusinessForm.h"
#include "purchasing/returns/RF_Data.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TBESource;
class TListCriteria;
class TLineEntry;
class TProGrid;
class TRecherche;
class TqoDataLink;

// Supplier returns and credit notes: the list of the open fiscal year and the document, its lines
// typed by hand or taken from the supplier's receipts and invoices through the picker.
class TThirdPartyPicker;

class TRFF : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    TRFF(const TRFKind &Kind, QWidget *parent = nullptr);
    ~TRFF() override;

    TRFData *Data = nullptr;
    TqoDataLink *WNavigator = nullptr;
    int TheCode = -1; // the header whose lines are loaded

    QTabWidget *MP = nullptr;    // list, document
    QTabWidget *Pages = nullptr; // lines, source
    TProGrid *GC = nullptr;
    TListCriteria *Criteres = nullptr;
    QLineEdit *eRF = nullptr;
    // the supplier by code (eFournisseur) and by name (eDENOMINATION)
    TThirdPartyPicker *Fournisseur = nullptr;
    QLineEdit *eFournisseur = nullptr;
    QLineEdit *eDENOMINATION = nullptr;
    QLabel *SF = nullptr;
    QDateEdit *eDATE = nullptr;
    QLineEdit *eFACTURE = nullptr;
    QLabel *lFACTURE = nullptr;
    QCheckBox *xStock = nullptr;
    QLineEdit *eINFOS = nullptr;
    QLabel *lTotaux = nullptr;
    TProGrid *rfGrid = nullptr;
    TRecherche *rxRef = nullptr;
    TRecherche *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    QLineEdit *PUEdit = nullptr;
    QToolButton *Minus = nullptr;
    TProGrid *VueProduit = nullptr; // the product list floating under the entry row
    QToolButton *Valider = nullptr;
    QWidget *SourcePage = nullptr;
    QPointer<TBESource> Source;
    TLineEntry *Entry = nullptr;

    // IBusinessForm
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    void PostHeader() override;

    void DoNew();
    void ScrollRF();
    bool ConfirmRF(int Step);
    void ClearEntry();
    void DeleteCurrentLine();
    // "Valider la sélection": the picker's lines with a quantity become lines of the document.
    void ValiderSelection();
    void ShowSource();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void WNavigatorExecute(int Index, bool &Continue);
    void DetailsScroll();
    void headerEdited();
    bool m_following = false;
    class TLineEntryRow *m_row = nullptr;
};

class TretoursF : public TRFF
{
    Q_OBJECT
public:
    explicit TretoursF(QWidget *parent = nullptr);
};

class TAvoirsFF : public TRFF
{
    Q_OBJECT
public:
    explicit TAvoirsFF(QWidget *parent = nullptr);
};

// Opens the returns and credit notes from their ribbon commands.
void registerSupplierReturns();
