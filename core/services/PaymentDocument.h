#pragma once

#include <QtGlobal>
#include <QtPlugin>

class QObject;

// The document a payments panel settles. A document editor that opens the payments
// panel on its "Règlements" page implements it; the panel asks its opener through it.
class IPaymentDocument
{
public:
    virtual ~IPaymentDocument() = default;
    virtual int PaymentThirdParty() const = 0;     // CLIENTS.CODE
    virtual int PaymentDocumentKind() const = 0;   // the payment document kinds 0 to 8
    virtual qint64 PaymentDocumentKey() const = 0; // the document's CODE
    virtual double PaymentAmount() const = 0;      // what the document asks (TotalTTC)
    // The payments changed: the document re-reads what depends on them.
    virtual void PaymentsChanged() {}
};
#define IPaymentDocument_iid "vorna.IPaymentDocument/1"
Q_DECLARE_INTERFACE(IPaymentDocument, IPaymentDocument_iid)

inline IPaymentDocument *PaymentDocumentOf(QObject *Opener)
{
    return qobject_cast<IPaymentDocument *>(Opener);
}
