#pragma once

// Printing in the tests: the report runner's dialog answered as an operator who picks a
// template, every job written as a PDF, and the text of a PDF read back.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The runner's dialog answered by picking Template (empty: the folder's first template).
class PickingRunner : public IReportRunner
{
public:
    explicit PickingRunner(std::shared_ptr<IReportRunner> Real, QString Template = {})
        : m_real(std::move(Real)), m_template(std::move(Template))
    {
    }
    void SetLoadedDataSet(TDataSet *D) override { m_real->SetLoadedDataSet(D); }
    void SetReportFolder(const QString &F) override
    {
        folder = F;
        m_real->SetReportFolder(F);
    }
    void PrintByName(const QString &File, const QString &Printer, int Copies) override
    {
        m_real->PrintByName(File, Printer, Copies);
    }
    int ShowModal() override
    {
        QString name = m_template;
        if (name.isEmpty()) {
            const QStringList t = QDir(folder).entryList({QStringLiteral("*.fr3")}, QDir::Files);
            name = t.isEmpty() ? QString() : QFileInfo(t.first()).completeBaseName();
        }
        if (!name.isEmpty())
            m_real->PrintByName(name, QStringLiteral("Bureau"));
        return 1;
    }
    void RouteOutputToPdf(const QString &F) override { m_real->RouteOutputToPdf(F); }
    QString folder;

private:
    std::shared_ptr<IReportRunner> m_real;
    QString m_template;
};

inline QString PdfText(const QString &Pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report engine as the program sets it up, the settings in Folder, every refusal a guard
// catches kept in Errors: what a test needs to print a document.
struct ReportPrinting {
    std::unique_ptr<TfrDM> reports;
    std::unique_ptr<TrepForm> runnerForm;
    std::unique_ptr<TDataScript> script;

    ReportPrinting(const QString &Folder, QStringList &Errors)
    {
        Registry::setFileName(QDir(Folder).filePath(QStringLiteral("registry.ini")));
        DefaultPrinterName = QStringLiteral("Imprimante par défaut");
        reports = std::make_unique<TfrDM>();
        runnerForm = std::make_unique<TrepForm>();
        script = std::make_unique<TDataScript>();
        RegisterReportScriptFunctions();
        registerReportRunnerService();
        SetGuardHandler([&Errors](std::exception_ptr e) { Errors << ExceptionText(e); });
    }
    ~ReportPrinting()
    {
        SetGuardHandler(nullptr);
        Service<IReportRunner>::Unregister();
    }
};

// One document printed by a test: the runner set up in a temporary folder, its dialog answered
// with Template (empty: the folder's first one), every job written as a PDF; Text() is what the
// paper says, Errors every refusal shown meanwhile.
struct PrintedToPdf {
    QTemporaryDir Work;
    QStringList Errors;
    ReportPrinting Printing{Work.path(), Errors};
    std::shared_ptr<PickingRunner> Picking;
    ScopedService<IReportRunner> Scoped;

    explicit PrintedToPdf(const QString &Template = {})
        : Picking(std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), Template)), Scoped(Picking)
    {
        Picking->RouteOutputToPdf(Work.filePath(QStringLiteral("pdf")));
    }
    QString Text() const { return PdfText(Work.filePath(QStringLiteral("pdf/Bureau.pdf"))); }
};
