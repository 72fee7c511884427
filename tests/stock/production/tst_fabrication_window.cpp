// The production order window as the operator drives it: a new order from the navigator, a
// line typed into the floating entry, the recipe copy accepted or cancelled, a navigator action
// that drops a pending copy, the consumption page, and the registered command.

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

class TestFabricationWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void productListDropsUnderTheRow();
    void recipeCopyAcceptedAndCancelled();
    void navigatorDropsPendingCopy();
    void consumptionPage();
    void deletionAnsweredNonKeepsLines();
    void registeredCommandOpensTheWindow();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TFabF> form;
    void open();
    void typeLine(const QString &ref, const QString &qte);
    void settle() { QTest::qWait(30); }
};

void TestFabricationWindow::init()
{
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
    form->NavigatorExecute(4);
    settle();
    QCOMPARE(form->Pages->currentIndex(), 1);
    QCOMPARE(form->NumFab->text(), QStringLiteral("1"));
    QVERIFY(form->SaisieAuto->isChecked());
}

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
    const QRect row(form->rxRef->mapToGlobal(QPoint(0, 0)), form->rxRef->size());
    QVERIFY(list->geometry().top() > row.bottom() || list->geometry().bottom() < row.top());
    QTest::keyClick(form->rxRef, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(form->QteEdit->hasFocus());

    form->rxRef->setFocus();
    form->rxRef->clear();
    QTest::keyClicks(form->rxRef, QStringLiteral("P"));
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(form->rxRef->text(), QStringLiteral("P"));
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

void TestFabricationWindow::recipeCopyAcceptedAndCancelled()
{
    open();
    form->cbBeforeValidation->setChecked(true);
    typeLine(QStringLiteral("PA"), QStringLiteral("3"));
    QCOMPARE(form->LinesStack->currentIndex(), 1);
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 1);
    QTest::mouseClick(form->Annuler, Qt::LeftButton);
    QCOMPARE(form->LinesStack->currentIndex(), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);

    typeLine(QStringLiteral("PA"), QStringLiteral("3"));
    QCOMPARE(form->LinesStack->currentIndex(), 1);
    const int copy = f->count("SELECT NUM FROM LESFORMULES WHERE PC=20 AND HIDDEN=1");
    // The copy changed in the editor: 5 of sugar a unit instead of 2.
    QVERIFY(f->exec(QStringLiteral("UPDATE FORMULE SET QTE=5 WHERE PC=20 AND FORMULE=%1").arg(copy)));
    QTest::mouseClick(form->Accepter, Qt::LeftButton);
    settle();
    QCOMPARE(form->LinesStack->currentIndex(), 0);
    QCOMPARE(f->value("SELECT NOMENCLATURE FROM DETAILSFABRICATION WHERE NL=1").toInt(), copy);
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 0);
    QCOMPARE(f->value("SELECT QTE FROM KITFAB WHERE NL=1 AND PRODUIT=21").toDouble(), 5.0);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=21").toDouble(), 85.0);
    QVERIFY(f->refusals.isEmpty());
}

void TestFabricationWindow::navigatorDropsPendingCopy()
{
    open();
    form->cbBeforeValidation->setChecked(true);
    typeLine(QStringLiteral("PA"), QStringLiteral("3"));
    QCOMPARE(form->LinesStack->currentIndex(), 1);
    form->NavigatorExecute(10);
    QCOMPARE(form->LinesStack->currentIndex(), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 0);
    // And on closing.
    form->NavigatorExecute(6);
    typeLine(QStringLiteral("PA"), QStringLiteral("3"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 1);
    form->close();
    QCOMPARE(f->count("SELECT COUNT(*) FROM LESFORMULES WHERE PC=20 AND HIDDEN=1"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
}

void TestFabricationWindow::consumptionPage()
{
    open();
    // Without a real line the page cannot be shown.
    form->Details->setCurrentIndex(1);
    QCOMPARE(form->Details->currentIndex(), 0);
    typeLine(QStringLiteral("PA"), QStringLiteral("4"));
    QVERIFY(form->Data->Lines->Locate("NL", 1));
    form->Details->setCurrentIndex(1);
    settle();
    QCOMPARE(form->Details->currentIndex(), 1);
    QVERIFY(form->Data->KitFab->Locate("PRODUIT", 21));
    settle();
    QVERIFY(form->QteKIT->isVisible());
    form->QteKIT->setFocus();
    form->QteKIT->selectAll();
    QTest::keyClicks(form->QteKIT, QStringLiteral("3"));
    QTest::keyClick(form->QteKIT, Qt::Key_Return);
    settle();
    QCOMPARE(f->value("SELECT QTE FROM KITFAB WHERE NL=1 AND PRODUIT=21").toDouble(), 3.0);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=21").toDouble(), 88.0);
    QCOMPARE(f->value("SELECT PMP FROM DETAILSFABRICATION WHERE NL=1").toDouble(), 30.0);
}

void TestFabricationWindow::deletionAnsweredNonKeepsLines()
{
    open();
    typeLine(QStringLiteral("PA"), QStringLiteral("4"));
    f->answer = [](const QString &) { return 7; };
    form->NavigatorExecute(5);
    QCOMPARE(f->questions.size(), 1);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 1);
    f->answer = [](const QString &) { return 6; };
    form->NavigatorExecute(5);
    QCOMPARE(f->questions.size(), 2);
    QCOMPARE(f->count("SELECT COUNT(*) FROM FABRICATION"), 0);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSFABRICATION WHERE NL<>2147483647"), 0);
}

void TestFabricationWindow::registeredCommandOpensTheWindow()
{
    registerStockModule();
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(QStringLiteral("TFabF"), nullptr));
    QVERIFY(qobject_cast<TFabF *>(w.get()));
    QVERIFY(BusinessFormOf(w.get())->WindowDataSet(WindowData::Formules));
}

QTEST_MAIN(TestFabricationWindow)
#include "tst_fabrication_window.moc"
