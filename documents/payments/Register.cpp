#include "documents/payments/Register.h"

#include "core/datamodule/TDM.h"
#include "documents/payments/PaymentData.h"

void registerDocumentPaymentsFeature()
{
    // A user whose payments lock at once may change only his own last customer payment:
    // "his" ends when he signs out.
    TDM::AddSignOutStep([] { LastCustPayment = {}; });
}
