#include "documents/editor/NavigatorActions.h"

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"

#include <QTabWidget>

void TDocumentNavigator::Run(int Index) const
{
    bool go = true;
    Execute(Index, go);
    if (go)
        Navigator->ChData(Index);
}

void TDocumentNavigator::Execute(int Index, bool &Continue) const
{
    TqoDataSet *H = Header;
    switch (Index) {
    case 4:
        Continue = false;
        DoNew();
        break;
    case 5: {
        if (H->State() == dsInsert || H->IsEmpty()) {
            if (H->State() == dsInsert)
                H->Cancel();
            Continue = false;
            break;
        }
        if (CanDelete)
            CanDelete();
        const bool yes = MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?"),
                                mtConfirmation, mbYes | mbNo) == 6;
        if (!yes) {
            Navigator->setConfirmDelete(false);
            Continue = false;
        } else {
            // the bar asks again only for a document that had lines
            Navigator->setConfirmDelete(HasLines());
            if (DeleteLines)
                DeleteLines();
        }
        if (AfterQuestion)
            AfterQuestion();
        break;
    }
    case 6:
        if (H->IsEmpty()) {
            Continue = false;
            DoNew();
        } else {
            Continue = EditRuns;
            Pages->setCurrentIndex(1);
        }
        break;
    case 7:
        Continue = false;
        PostHeader();
        Refresh();
        break;
    case 10:
        Continue = false;
        Pages->setCurrentIndex(0);
        break;
    case 11: {
        Continue = false;
        if (H->IsEmpty())
            break;
        PostHeader();
        H->RefreshRecord();
        BindReportDocuments(H, ReportName);
        ::ReportFolder = ExeFolder + ReportFolder;
        auto runner = Service<IReportRunner>::Get();
        runner->SetLoadedDataSet(H);
        runner->SetReportFolder(::ReportFolder);
        runner->ShowModal();
        break;
    }
    default:
        break;
    }
}
