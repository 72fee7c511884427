/*
 * Carries a report run from its criteria row to its clean-up. TReportJob::Run appends the row in
 * DM->A, opens the queries in frDM->SQLReports, loads the template, calls Output and then
 * EndReportRun, even after a failure. The run's views are listed in the global ReportViewList,
 * which the macro replacement reads and EndReportRun resets. As the queries, the template and that
 * list are shared and not held by the job, one run has to end before the next begins.
 */
#include "admin/ReportJob.h"

#include "admin/ReportCosts.h"
#include "admin/ReportFiles.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/reports/_reports.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "platform/report/Report.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <set>

namespace
{

// Goes inside a regular expression's square brackets, so a "-" or "]" added here would need
// escaping. "$" counts as part of a name.
const QString identChars = QStringLiteral("A-Za-z0-9_$");

// The views being made, so that a script naming itself does not ask for itself again.
std::set<QString> &viewsInProgress()
{
    static std::set<QString> s;
    return s;
}

QString capitalized(const QString &name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace

void ReplaceWholeName(QStringList &Lines, const QString &Token, const QString &Replacement)
{
    // The token is escaped because "?" has a meaning in a pattern. The look-behind keeps "V?" from
    // matching inside "MYV?".
    QString pattern = QStringLiteral("(?<![%1])").arg(identChars) + QRegularExpression::escape(Token);
    // A token ending in "?" is already closed, so it gets no look-ahead; "VENTE" needs one, or it
    // would match the start of "VENTES".
    if (!Token.isEmpty() && (Token.back().isLetterOrNumber() || Token.back() == QLatin1Char('_')))
        pattern += QStringLiteral("(?![%1])").arg(identChars);
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    // In this form of replace() a "\1" in Replacement would be read as a captured group.
    for (QString &line : Lines)
        line.replace(re, Replacement);
}

void ReplaceReportMacros(QStringList &Source, bool ShowOriginalRef)
{
    if (ReportViewList) {
        const QString suffix = ReportViewSuffix();
        for (const QString &view : std::as_const(*ReportViewList)) {
            ReplaceWholeName(Source, view + QStringLiteral("#?"), view + suffix);
            ReplaceWholeName(Source, view + QStringLiteral("?"), view + suffix);
        }
    }
    StripSqlComments(Source);
    ReplaceAllText(Source, QStringLiteral("[UID]"), QString::number(UserCode));
    ReplaceAllText(Source, QStringLiteral("[DELEGUES]"), QStringLiteral("CLIENTS"));
    ReplaceAllText(Source, QStringLiteral("[MAXINT]"), QStringLiteral("2147483647"));
    ReplaceAllText(Source, QStringLiteral("[MININT]"), QStringLiteral("-2147483648"));
    // The accounts are read only for a text that asks for them.
    const auto account = [&Source](const QString &macro, QString (*value)()) {
        // The first line holding the macro is enough: ReplaceAllText treats the whole list, so the
        // account is read once at most. The return also ends the loop over a list that has just
        // been changed.
        for (const QString &line : std::as_const(Source))
            if (line.contains(macro, Qt::CaseInsensitive)) {
                ReplaceAllText(Source, macro, value());
                return;
            }
    };
    account(QStringLiteral("[CC]"), &CustomerAccount);
    account(QStringLiteral("[CTVA]"), &VatAccount);
    account(QStringLiteral("[CTIMBRE]"), &StampDutyAccount);
    account(QStringLiteral("[CTIC]"), &OtherTaxesAccount);
    // "REF_O AS REF" keeps the column name the template reads, which suits a select list. The
    // quoted macro below gives the bare column, for places where an alias cannot stand.
    ReplaceAllText(Source, QStringLiteral("[REF]"),
                   ShowOriginalRef ? QStringLiteral("REF_O AS REF") : QStringLiteral("REF"));
    ReplaceAllText(Source, QStringLiteral("[\"REF\"]"),
                   ShowOriginalRef ? QStringLiteral("REF_O") : QStringLiteral("REF"));
}

TQueryItem *OpenReportQuery(const QString &Name, const QString &Sql, bool Silent)
{
    TQueryItem *item = frDM->SQLReports->Query.Add();
    item->setName(Name);
    item->setSQL(Sql);
    item->DataSet->setObjectName(capitalized(Name));
    item->DataSet->setSQL(Sql);
    item->setDataSetName(capitalized(Name));
    try {
        // The item is in the collection before this point and stays there if opening fails, so the
        // caller gets an item either way and must test Active(), as Run does.
        item->DataSet->Open();
    } catch (const Exception &e) {
        if (!Silent) {
            const QString text = e.Message + QLatin1Char('\r') + Sql;
            if (QClipboard *cb = QGuiApplication::clipboard())
                cb->setText(text);
            ShowMsg(text);
        }
    }
    return item;
}

void MakeReportView(const QString &View, const QString &File,
                    const std::function<void(QStringList &)> &Filter)
{
    // The name becomes a file name and a view name: only a plain identifier does.
    if (!IsReportViewName(View) || File.isEmpty() || !QFileInfo::exists(File))
        return;
    // Upper-cased, so that two spellings of a view count as the same one in progress.
    const QString key = View.toUpper();
    if (viewsInProgress().count(key))
        return;
    viewsInProgress().insert(key);
    // Declared outside the try block so that the handler can show it; it is still empty if the
    // failure came before the lines were joined.
    QString sql;
    try {
        QStringList lines = ReadTemplateFile(File);
        ReplaceWholeName(lines, View + QStringLiteral("#?"), View + ReportViewSuffix());
        // The first pass settles the script's macros before the views it names are made; the
        // second replaces the names of views that are known only after that.
        Filter(lines);
        PrepareReportViews(lines);
        Filter(lines);
        sql = lines.join(QLatin1Char('\n'));
        QString error;
        if (!RunReportDdl(sql, &error))
            ShowMsg(error + QLatin1Char('\r') + sql);
    } catch (const Exception &e) {
        ShowMsg(e.Message + QLatin1Char('\r') + sql);
    }
    // Also reached after a caught Exception; a name left in the set would keep the view from being
    // made in later runs.
    viewsInProgress().erase(key);
}

void EndReportRun(const QVariant &RunCode, bool Always)
{
    // The queries go first because they read the views that are dropped next.
    if (frDM) {
        for (int i = 0; i < frDM->SQLReports->Query.Count(); ++i)
            frDM->SQLReports->Query.GetItem(i)->DataSet->Close();
        frDM->SQLReports->Query.Clear();
    }
    // Stays false if the drop throws. The criteria row's code names the run's views, so the row is
    // then kept unless Always is set.
    bool viewsGone = false;
    try {
        viewsGone = DropReportViews();
    } catch (const std::exception &) {
    }
    try {
        if ((viewsGone || Always) && DM && DM->A->Active() &&
            DM->A->Locate(QStringLiteral("CODE"), RunCode)) {
            DM->A->Delete();
            // The deletion is sent from here only if it is still pending and no AfterDelete
            // handler is set.
            if (DM->A->ChangeCount() > 0 && !DM->A->AfterDelete)
                DM->A->ApplyUpdates(0);
        }
    } catch (const std::exception &) {
        // The criteria row stays; the printout is not at stake.
    }
    ReportViewList.reset();
}

void TReportJob::Run(const std::function<bool(Report &R)> &Output) const
{
    // Done before the criteria row exists and outside the try block: if the post is refused, the
    // exception leaves with nothing to undo.
    if (PostPendingEdit && Document && (Document->State() == dsEdit || Document->State() == dsInsert))
        Document->CheckBrowseMode();
    if (!DM)
        throw Exception(QStringLiteral("Aucun dossier n'est ouvert."));
    // The new object is owned by the application and its pointer is not kept here; the lines below
    // count on frDM being set once it is built.
    if (!frDM)
        new TfrDM(QCoreApplication::instance());
    if (!ReportViewList)
        ReportViewList = std::make_unique<QStringList>();
    frDM->SQLReports->Event = MakeView;

    DM->AppendEvent();
    // Read while the new row is current; EndReportRun needs the code to find the row again after
    // DM->A may have moved.
    const QVariant runCode = DM->A->Fields().first()->Value();

    TReportCosts costs;
    // A failure is kept rather than thrown at once, so that the clean-up below runs on both paths
    // before the caller hears of it.
    std::exception_ptr failure;
    try {
        if (Prepare)
            Prepare();
        frDM->SQLReports->Query.Clear();
        for (const QString &line : ReadQueryList(QueryList)) {
            const Query query = QueryOf(line.trimmed());
            QStringList sql = ReadTemplateFile(query.File);
            // Blank lines at the end would hide the alias line.
            while (!sql.isEmpty() && sql.last().trimmed().isEmpty())
                sql.removeLast();
            if (sql.isEmpty())
                throw Exception(
                    QStringLiteral("La requête « %1 » ne contient aucune ligne.").arg(query.File));
            QString alias;
            // The alias line is not SQL and has to go before the text is used. Views come before
            // Filter, which replaces the names of the views made so far.
            TakeAlias(sql, alias);
            PrepareReportViews(sql);
            if (Filter)
                Filter(sql);
            const QString name = alias.isEmpty() ? query.Name : alias;
            costs.AddQuery(name, sql);
            TQueryItem *item = OpenReportQuery(name, sql.join(QLatin1Char('\n')), QuietQueries);
            if (item->DataSet->Active() && Document && Document->Active())
                if (TField *f = Document->FindField(QStringLiteral("FILTER")); f && !f->IsNull()) {
                    item->DataSet->setFilterOptions(foCaseInsensitive);
                    item->DataSet->setFilter(f->AsString());
                    item->DataSet->setFiltered(true);
                }
        }

        if (TemplateRequired && !QFileInfo::exists(Template))
            throw Exception(QStringLiteral("Le modèle d'impression « %1 » est introuvable.").arg(Template));
        QString error;
        // When the template is not required, a failed load is ignored and the run goes on to
        // Output.
        if (!frDM->Reports->loadFromFile(Template, &error) && TemplateRequired)
            throw Exception(error);
        frDM->PublishDataSets();
        // Needs both the cost columns gathered from each query and the loaded template, and must
        // come before Output fills the report.
        costs.Hide(*frDM->Reports);
        if (Output(*frDM->Reports))
            MarkPrinted(Document);
    } catch (...) {
        failure = std::current_exception();
    }

    // The report object outlives the run, so texts blanked for this user must be shown again even
    // after a failure.
    TReportCosts::Show(*frDM->Reports);
    EndReportRun(runCode, DeleteRowAlways);
    if (failure)
        std::rethrow_exception(failure);
}

void TReportJob::MarkPrinted(TDataSet *Document)
{
    if (!Document || !Document->Active() || Document->IsEmpty())
        return;
    TField *printed = Document->FindField(QStringLiteral("PRINTED"));
    // A null mark counts as not printed; a mark of 1 is left alone, so a reprint does not post the
    // document again.
    if (!printed || (!printed->IsNull() && printed->AsInteger() == 1))
        return;
    PrintingFlag = true;
    try {
        Document->Edit();
        printed->setAsInteger(1);
        Document->Post();
    } catch (const std::exception &) {
        // A refused post leaves the dataset in edit, and Cancel drops the change. If Edit itself
        // failed, there is nothing to cancel.
        if (Document->State() == dsEdit)
            Document->Cancel();
    }
    PrintingFlag = false;
}
