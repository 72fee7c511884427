// The production order window: the recipes' list under the floating entry with a line written
// after a click, the consumption page of a computed cost, and the registered command. (The
// recipe copy, the bar dropping it, the deletion's questions, by keys through the main window:
// operator.tst_production_day.)

#include "components/RxToolEdit.h"
#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "documents/lineentry/RowDropDown.h"
#include "core/datamodule/SimpleDataSet.h"
#include "stock/StockModule.h"
#include "stock/production/DataFab.h"
#include "stock/production/DataNomenclature.h"
#include "stock/production/Fabrication.h"
#include "stock/production/Nomenclatures.h"
#include "tests/stock/StockFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

// Drives the production order window with keys and clicks, then reads the result from the
// database. open shows the window and starts an order, and typeLine enters a line by reference and
// quantity; the consumption test needs both, in that order, because its page stays closed until a
// line exists. Between steps settle lets the window finish what it does after an event. The window
// is destroyed before the fixture whose database it uses.
class TestFabricationWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void productListDropsUnderTheRow();
    void consumptionPage();
    void registeredCommandOpensTheWindow();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TFabF> form;
    void open();
    void typeLine(const QString &ref, const QString &qte);
    // Runs the event loop for 30 ms. Simulated keys are delivered at once, but posted events and
    // timers need the loop to run before their effect can be checked.
    void settle() { QTest::qWait(30); }
};

void TestFabricationWindow::init()
{
    // One PAIN (20) takes 2 of SUC (21), of which there are 100 at 10, so its components cost 2 ×
    // 10 = 20 until the consumption is changed.
    f = std::make_unique<StockFixture>(
        1, QStringList{
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (20, 'PAIN', 'Pain', 1)",
               "INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (21, 'SUC', 'Sucre', 1)",
               "INSERT INTO STOCKINITIAL (PRODUIT, LOT, QTE, PRIX) VALUES (21, 0, 100, 10)",
               "INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (20, 1, 'Base')",
               "INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE, DIVIDER, LOT, GROUPE) "
               "VALUES (20, 1, 1, 21, 2, 1, 0, 0)",
               "UPDATE ENTREPRISE SET TYPEGEST=128", // the cost is computed (bit 7)
           });
    QVERIFY(f->sign.folder.isValid());
}

void TestFabricationWindow::cleanup()
{
    form.reset();
    f.reset();
}

void TestFabricationWindow::open()
{
    form = std::make_unique<TFabF>();
    form->resize(1100, 650);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The checks below describe the state this must lead to: the second page shown, number 1
    // because the database has no order yet, and the box ticked for a computed cost.
    form->NavigatorExecute(4);
    settle();
    QCOMPARE(form->Pages->currentIndex(), 1);
    QCOMPARE(form->NumFab->text(), QStringLiteral("1"));
    QVERIFY(form->SaisieAuto->isChecked());
}

// Works only for a reference that leads to PAIN, since the description is checked before Return is
// pressed; "PA" is enough. Return in the reference moves to the quantity, and Return there
// confirms the line, with no stop at the cost, which is hidden.
void TestFabricationWindow::typeLine(const QString &ref, const QString &qte)
{
    settle();
    QVERIFY(form->rxRef->isVisible());
    form->rxRef->setFocus();
    QTest::keyClicks(form->rxRef, ref);
    QCOMPARE(form->rxD->text(), QStringLiteral("Pain"));
    QTest::keyClick(form->rxRef, Qt::Key_Return);
    QVERIFY(form->QteEdit->hasFocus());
    QVERIFY(!form->PUEdit->isVisible()); // the cost is the database's
    QTest::keyClicks(form->QteEdit, qte);
    QTest::keyClick(form->QteEdit, Qt::Key_Return);
    settle();
}

// The recipes' list drops down under the entry row while a search edit is typed in, never takes
// the focus, hides with Esc or when the focus leaves the searches, and a click chooses.
void TestFabricationWindow::productListDropsUnderTheRow()
{
    open();
    settle();
    TRowDropDown *list = form->VueProduits;
    QVERIFY(!list->isVisible());
    form->rxRef->setFocus();
    QTest::keyClicks(form->rxRef, QStringLiteral("P"));
    QTRY_VERIFY(list->isVisible());
    QVERIFY(form->rxRef->hasFocus());
    // The edit is mapped to screen coordinates to compare it with the list's geometry. The list
    // may open below or above the edit, but must not cover it.
    const QRect row(form->rxRef->mapToGlobal(QPoint(0, 0)), form->rxRef->size());
    QVERIFY(list->geometry().top() > row.bottom() || list->geometry().bottom() < row.top());
    QTest::keyClick(form->rxRef, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(form->QteEdit->hasFocus());

    // Esc moved the focus to the quantity and left the typed "P" in place, so both are put back
    // before the list is tried again.
    form->rxRef->setFocus();
    form->rxRef->clear();
    QTest::keyClicks(form->rxRef, QStringLiteral("P"));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(form->rxRef->text(), QStringLiteral("P"));
    // The point is half a row below the title, the middle of the first recipe. It goes to the
    // viewport, which is the widget that receives the mouse in a scroll area.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(20, list->PaintedTitleHeight() + list->RowHeight() / 2));
    QCOMPARE(form->rxRef->text(), QStringLiteral("PAIN"));
    QCOMPARE(form->rxD->text(), QStringLiteral("Pain"));
    QTRY_VERIFY(form->QteEdit->hasFocus());
    QVERIFY(!list->isVisible());
    QTest::keyClicks(form->QteEdit, QStringLiteral("2"));
    QTest::keyClick(form->QteEdit, Qt::Key_Return);
    settle();
    QCOMPARE(f->value("SELECT QTE FROM DETAILSFABRICATION WHERE NL=1").toDouble(), 2.0);
}

void TestFabricationWindow::consumptionPage()
{
    open();
    // Without a real line the page cannot be shown.
    form->Details->setCurrentIndex(1);
    QCOMPARE(form->Details->currentIndex(), 0);
    typeLine(QStringLiteral("PA"), QStringLiteral("4"));
    // The page shows the consumption of the current line, so the dataset is put on the written
    // line and not left on the entry row.
    QVERIFY(form->Data->Lines->Locate("NL", 1));
    form->Details->setCurrentIndex(1);
    settle();
    QCOMPARE(form->Details->currentIndex(), 1);
    // Selects the component first, as the quantity edit applies to the current row of KitFab.
    QVERIFY(form->Data->KitFab->Locate("PRODUIT", 21));
    settle();
    QVERIFY(form->QteKIT->isVisible());
    form->QteKIT->setFocus();
    form->QteKIT->selectAll();
    QTest::keyClicks(form->QteKIT, QStringLiteral("3"));
    QTest::keyClick(form->QteKIT, Qt::Key_Return);
    settle();
    QCOMPARE(f->value("SELECT QTE FROM KITFAB WHERE NL=1 AND PRODUIT=21").toDouble(), 3.0);
    // 4 made × 3 of sugar = 12, and 100 − 12 = 88; with the recipe's 2 it would be 92. The unit
    // cost follows in the same way, 3 × 10 = 30 instead of 20.
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=21").toDouble(), 88.0);
    QCOMPARE(f->value("SELECT PMP FROM DETAILSFABRICATION WHERE NL=1").toDouble(), 30.0);
}

void TestFabricationWindow::registeredCommandOpensTheWindow()
{
    registerStockModule();
    // Created without a parent, so the pointer is its only owner.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TFabF"), nullptr));
    QVERIFY(qobject_cast<TFabF *>(w.get()));
    // The window must also hand out its recipe dataset through the business form interface, by the
    // Formules key.
    QVERIFY(BusinessFormOf(w.get())->WindowDataSet(WindowData::Formules));
}

QTEST_MAIN(TestFabricationWindow)
#include "tst_fabrication_window.moc"
