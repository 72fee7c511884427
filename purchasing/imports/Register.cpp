#include "purchasing/imports/Register.h"

#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI.h"
#include "purchasing/returns/RF.h"

void registerImportsAndReturns()
{
    registerImportFiles();
    registerDisbursementNotes();
    registerSupplierReturns();
}
