// The production order and the production plan printed through the report runner with the
// templates beside the program: the order's lines and consumption, and what the plan needs.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "components/qoDataSet.h"
#include "core/SimpleDataSet.h"
#include "core/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "platform/Registry.h"
#include "stock/production/DataFab.h"
#include "stock/production/DataSP.h"
#include "tests/stock/StockFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
// The runner's dialog answered by printing one template of the folder.
class PickingRunner : public IReportRunner
{
public:
    PickingRunner(std::shared_ptr<IReportRunner> Real, QString Template)
        : m_real(std::move(Real)), m_template(std::move(Template))
    {
    }
    void SetLoadedDataSet(TDataSet *D) override { m_real->SetLoadedDataSet(D); }
    void SetReportFolder(const QString &F) override
    {
        Folder = F;
        m_real->SetReportFolder(F);
    }
    void PrintByName(const QString &File, const QString &Printer, int Copies) override
    {
        m_real->PrintByName(File, Printer, Copies);
    }
    int ShowModal() override
    {
        m_real->PrintByName(m_template, QStringLiteral("Atelier"));
        return 1;
    }
    void RouteOutputToPdf(const QString &F) override { m_real->RouteOutputToPdf(F); }
    QString Folder;

private:
    std::shared_ptr<IReportRunner> m_real;
    QString m_template;
};

QString pdfText(const QString &Pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestProductionPrint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void orderPrinted();
    void planPrinted();

private:
    std::unique_ptr<StockFixture> f;
    QTemporaryDir work;
    std::unique_ptr<TfrDM> reports;
    std::unique_ptr<TrepForm> runnerForm;
    std::unique_ptr<TDataScript> script;
    std::shared_ptr<PickingRunner> print(const QString &Template);
};

void TestProductionPrint::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain de campagne', 1)",
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'FAR', 'Farine T65', 1)",
               "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (21, 0, 100, 2)",
               "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')",
               "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
               "VALUES (20, 1, 1, 21, 3, 1, 0, 0)",
           });
    QVERIFY(f->sign.folder.isValid());
    Registry::setFileName(work.filePath(QStringLiteral("registry.ini")));
    reports = std::make_unique<TfrDM>();
    runnerForm = std::make_unique<TrepForm>();
    script = std::make_unique<TDataScript>();
    RegisterReportScriptFunctions();
    registerReportRunnerService();
}

void TestProductionPrint::cleanup()
{
    Service<IReportRunner>::Unregister();
    script.reset();
    runnerForm.reset();
    reports.reset();
    f.reset();
}

std::shared_ptr<PickingRunner> TestProductionPrint::print(const QString &Template)
{
    auto picking = std::make_shared<PickingRunner>(Service<IReportRunner>::Get(), Template);
    picking->RouteOutputToPdf(work.filePath(Template));
    return picking;
}

void TestProductionPrint::orderPrinted()
{
    auto picking = print(QStringLiteral("Fabrication"));
    ScopedService<IReportRunner> scoped(picking);
    TDataFabF data;
    data.OpenFormules();
    data.PrepareCriteria();
    data.NewOrder();
    data.PostFabrication(0);
    QVERIFY(data.Formules->Locate("CODE;FORMULE", QVariantList{20, 1}));
    TDataFabF::LineEntry e;
    e.Quantity = 4;
    QCOMPARE(data.ConfirmerFab(e), TDataFabF::Entry::Written);
    data.Print();
    QVERIFY(picking->Folder.contains(QStringLiteral("Reports/Fabrication")));
    const QString text = pdfText(work.filePath(QStringLiteral("Fabrication/Atelier.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Bon de production N° 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Pain de campagne")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page 1 / 1")), qPrintable(text));
    QVERIFY(f->refusals.isEmpty());
}

void TestProductionPrint::planPrinted()
{
    auto picking = print(QStringLiteral("Besoins"));
    ScopedService<IReportRunner> scoped(picking);
    TDataSPF data;
    data.OpenFabrication();
    QVERIFY(data.Formules->Locate("CODE", 20));
    QVERIFY(data.ConfirmerFab(true, 10));
    data.Print();
    QVERIFY(picking->Folder.contains(QStringLiteral("Reports/SP")));
    const QString text = pdfText(work.filePath(QStringLiteral("Besoins/Atelier.pdf")));
    // 10 loaves need 30 of flour, 100 in stock.
    QVERIFY2(text.contains(QStringLiteral("Farine T65")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("30\\s+100"))), qPrintable(text));
}

QTEST_MAIN(TestProductionPrint)
#include "tst_production_print.moc"
