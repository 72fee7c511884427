/*
 * Runs bound statements as one transaction on the main connection, and prints a stored document in
 * two steps. BindDocumentForPrint refreshes and binds the header and returns a request; RunReport
 * hands that request to the report runner service. PrintDocument chains the two, and a closed
 * header travels through as an empty request that prints nothing.
 */
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"

#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include "platform/data/Statements.h"

void ExecuteInOneTransaction(const QList<TBoundStatement> &Statements)
{
    QSqlDatabase db = ConnectionByName(TDM::SQLConName);
    if (!db.transaction())
        throw Exception(SqlErrorText(db.lastError()));
    for (const TBoundStatement &s : Statements) {
        QSqlQuery q(db);
        bool ok = q.prepare(s.Sql);
        if (ok) {
            for (const QVariant &v : s.Values)
                q.addBindValue(v);
            ok = q.exec();
        }
        // A failed prepare lands here too, without binding values. The server's text is taken
        // before the rollback, and the throw keeps later statements from running.
        if (!ok) {
            const QString server = SqlErrorText(q.lastError());
            db.rollback();
            const QString known = KnownErrorText(server);
            throw Exception(known.isEmpty() ? server : known);
        }
    }
    // The commit itself can be refused; the rollback then ends the transaction, and the server's
    // text is raised without looking for a known wording.
    if (QSqlError e; !Statements::Commit(db, &e)) {
        const QString server = SqlErrorText(e);
        db.rollback();
        throw Exception(server);
    }
}

TReportRequest BindDocumentForPrint(TDataSet *Header, const QString &Kind, const QString &BoundName,
                                    bool CurrentOnly)
{
    if (!Header || !Header->Active())
        return {};
    if (!Header->IsEmpty()) {
        try {
            // Another kind of dataset is bound as it stands, without a re-read.
            if (auto *c = qobject_cast<TClientDataSet *>(Header))
                c->RefreshRecord();
        } catch (const Exception &) {
            // An unreadable record prints as it was read.
        }
    }
    BindReportDocuments(Header, BoundName, CurrentOnly);
    return {Header, DocumentReportFolder(Kind)};
}

void RunReport(const TReportRequest &Request, const QString &File)
{
    if (!Request)
        return;
    const auto runner = Service<IReportRunner>::Get();
    runner->SetReportFolder(Request.Folder);
    runner->SetLoadedDataSet(Request.DataSet);
    // The destructor also runs when the runner throws, so the runner does not keep a pointer to a
    // dataset its window may free.
    struct Clear {
        std::shared_ptr<IReportRunner> R;
        ~Clear() { R->SetLoadedDataSet(nullptr); }
    } clear{runner};
    if (File.isEmpty())
        runner->ShowModal();
    else
        runner->PrintByName(File);
}

void PrintDocument(TDataSet *Header, const QString &Kind, const QString &BoundName, const QString &File)
{
    // The document on screen is printed, whatever else its window's dataset lists.
    RunReport(BindDocumentForPrint(Header, Kind, BoundName), File);
}
