#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TPaymentDocumentList;
class TqoDataLink;
class TField;
class TThirdPartyPicker;
class TPartyCombo;

// What the import-file, disbursement-note and return windows share about their edits, lists, lock
// and navigator.
namespace PurchaseForms
{

TField *F(TDataSet *D, const char *Name); // the field, its name read as UTF-8
bool Editing(TDataSet *D);
// A value of the signed-in user's row (null when it has none).
QVariant AgentValue(const char *Name);

// An empty choice, then the rows of Sql (code, text).
QList<QPair<QVariant, QString>> CodeChoices(const QString &Sql);
// Fills a list with CodeChoices, keeping the code chosen.
void FillCodes(QComboBox *C, const QString &Sql);
// The suppliers (by name, the code as item data, an empty first item) of a purchase header.
void FillSuppliers(QComboBox *Combo);
// The suppliers a purchase header may take, found by code or by name.
void FillSuppliers(TPartyCombo *Combo);
// Refuses in French a purchase header written without its supplier.
void RequireSupplier(TDataSet *Header);

// The edit lock of a document whose author is in OwnerField and date in OPDATE; 0 when it may change.
int DocumentLockReason(TDataSet *Header, const char *OwnerField);
// Raises the lock refusal when the reason is not 0.
void RaiseLocked(int Reason);
// The number of the main window's tab holding W, 0 outside one.
int HostWindowNumber(const QWidget *W);
// The supplier-payments ribbon button is enabled (or no main window).
bool SupplierPaymentsOpen();
// Shows in Payments the payments of the document on Header (payment kind Kind, owed amount in AmountField),
// for the window Host. False, showing nothing, while the document is new, unstored or owes nothing.
bool ShowDocumentPayments(TPaymentDocumentList *Payments, const QWidget *Host, TDataSet *Header, int Kind,
                          const char *AmountField);

// The names shown beside the codes of a purchase document's costs, as calculated columns: an expense's
// cash desk or bank account (eCB), charge (eCHARGE) and allocation (eVentilation); a charge invoice's
// supplier (eFournisseur), creditor (eCompte), charge (eCharge), allocation (eDD) and amount with taxes
// (TTC). Kind names an allocation code. Before the datasets are opened.
void NameExpenses(TDataSet *Depenses, const std::function<QString(int)> &Kind);
void NameChargeInvoices(TDataSet *Charges, const std::function<QString(int)> &Kind);

// The authors' names of a list's rows, each read once while the list is open.
class TUserNames
{
public:
    QString Name(int Code);
    void Clear() { m_names.clear(); }

private:
    QHash<int, QString> m_names;
};

// The supplier picker (its code and name edits named CodeName and NameName), its debt and the date heading
// a document, made in this order so the tab key follows it.
struct SupplierHeader {
    TThirdPartyPicker *Supplier;
    QLabel *Balance;
    QDateEdit *Date;
};
SupplierHeader NewSupplierHeader(QWidget *Parent, const QString &CodeName, const QString &NameName);
// One row: the number, the supplier (then Extra when given), the debt and the date, each behind its caption.
void LayOutSupplierHeader(QHBoxLayout *Row, QWidget *Number, const SupplierHeader &H,
                          QWidget *Extra = nullptr);

} // namespace PurchaseForms
