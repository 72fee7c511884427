#include "documents/DocumentsModule.h"

#include "core/datamodule/TDM.h"
#include "documents/payments/PaymentData.h"

void registerDocumentsModule()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // A user whose payments lock at once may change only his own last customer payment:
    // "his" ends when he signs out.
    TDM::AddSignOutStep([] { LastCustPayment = {}; });
}
