#include "purchasing/imports/Register.h"

#include "core/contracts/FormRegistry.h"
#include "core/datamodule/DataSetAccess.h"
#include "purchasing/imports/BED.h"
#include "purchasing/imports/BEI.h"

void registerImportFilesFeature()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows({{"TBED", "Bon de débours", "DeboursClick", true},
                                             {"TBEI", "Dossiers d'importation", "ImportationsClick", true}});
    // What the main window re-reads as the windows open or come back: the disbursement note
    // shown is read again unless it is being typed.
    using namespace Rereads;
    FormRegistry::instance().declareRefresh(
        {{"TBED",
          {Lists({"Caisses", "CaissesBanques", "Charges", "ChargesBE", "CX", "TX", "FC"}),
           Call(&IBusinessForm::rxFourChange),
           [](const IRefreshPass &Pass) {
               TDataSet *bed = Pass.Own(WindowData::BED);
               if (!bed)
                   return;
               DataSetAccess *ds = Pass.Data();
               const auto st = ds->StateOf(bed);
               if (st == DataSetAccess::stEdit || st == DataSetAccess::stInsert || ds->IsEmpty(bed))
                   return;
               const QVariant code = ds->FieldValue(bed, QStringLiteral("CODE"));
               ds->RefreshRecord(bed);
               ds->Locate(bed, QStringLiteral("CODE"), code);
           }}},
         {"TBEI", {Call(&IBusinessForm::RefreshData)}}});
    FormRegistry &forms = FormRegistry::instance();
    forms.registerForm<TBEI>(QStringLiteral("TBEI"));
    forms.registerForm<TBED>(QStringLiteral("TBED"));
}
