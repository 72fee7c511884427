// The production plan typed as the operator does: row keys from the bottom of the range, a
// quantity that is not above 0 refused, a row being typed dropped on closing, and printing
// handed to the report runner with the rows loaded.

#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "stock/production/DataSP.h"
#include "stock/production/SimulationProduction.h"
#include "tests/stock/StockFixture.h"

#include <QLineEdit>

namespace
{
// Takes the runner's place in printing() and notes what it is handed, without producing any
// output. Loaded is a borrowed pointer to the form's dataset. ShowModal() returns at once, so the
// test is not held up by a window.
class RunnerRecorder : public IReportRunner
{
public:
    TDataSet *Loaded = nullptr;
    QString Folder;
    int Shown = 0;
    void SetLoadedDataSet(TDataSet *D) override { Loaded = D; }
    void SetReportFolder(const QString &F) override { Folder = F; }
    void PrintByName(const QString &, const QString &, int) override {}
    int ShowModal() override { return ++Shown; }
    void RouteOutputToPdf(const QString &) override {}
};
} // namespace

// Works the plan window through real key events and reads table SP to see what was stored. Every
// test starts from a new database and a newly shown form, which is why the first row typed can be
// found under the key -2147483647.
class TestSimulation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsTypedByKeys();
    void closingDropsTheRowBeingTyped();
    void printing();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TSPF> form;
    void type(const QString &ref, const QString &qte);
};

void TestSimulation::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{"INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain', 1)",
                       "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'SUC', 'Sucre', 1)",
                       "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')",
                       "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (20, 1, 1, 21, 2)"});
    QVERIFY(f->sign.folder.isValid());
    form = std::make_unique<TSPF>();
    form->resize(900, 500);
    form->show();
    // The typed keys depend on keyboard focus, which the form's fields can take only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(30);
}

void TestSimulation::cleanup()
{
    form.reset();
    f.reset();
}

// Enters one row: reference, Return, quantity, Return. The first Return must move the focus to the
// quantity; if it does not, this helper stops there and the calling test carries on, already
// marked as failed.
void TestSimulation::type(const QString &ref, const QString &qte)
{
    QTest::qWait(30);
    QVERIFY(form->eREF->isVisible());
    form->eREF->setFocus();
    QTest::keyClicks(form->eREF, ref);
    QTest::keyClick(form->eREF, Qt::Key_Return);
    QVERIFY(form->QteEdit->hasFocus());
    // Typing then replaces any quantity already in the field.
    form->QteEdit->selectAll();
    QTest::keyClicks(form->QteEdit, qte);
    QTest::keyClick(form->QteEdit, Qt::Key_Return);
    QTest::qWait(30);
}

void TestSimulation::rowsTypedByKeys()
{
    type(QStringLiteral("PA"), QStringLiteral("0"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM SP WHERE CODE<>2147483647"), 0);
    QVERIFY(form->QteEdit->hasFocus());
    // The refused entry leaves its reference in the field, and keyClicks() would add to it.
    form->eREF->clear();
    type(QStringLiteral("PA"), QStringLiteral("12"));
    type(QStringLiteral("PA"), QStringLiteral("3"));
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    QVERIFY(q.exec("SELECT CODE, PRODUIT, FORMULE, QTE FROM SP WHERE CODE<>2147483647 ORDER BY CODE"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1,%2,%3,%4")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toInt())
                    .arg(q.value(3).toDouble());
    // Keys count up from one above the smallest 32-bit integer, so sorting by CODE gives the order
    // of typing. Formula 1 was filled in without being typed.
    QCOMPARE(rows, (QStringList{"-2147483647,20,1,12", "-2147483646,20,1,3"}));
    // A row's quantity changed in place.
    QVERIFY(form->Data->Lines->Locate("CODE", -2147483647));
    // With false the current row is changed; no row is added.
    QVERIFY(form->Data->ConfirmerFab(false, 5));
    QCOMPARE(f->value("SELECT QTE FROM SP WHERE CODE=-2147483647").toDouble(), 5.0);
    QVERIFY(f->refusals.isEmpty());
}

void TestSimulation::closingDropsTheRowBeingTyped()
{
    type(QStringLiteral("PA"), QStringLiteral("2"));
    QVERIFY(form->Data->Lines->Locate("CODE", -2147483647));
    // The 99 is set but never posted, so after closing the database must still hold 2.
    form->Data->Lines->Edit();
    form->Data->Lines->FieldByName("QTE")->setAsFloat(99);
    form->close();
    QCOMPARE(f->value("SELECT QTE FROM SP WHERE CODE=-2147483647").toDouble(), 2.0);
}

void TestSimulation::printing()
{
    auto runner = std::make_shared<RunnerRecorder>();
    ScopedService<IReportRunner> scoped(runner);
    form->NavigatorExecute(11);
    QCOMPARE(runner->Shown, 1);
    QCOMPARE(runner->Loaded, static_cast<TDataSet *>(form->Data->Lines));
    // Accepts the folder with or without its closing slash.
    QVERIFY(runner->Folder.endsWith(QStringLiteral("Reports/SP")) ||
            runner->Folder.endsWith(QStringLiteral("Reports/SP/")));
}

QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
