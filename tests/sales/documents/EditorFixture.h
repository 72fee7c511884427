#pragma once

// The signed-in folder with the report engine ready, for the sales editors driven by keys:
// a runner that prints one template by name into PDF files, and the key helpers.

#include "DocumentFixture.h"

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "core/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "components/Recherche.h"
#include "sales/documents/SalesEditor.h"

#include <QLineEdit>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The runner's dialog answered as an operator who picks the template Template in it.
class PickingRunner : public IReportRunner
{
public:
    explicit PickingRunner(std::shared_ptr<IReportRunner> Real, QString Template = QStringLiteral("BL"))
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
        m_real->PrintByName(m_template, QStringLiteral("Bureau"));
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

struct EditorFixture : DocumentFixture {
    QTemporaryDir work;
    std::unique_ptr<TfrDM> reports;
    std::unique_ptr<TrepForm> runnerForm;
    std::unique_ptr<TDataScript> script;
    QStringList errors;

    EditorFixture()
    {
        if (!ok)
            return;
        Registry::setFileName(work.filePath(QStringLiteral("registry.ini")));
        DefaultPrinterName = QStringLiteral("Imprimante par défaut");
        reports = std::make_unique<TfrDM>();
        runnerForm = std::make_unique<TrepForm>();
        script = std::make_unique<TDataScript>();
        RegisterReportScriptFunctions();
        registerReportRunnerService();
        SetGuardHandler([this](std::exception_ptr e) { errors << ExceptionText(e); });
    }
    ~EditorFixture()
    {
        SetGuardHandler(nullptr);
        Service<IReportRunner>::Unregister();
    }
};

inline void Type(QWidget *W, const QString &Text)
{
    QTest::keyClicks(W, Text);
}

inline void Key(QWidget *W, Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier)
{
    QTest::keyClick(W, K, M);
}

inline QWidget *Focused()
{
    return QApplication::focusWidget();
}

// A product line typed on the new-product row: reference, quantity, price, each with Enter.
inline void TypeLine(TSalesEditor &w, const QString &Ref, const QString &Qty, const QString &Price)
{
    QCOMPARE(Focused(), static_cast<QWidget *>(w.rxRef));
    Type(w.rxRef, Ref);
    Key(w.rxRef, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.QteEdit));
    Type(w.QteEdit, Qty);
    Key(w.QteEdit, Qt::Key_Return);
    QCOMPARE(Focused(), static_cast<QWidget *>(w.PUEdit));
    Type(w.PUEdit, Price);
    Key(w.PUEdit, Qt::Key_Return);
}
