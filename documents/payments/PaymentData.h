#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include "core/datamodule/DataFrame.h"

class TClientDataSet;
class TDataSet;
class TDataSource;
class TField;
class TqoDataSet;
class TSimpleDataSet;
class TSQLQuery;

// Amounts of payments are kept by the database with 4 decimals: what remains to pay and what
// is allocated are worked out on those exact units, never on floating-point sums.
using TMoney = qint64; // ten-thousandths
TMoney ToMoney(double Value);
TMoney ToMoney(const QVariant &Value);
double FromMoney(TMoney Value);

// Shows the amount fields of a dataset with thousands and 2 decimals.
void ShowAsMoney(TDataSet *DataSet, const QStringList &Fields);

// Run once a payment's transaction committed: a balance that the payment met held by another
// workstation had its movement kept aside (SOLDES_ATTENTE), and the balances are read from
// their rows alone. Adds what is kept to the rows, in a short transaction of its own; a row
// still held elsewhere keeps its part for the next movement. Never refuses: the payment is
// stored either way.
void FoldKeptBalances();

// Who paid or was paid last by this user: the lock of payments lets a user whose delay is 0
// change only that payment.
struct TLastPayment {
    int Tiers = 0;
    int Code = 0;
    bool Is(int tiers, int code) const { return Code != 0 && Tiers == tiers && Code == code; }
};
// The customer payment saved last since the user signed in (cleared when signing out).
extern TLastPayment LastCustPayment;
// The supplier payment saved last since the program started.
extern TLastPayment LastSuppPayment;

// What differs between the customer's and the supplier's payments.
struct TPaymentSide {
    bool Customer = true;
    QString Table;         // REGLEMENT_C, REGLEMENT_F
    QString DetailsTable;  // DETAILS_C, DETAILS_F
    QString DetailsKey;    // the allocation's payment column: CODE, REGLEMENT
    QString SeriesColumn;  // the number series: PREFIXE, EXERCICE
    QString DocumentsSql;  // the third party's documents still to be paid
    QString TotalTemplate; // "LocateQueries/RGC.Total.sql"
    TLastPayment *Last = nullptr;
};

// The data of one payment being entered, its allocations and the third party's documents
// still to pay: numbering, keys, dates, the lock, and what the database keeps read back after
// every save. TC_RG (customers) and TF_RG (suppliers) are its two sides.
class TPaymentData : public TDataFrame
{
    Q_OBJECT
public:
    ~TPaymentData() override;

    const TPaymentSide &Side() const { return m_side; }

    TSQLQuery *QRG_ = nullptr;
    TqoDataSet *RG_ = nullptr;
    TDataSource *dsRG = nullptr;
    TSQLQuery *QD = nullptr;
    TqoDataSet *Details = nullptr;
    TDataSource *dsDetails = nullptr;
    TSimpleDataSet *Documents = nullptr;
    TDataSource *dsDocuments = nullptr;
    TClientDataSet *Criteria = nullptr; // TX, TDOCUMENT, NUMERODOC, MONTANT
    TSimpleDataSet *TotalRG = nullptr;

    // The next number of the open fiscal year's series (1 for the first).
    int NouveauNumero();
    // Saves the payment being entered: a payment without number gets its key and number (I
    // when above 0, else the next one) first.
    void PostRG(int I);
    // A kind of document to pay (not an advance), of the payment's third party.
    bool IsRG(int TDocument, int TX) const;
    void OpenDocuments();
    void OpenDetails();
    // Whether the allocation lines shown are those of payment Code (-1: a payment not saved yet,
    // which has none).
    bool DetailsShownFor(int Code) const;
    // Whether the signed-in user may delete (or change) this payment: 0 allowed, 1 another
    // user's payment, 2 too old or not the user's last one.
    int CanRG() const;
    // Loads one payment (Code -1: none, ready for a new one).
    void OpenPayment(int Code);

    // The payment's figures, exact.
    TMoney Amount() const;      // RECU - RENDU, or MONTANT
    TMoney NotAffected() const; // amount - REGLEMENT
    TMoney Avance() const;
    int Tiers() const;
    int Code() const;
    bool HasPayment() const;
    // The third party's row in the shared list (balance), re-read.
    TDataSet *ThirdParties() const;

    // The amount that a double-click on the current row of Documents allocates, before any
    // line is written (0: nothing). The payment row must be current.
    virtual TMoney HandAllocation(int Kind, TMoney Solde) const = 0;
    // What the amount becomes once the line is written and the payment re-read.
    virtual TMoney AfterHandAllocation(int Kind, TMoney Allocated) const = 0;
    // Whether a hand allocation of Amount is written.
    virtual bool Allocates(int Kind, TMoney Amount) const { return Amount != 0; }
    // Allocates the current row of Documents by hand; returns the amount as last set (0:
    // the allocated lines are to be shown).
    TMoney AffecterPiece(int Numero);
    // What remains to pay on the current row of Documents.
    TMoney DocumentSolde() const;
    // Appends one allocation line and saves it.
    void AppendDetail(int Kind, int DocumentCode, int Echeance, TMoney Amount);
    // The payment's row read again from the database.
    void RefreshPayment();
    // Once the operator action that saved or deleted a payment committed: what a balance held
    // by another workstation kept aside is added to it, and the third party's row is read
    // again. Nothing while the action is still open.
    void SettleBalances();

    // Labels.
    static QString StateLabel(int Etat);
    virtual QString KindLabel(int Kind) const = 0;

    // The answer to "Un règlement portant les mêmes références existe déjà": whether another
    // payment of the same third party carries this reference.
    bool ReferenceExists(const QString &Reference) const;

signals:
    // A customer payment of no amount was refused: the window puts the cursor back in the amount.
    void AmountRefused();
    // The third party's balance moved and was read again: the window shows it anew.
    void BalanceChanged();

protected:
    TPaymentData(const TPaymentSide &Side, QObject *parent);

    void RG_BeforeOpen(TDataSet *DataSet);
    void RG_AfterInsert(TDataSet *DataSet);
    void RG_BeforePost(TDataSet *DataSet);
    void RG_CalcFields(TDataSet *DataSet);
    void SaveMe(TDataSet *DataSet);
    void DeleteMe(TDataSet *DataSet);
    virtual void DetailsCalcFields(TDataSet *DataSet) = 0;
    virtual void DocumentsCalcFields(TDataSet *DataSet) = 0;
    // The columns whose change a locked payment refuses.
    virtual QStringList LockedColumns() const = 0;

    TPaymentSide m_side;

private:
    // Whether a save or a deletion wrote since the balances were last settled.
    bool m_balancesMoved = false;

    // Folds what a committed save or deletion kept aside; false when there is nothing to do yet.
    bool foldMoved();
    void enforceDates();
    void enforceLock();
    void enforceAmount();
};

// The text a locked payment's change is refused with.
QString PaymentLockedText();
// The text a payment of no amount is refused with: a customer's (received) or a supplier's (paid).
QString NoPaymentAmountText(bool Customer = true);
