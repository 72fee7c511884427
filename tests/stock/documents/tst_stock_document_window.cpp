// The issue note window as an operator uses it: opened by its class name as the ribbon
// does, a new note, F4, a product typed, Enter through the entry row, the quantity.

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

class TestStockDocumentWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryByKeys_data();
    void entryByKeys();
    void commentLine();
    void lineButtons();
    void productDropDown();
    void placementKept_data();
    void placementKept();
    void barcodeEntry_data();
    void barcodeEntry();

private:
    void typeLine(const QString &Typed, const QString &Quantity);
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TStockDocumentForm> w;
};

void TestStockDocumentWindow::initTestCase()
{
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
    w.reset();
    f.reset();
}

void TestStockDocumentWindow::entryByKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("stored"); // quantities of the note afterwards
    QTest::newRow("designation, 3") << "Suc"
                                    << "3"
                                    << "3";
    QTest::newRow("decimal comma") << "sel"
                                   << "2,5"
                                   << "2.5";
    // A quantity of 0, letters or a negative quantity: refused in French, through the main
    // window (tests/operator/tst_stock_day.cpp, badQuantityRefused).
}

void TestStockDocumentWindow::entryByKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, quantity);
    QFETCH(QString, stored);
    w->NavigatorExecute(4);
    QCOMPARE(w->eCODE->text(), QStringLiteral("1"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    TStockLineEntry *e = w->Entry;
    QTRY_VERIFY(e->eREF->isVisible() || e->eD->isVisible());
    QLineEdit *search = e->eD->hasFocus() ? e->eD : e->eREF;
    QVERIFY(search->hasFocus());
    if (search == e->eREF)
        e->eD->setFocus(); // the designation search, whatever the option
    QTest::keyClicks(e->eD, typed);
    QTest::keyClick(e->eD, Qt::Key_Return);
    QVERIFY(e->eDepot->hasFocus());
    QTest::keyClick(e->eDepot, Qt::Key_Return);
    QVERIFY(e->eDestination->hasFocus());
    QTest::keyClick(e->eDestination, Qt::Key_Return);
    QVERIFY(e->QteEdit->hasFocus());
    e->QteEdit->selectAll();
    QTest::keyClicks(e->QteEdit, quantity);
    QTest::keyClick(e->QteEdit, Qt::Key_Return);
    QVERIFY(f->refusals.isEmpty());
    const int code = w->Data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    q.exec(QStringLiteral("SELECT QTE FROM DETAILSBS WHERE BS=%1").arg(code));
    QStringList got;
    while (q.next())
        got << QString::number(q.value(0).toDouble());
    QCOMPARE(got.join(QLatin1Char(',')), stored);
    // The note itself was stored with the proposed number before its first line.
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM BS WHERE CODE=%1 AND NUMERO=1").arg(code)), 1);
}

void TestStockDocumentWindow::commentLine()
{
    w->NavigatorExecute(4);
    w->PostHeader();
    TDataSet *l = w->Data->Lines;
    QVERIFY(l->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{1, TStockDocumentData::Placeholder}));
    QTRY_VERIFY(w->Entry->Texte->isVisible());
    QTest::keyClicks(w->Entry->Texte, QStringLiteral("Livre au chantier"));
    QTest::keyClick(w->Entry->Texte, Qt::Key_Return);
    const int code = w->Data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(f->value(QStringLiteral("SELECT INFOSBS FROM DETAILSBS WHERE BS=%1 AND PRODUIT=0").arg(code))
                 .toString(),
             QStringLiteral("Livre au chantier"));
    QVERIFY(w->Entry->Texte->text().isEmpty());
}

// Types one product line on the entry row, which stays on the new-line row afterwards.
void TestStockDocumentWindow::typeLine(const QString &Typed, const QString &Quantity)
{
    TStockLineEntry *e = w->Entry;
    QTRY_VERIFY(e->eD->isVisible());
    e->eD->setFocus();
    QTest::keyClicks(e->eD, Typed);
    QTest::keyClick(e->eD, Qt::Key_Return);
    QTest::keyClick(e->eDepot, Qt::Key_Return);
    QTest::keyClick(e->eDestination, Qt::Key_Return);
    e->QteEdit->selectAll();
    QTest::keyClicks(e->QteEdit, Quantity);
    QTest::keyClick(e->QteEdit, Qt::Key_Return);
}

// The buttons under the lines: ▼ moves the current line below the next one and keeps it
// current, ▲ brings it back, the new-line button goes to the new-line row.
void TestStockDocumentWindow::lineButtons()
{
    w->NavigatorExecute(4);
    QTest::keyClick(w.get(), Qt::Key_F4);
    typeLine(QStringLiteral("Suc"), QStringLiteral("3"));
    typeLine(QStringLiteral("sel"), QStringLiteral("2"));
    QVERIFY(f->refusals.isEmpty());
    const int code = w->Data->Header->FieldByName(QStringLiteral("CODE"))->AsInteger();
    auto order = [&] {
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.exec(QStringLiteral("SELECT PRODUIT FROM DETAILSBS WHERE BS=%1 ORDER BY ITEM, LINE").arg(code));
        QStringList got;
        while (q.next())
            got << q.value(0).toString();
        return got.join(QLatin1Char(','));
    };
    QCOMPARE(order(), QStringLiteral("30,32"));
    TDataSet *l = w->Data->Lines;
    QVERIFY(l->Locate(QStringLiteral("BS;PRODUIT"), QVariantList{code, 30}));
    auto *down = w->findChild<QPushButton *>(QStringLiteral("LineDown"));
    auto *up = w->findChild<QPushButton *>(QStringLiteral("LineUp"));
    QVERIFY(down && up);
    down->click();
    QCOMPARE(order(), QStringLiteral("32,30"));
    QCOMPARE(l->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 30);
    up->click();
    QCOMPARE(order(), QStringLiteral("30,32"));
    QPushButton *newLine = nullptr;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Nouvelle ligne (F4)"))
            newLine = b;
    QVERIFY(newLine);
    newLine->click();
    QVERIFY(w->Data->IsPlaceholder());
}

QTEST_MAIN(TestStockDocumentWindow)
void TestStockDocumentWindow::productDropDown()
{
    w->NavigatorExecute(4);
    QTest::keyClick(w.get(), Qt::Key_F4);
    TStockLineEntry *e = w->Entry;
    QTRY_VERIFY(e->eREF->isVisible());
    e->eREF->setFocus();
    TqoLookupWindow *list = e->DropDown;
    QVERIFY(!list->isVisible());
    // Typing drops the product list down just under the entry row.
    QTest::keyClicks(e->eREF, QStringLiteral("s"));
    QTRY_VERIFY(list->isVisible());
    const int rowBottom = e->eREF->mapToGlobal(QPoint(0, e->eREF->height())).y();
    QVERIFY2(list->y() >= rowBottom - 1 && list->y() <= rowBottom + 5,
             qPrintable(QStringLiteral("list at %1, row ends at %2").arg(list->y()).arg(rowBottom)));
    // "s" found SEL first (by reference); Down walks to the next product, Enter takes it.
    QCOMPARE(e->eD->text(), QStringLiteral("Sel fin"));
    QTest::keyClick(e->eREF, Qt::Key_Down);
    QTest::keyClick(e->eREF, Qt::Key_Return);
    QCOMPARE(e->eREF->text(), QStringLiteral("SUC"));
    QCOMPARE(e->eD->text(), QStringLiteral("Sucre"));
    QVERIFY(!list->isVisible());
    QTRY_VERIFY(e->eDepot->hasFocus());
    // Esc in a search closes the list and clears the row.
    e->eD->setFocus();
    QTest::keyClicks(e->eD, QStringLiteral("x"));
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(e->eD, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(e->eREF->text().isEmpty() && e->eD->text().isEmpty());
    QVERIFY(f->refusals.isEmpty());
}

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
    QTRY_COMPARE(d->geometry().size(), QSize(1010, 640));
    QVERIFY(d->IndexMenu);
    QList<int> checked;
    for (QAction *a : d->IndexMenu->actions())
        if (a->isChecked())
            checked << a->data().toInt();
    QCOMPARE(checked, QList<int>{2});
    d->Pages->setCurrentIndex(1);
    QTRY_VERIFY(d->eCODE->hasFocus());
}

void TestStockDocumentWindow::barcodeEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("known"); // the focus goes on to the depot
    QTest::newRow("a product's barcode") << "3560070" << true;
    QTest::newRow("a reference is not a barcode") << "SUC" << false;
}

void TestStockDocumentWindow::barcodeEntry()
{
    QFETCH(QString, typed);
    QFETCH(bool, known);
    QVERIFY(f->exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3560070', 32)")));
    w->ChangeIndex(2);
    w->NavigatorExecute(4);
    QTest::keyClick(w.get(), Qt::Key_F4);
    TStockLineEntry *e = w->Entry;
    QTRY_VERIFY(e->eREF->isVisible());
    e->eREF->setFocus();
    QTest::keyClicks(e->eREF, typed);
    QVERIFY(!e->DropDown->isVisible()); // a barcode is not searched letter by letter
    QTest::keyClick(e->eREF, Qt::Key_Return);
    QTRY_COMPARE(e->eDepot->hasFocus(), known);
    QCOMPARE(e->eD->text(), known ? QStringLiteral("Sel fin") : QString());
}

#include "tst_stock_document_window.moc"
