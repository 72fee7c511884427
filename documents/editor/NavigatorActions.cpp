/*
 * Answers the buttons of a document window's navigator. The navigator calls Execute before its own
 * step: Continue set to false suppresses that step, and left true lets it run. Optional callbacks
 * replace or surround the standard handling, but DoNew, PostHeader and Refresh are called untested
 * where an action needs them.
 */
#include "documents/editor/NavigatorActions.h"

#include "components/qoDataLink.h"
#include "core/dialogs/qoMessages.h"
#include "documents/DocumentActions.h"
#include "platform/data/DataSet.h"

#include <QStackedWidget>

void TNavigatorActions::Run(int Index) const
{
    // the navigator hands the action to its OnExecute (Execute) before its own step
    Navigator->ChData(Index);
}

void TNavigatorActions::deleteDocument(bool &Continue) const
{
    TDataSet *H = Header;
    // A document still being inserted is just cancelled, with no lock, question or deletion of
    // lines.
    if (H->State() == dsInsert || H->IsEmpty()) {
        if (H->State() == dsInsert)
            H->Cancel();
        Continue = false;
        return;
    }
    if (CanDelete)
        CanDelete();
    if (MsgDlg(DeleteQuestion, mtConfirmation, mbYes | mbNo) != 6) {
        Navigator->setConfirmDelete(false);
        Continue = false;
        return;
    }
    // the bar asks again only for a document that had lines
    Navigator->setConfirmDelete(HasLines && HasLines());
    // The lines go before the navigator deletes the header, and after HasLines was read, since
    // deleting them may change its answer.
    if (DeleteLines)
        DeleteLines();
}

void TNavigatorActions::Execute(int Index, bool &Continue) const
{
    if (BeforeAction)
        BeforeAction();
    TDataSet *H = Header;
    switch (Index) {
    case 4:
        Continue = false;
        DoNew();
        break;
    case 5:
        if (Delete) {
            Continue = false;
            Delete();
            break;
        }
        deleteDocument(Continue);
        if (AfterDeleteAsked)
            AfterDeleteAsked();
        break;
    case 6:
        if (Edit) {
            Continue = false;
            Edit();
        } else if (H->IsEmpty() && NewWhenEmpty) {
            Continue = false;
            DoNew();
        } else {
            Continue = EditRuns && !H->IsEmpty();
            Pages->setCurrentIndex(1);
        }
        break;
    case 7:
        Continue = false;
        if (Post) {
            Post();
            break;
        }
        PostHeader();
        Refresh();
        break;
    case 10:
        // SearchRuns can only narrow Continue: a false on entry stays false.
        Continue = Continue && SearchRuns;
        if (ShowList)
            ShowList();
        else
            Pages->setCurrentIndex(0);
        break;
    case 11:
        Continue = false;
        if (Print) {
            Print();
            break;
        }
        // An empty header normally prints nothing; with PrintsNewDocument one being inserted goes
        // on, to be posted and then printed.
        if (H->IsEmpty() && !(PrintsNewDocument && H->State() == dsInsert))
            break;
        PostHeader();
        PrintDocument(H, ReportKind, BoundName);
        break;
    default:
        break;
    }
}
