#include "admin/ReportRunnerService.h"

#include "admin/TrepForm.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/data/DataSet.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>

namespace
{

class ReportRunnerService final : public IReportRunner
{
public:
    void SetLoadedDataSet(TDataSet *DataSet) override { runner()->LoadedDataSet = DataSet; }
    void SetReportFolder(const QString &Folder) override { ReportFolder = Folder; }
    void PrintByName(const QString &FileName, const QString &Printer, int Copies) override
    {
        runner()->PrintByName(FileName, Printer, Copies);
    }
    bool PrintOrPreview(const QString &FileName) override { return runner()->PrintOrPreview(FileName); }
    int ShowModal() override { return runner()->ShowModal(); }

    void RouteOutputToPdf(const QString &Folder) override
    {
        if (Folder.isEmpty()) {
            TrepForm::OutputHook = nullptr;
            return;
        }
        QDir().mkpath(Folder);
        TrepForm::OutputHook = [Folder](Report &R, const QString &PrinterName, bool) {
            QString base = PrinterName;
            for (QChar &c : base)
                if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
                    c = QLatin1Char('-');
            if (base.isEmpty())
                base = QStringLiteral("default");
            QString file = QDir(Folder).filePath(base + QStringLiteral(".pdf"));
            for (int n = 2; QFile::exists(file); ++n)
                file = QDir(Folder).filePath(base + QStringLiteral("-%1.pdf").arg(n));
            QString error;
            if (!R.exportToPdf(file, &error))
                throw Exception(error);
        };
    }

private:
    static TrepForm *runner()
    {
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
