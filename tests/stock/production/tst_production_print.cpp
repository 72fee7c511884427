// The production order and the production plan printed through the report runner with the
// templates beside the program: the order's lines and consumption, and what the plan needs.

#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "stock/production/DataFab.h"
#include "stock/production/DataSP.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ReportCapture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

// Takes a production order and a production plan through their data frames and checks the text of
// the PDF that the report runner writes for them. Both tests register a PickingRunner, fill the
// frame, take its PrintRequest(), pass that to RunReport() and read Bureau.pdf back from a folder
// under work. init() builds a fresh database and report setup before each test, and cleanup()
// takes them down in reverse order.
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
    QStringList errors;
    std::unique_ptr<ReportPrinting> printing;
    std::shared_ptr<PickingRunner> print(const QString &Template);
};

void TestProductionPrint::init()
{
    // Product 20 takes 3 of product 21 per unit (divider 1) and 100 of product 21 are in the
    // opening stock: planPrinted() looks for figures that follow from these.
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
    // Both tests run on the same object, so messages left by the first would otherwise count
    // against the second.
    errors.clear();
    printing = std::make_unique<ReportPrinting>(work.path(), errors);
}

void TestProductionPrint::cleanup()
{
    printing.reset();
    f.reset();
}

// Wraps the runner registered at the time of the call, so it has to run before ScopedService puts
// the wrapper in its place. Template also names the output folder under work in which the test
// then looks for Bureau.pdf.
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
    // The entry below sets just a quantity, so the product and its formula have to come from the
    // row current in Formules.
    QVERIFY(data.Formules->Locate("CODE;FORMULE", QVariantList{20, 1}));
    TDataFabF::LineEntry e;
    e.Quantity = 4;
    QCOMPARE(data.ConfirmerFab(e).What, TLineOutcome::Written);
    const TReportRequest request = data.PrintRequest();
    // The frame asks nothing: the window shows the runner's chooser.
    QVERIFY(picking->folder.isEmpty());
    RunReport(request);
    QVERIFY(picking->folder.contains(QStringLiteral("Reports/Fabrication")));
    const QString text = PdfText(work.filePath(QStringLiteral("Fabrication/Bureau.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Bon de production N° 1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Pain de campagne")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Page 1 / 1")), qPrintable(text));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

void TestProductionPrint::planPrinted()
{
    auto picking = print(QStringLiteral("Besoins"));
    ScopedService<IReportRunner> scoped(picking);
    TDataSPF data;
    data.OpenFabrication();
    QVERIFY(data.Formules->Locate("CODE", 20));
    QCOMPARE(data.ConfirmerFab(true, 10).What, TLineOutcome::Written);
    const TReportRequest request = data.PrintRequest();
    // QCOMPARE wants the same type on both sides, hence the cast to the base class.
    QCOMPARE(request.DataSet, static_cast<TDataSet *>(data.Lines));
    QVERIFY(picking->folder.isEmpty());
    RunReport(request);
    QVERIFY(picking->folder.contains(QStringLiteral("Reports/SP")));
    const QString text = PdfText(work.filePath(QStringLiteral("Besoins/Bureau.pdf")));
    // 10 loaves need 30 of flour, 100 in stock.
    QVERIFY2(text.contains(QStringLiteral("Farine T65")), qPrintable(text));
    // The need, 10 x 3 = 30, must stand directly before the stock of 100; the pattern accepts
    // whatever white space the text extraction puts between the two columns.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("30\\s+100"))), qPrintable(text));
}

QTEST_MAIN(TestProductionPrint)
#include "tst_production_print.moc"
