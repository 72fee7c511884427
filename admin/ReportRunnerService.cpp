/*
 * Answers the IReportRunner service by passing calls on to the form repForm, and can send the
 * output of runs to PDF files instead. The form is looked up at each call, so registering the
 * service does not need it to exist. The PDF routing lives in the static TReportJob::OutputHook
 * and therefore holds for every job until it is removed.
 */
#include "admin/ReportRunnerService.h"

#include "admin/ReportJob.h"
#include "admin/TrepForm.h"
#include "admin/reports/PrintData.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/DataSet.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>

namespace
{

// A new file of Folder named after Base: Base.pdf, then Base-2.pdf, ...
QString nextPdf(const QString &Folder, QString Base)
{
    // A printer name such as "\\srv\HP" becomes "--srv-HP", so the file stays directly in Folder.
    for (QChar &c : Base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('-');
    if (Base.isEmpty())
        Base = QStringLiteral("default");
    QString file = QDir(Folder).filePath(Base + QStringLiteral(".pdf"));
    for (int n = 2; QFile::exists(file); ++n)
        file = QDir(Folder).filePath(Base + QStringLiteral("-%1.pdf").arg(n));
    return file;
}

void exportTo(Report &R, const QString &File)
{
    QString error;
    if (!R.exportToPdf(File, &error))
        throw Exception(error);
}

class ReportRunnerService final : public IReportRunner
{
public:
    void SetLoadedDataSet(TDataSet *DataSet) override { runner()->LoadedDataSet = DataSet; }
    // Sets a global and does not need the form, unlike the calls that go through runner().
    void SetReportFolder(const QString &Folder) override { ReportFolder = Folder; }
    void PrintByName(const QString &FileName, const QString &Printer, int Copies) override
    {
        runner()->PrintByName(FileName, Printer, Copies);
    }
    bool PrintOrPreview(const QString &FileName) override { return runner()->PrintOrPreview(FileName); }
    int ShowModal() override { return runner()->ShowModal(); }

    void RouteOutputToPdf(const QString &Folder) override
    {
        // An empty folder removes the hook, and output takes its usual way again.
        if (Folder.isEmpty()) {
            TReportJob::OutputHook = nullptr;
            return;
        }
        QDir().mkpath(Folder);
        // A file named after the printer; the custom reports' preview, which names none,
        // after the template's report.
        TReportJob::OutputHook = [Folder](Report &R, const ReportPreviewOptions &Options, bool Design) {
            // A request for the designer writes no file. The folder is captured by value because
            // the hook outlives this call.
            if (!Design)
                exportTo(R, nextPdf(Folder, Options.print.printerName.isEmpty() ? R.reportTemplate().name
                                                                                : Options.print.printerName));
        };
    }

private:
    static TrepForm *runner()
    {
        // A call made while the form does not exist ends in an exception naming the service, not
        // in a null pointer.
        if (!repForm)
            throw Exception(ServiceNotAvailableMessage(QString::fromLatin1(ServiceName)));
        return repForm;
    }
};

} // namespace

void registerReportRunnerService()
{
    Service<IReportRunner>::Register(std::make_shared<ReportRunnerService>());
}
