#pragma once

#include "core/services/PaymentDocument.h"
#include "documents/editor/DocumentEditor.h"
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

class TThirdPartyPicker;

// "Bon de débours": the notes of the open fiscal year, the note being entered and the supplier
// payments allocated to it, on the document editor base (a note has no lines).
class TBED : public TDocumentEditor, public IPaymentDocument
{
    Q_OBJECT
    Q_INTERFACES(IPaymentDocument)
public:
    explicit TBED(QWidget *parent = nullptr);
    ~TBED() override;

    TBEDData *Data = nullptr;
    QTabWidget *PageDesBE = nullptr; // the note (the base's Pages: the list, the note), its payments
    TProGrid *Grille = nullptr;
    TListCriteria *Criteres = nullptr;
    TRGFDOCUMENT *Mvt = nullptr;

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
    void rxFourChange() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    // IDocumentForm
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
    bool ShowPayments() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // The base's hooks: a new note, its number, the note shown again, the lock before its
    // deletion, the navigator back from the payments. F4 stays without effect: no lines.
    void NewDocument() override;
    int NextDocumentNumber() override;
    void ShowHeader() override { ScrollBR(); }
    void CheckLock() override;
    void PaymentsLeft() override;
    void NewLineKey() override {}

private:
    TBED(TBEDData *Frame, QWidget *parent);
    // The list of notes, the note's form, its edits written as they are left.
    QWidget *buildList();
    QWidget *buildNote();
    void writeAsLeft();
    void fillLists();
    void edited();
    bool m_following = false;
    QList<QWidget *> m_edits;
};
