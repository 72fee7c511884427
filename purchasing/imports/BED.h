#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/services/PaymentDocument.h"
#include "purchasing/imports/BED_Data.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TProGrid;
class TListCriteria;
class TRGFDOCUMENT;
class TqoDataLink;

// "Bon de débours": the notes of the open fiscal year, the note being entered and the supplier
// payments allocated to it.
class TThirdPartyPicker;

class TBED : public QWidget, public IBusinessForm, public IDocumentForm, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm IPaymentDocument)
public:
    explicit TBED(QWidget *parent = nullptr);
    ~TBED() override;

    TBEDData *Data = nullptr;
    TqoDataLink *WNavigator = nullptr;
    QTabWidget *PageDesBE = nullptr; // the note, its payments
    QTabWidget *Pages = nullptr;     // list, note
    TProGrid *Grille = nullptr;
    TListCriteria *Criteres = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;

    QLineEdit *eNUMERO = nullptr;
    QDateEdit *eDATE = nullptr;
    // the supplier and the customer, each by code and by name
    TThirdPartyPicker *Fournisseur = nullptr;
    QLabel *lDette = nullptr;
    TThirdPartyPicker *Client = nullptr;
    QComboBox *eCharge = nullptr;
    QLineEdit *eNBC = nullptr;
    QDateEdit *eDATEBC = nullptr;
    QLineEdit *eFACTURE = nullptr;
    QDateEdit *eDATEFACTURE = nullptr;
    QLineEdit *ePU = nullptr;
    QLineEdit *eQX = nullptr;
    QLineEdit *eMATRICULE = nullptr;
    QLineEdit *eCHAUFFEUR = nullptr;
    QPlainTextEdit *eINFOS = nullptr;
    QComboBox *eMP = nullptr;
    QLabel *lEtabli = nullptr;
    QLabel *lAssocie = nullptr; // "Associé à :"
    QLabel *lMontant = nullptr;
    QCheckBox *xDette = nullptr;

    // IBusinessForm
    void PrepareData() override;
    void NavigatorExecute(int Index) override;
    void rxFourChange() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override { return nullptr; }
    void PostHeader() override;
    // IPaymentDocument: kind 7
    int PaymentThirdParty() const override;
    int PaymentDocumentKind() const override { return 7; }
    qint64 PaymentDocumentKey() const override;
    double PaymentAmount() const override;
    void PaymentsChanged() override;

    void ScrollBR();
    // Moves to "Règlements"; false (and the form stays) without a note of a positive amount.
    bool ShowPayments();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void WNavigatorExecute(int Index, bool &Continue);
    void fillLists();
    void edited();
    bool m_following = false;
    QList<QWidget *> m_edits;
};
