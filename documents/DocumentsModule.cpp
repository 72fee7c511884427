/*
 * Registers the document payments and reference lists features once per process; repeated calls
 * return at the flag.
 */
#include "documents/DocumentsModule.h"

#include "documents/payments/Register.h"
#include "documents/references/Register.h"

void registerDocumentsModule()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerDocumentPaymentsFeature();
    registerReferenceListsFeature();
}
