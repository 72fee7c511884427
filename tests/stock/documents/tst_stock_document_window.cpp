// The issue note window: its placement kept between openings. (Lines and comments typed, the
// product list, the line buttons and the barcode search, by keys through the main window:
// operator.tst_stock_windows.)

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/documents/StockDocumentData.h"
#include "stock/documents/StockDocumentForm.h"
#include "components/qoLookupWindow.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/DocumentEditor.h"
#include "documents/lineentry/RowDropDown.h"
#include "stock/documents/StockLineEntry.h"
#include "tests/stock/StockFixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>

// Opens document windows by name from the form registry and checks that one closed and opened
// again comes back as it was left. The stock module is registered once; a fresh fixture and an
// exposed issue note window are then set up for each row and torn down window first. The test
// drops that window, opens one of the row's kind, changes its size, index and focus, closes it,
// and looks for the same state in a second instance.
class TestStockDocumentWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void placementKept_data();
    void placementKept();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TStockDocumentForm> w;
};

void TestStockDocumentWindow::initTestCase()
{
    // init() and the test ask the registry for forms by class name, so registration has to come
    // before both.
    registerStockModule();
}

void TestStockDocumentWindow::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (30, 'SUC', 'Sucre', 1, 2)"),
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (32, 'SEL', 'Sel fin', 1, 1)")});
    QVERIFY(f->sign.folder.isValid());
    QWidget *created = FormRegistry::instance().create(QStringLiteral("TBonDeSortie"), nullptr);
    w.reset(qobject_cast<TStockDocumentForm *>(created));
    QVERIFY(w);
    QVERIFY(qobject_cast<TBonDeSortie *>(w.get()));
    w->resize(1100, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestStockDocumentWindow::cleanup()
{
    // The window goes before the fixture, whose folder it was opened on.
    w.reset();
    f.reset();
}

QTEST_MAIN(TestStockDocumentWindow)
void TestStockDocumentWindow::placementKept_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("issue notes") << "TBonDeSortie";
    QTest::newRow("transfers out") << "TBonDeCessionF";
    QTest::newRow("transfers received") << "TCRF";
}

void TestStockDocumentWindow::placementKept()
{
    QFETCH(QString, form);
    // The window from init() is dropped first, so the row's window is the one left to keep a
    // placement; for the issue note row both are the same class.
    w.reset();
    auto open = [&form] {
        auto *d = qobject_cast<TDocumentEditor *>(FormRegistry::instance().create(form, nullptr));
        d->show();
        return std::unique_ptr<TDocumentEditor>(d);
    };
    {
        auto d = open();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->setGeometry(120, 90, 1010, 640);
        d->ChangeIndex(2);
        d->Pages->setCurrentIndex(1);
        d->eCODE->setFocus();
        QTRY_VERIFY(d->eCODE->hasFocus());
        d->close();
    }
    // Opened again: where it was left, the number edit focused, the barcode searched.
    auto d = open();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // Size alone is compared, not the position 120, 90, which a window manager may shift.
    QTRY_COMPARE(d->geometry().size(), QSize(1010, 640));
    QVERIFY(d->IndexMenu);
    QList<int> checked;
    for (QAction *a : d->IndexMenu->actions())
        if (a->isChecked())
            checked << a->data().toInt();
    // Index 2 must be the single checked entry: none checked, or a second one beside it, fails
    // too.
    QCOMPARE(checked, QList<int>{2});
    // Unlike the first opening there is no setFocus here, so the window itself has to bring the
    // focus back to eCODE.
    d->Pages->setCurrentIndex(1);
    QTRY_VERIFY(d->eCODE->hasFocus());
}

#include "tst_stock_document_window.moc"
