// The supplier-order and purchase-invoice windows: an order line's notes and colour, an invoice
// taking an open order's lines, a receipt taking invoiced goods. (An order typed, cancelled and
// deleted, its lines moved and its page texts, by keys through the main window:
// operator.tst_purchase_windows.)

#include "tests/purchasing/documents/BEFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "platform/Guard.h"
#include "purchasing/PurchasingModule.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/ReliquatsBCF.h"
#include "components/qoRich.h"
#include "tests/support/TestMainWindow.h"

#include <QStackedWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

class TestOrderInvoiceWindows : public QObject
{
    Q_OBJECT
private slots:
    void invoiceTakesAnOrder();
    void receiptTakesInvoicedGoods();
};

namespace
{
QWidget *focused()
{
    return QApplication::focusWidget();
}
// Opens the window of a ribbon command.
QWidget *openFromRibbon(const QString &Command)
{
    for (QToolButton *b : MF->RibbonButtons())
        if (b->property("Command").toString() == Command) {
            b->setEnabled(true);
            b->click();
            return CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
        }
    return nullptr;
}
struct Windows {
    QTemporaryDir settings;
    Windows()
    {
        StartTestMainWindow(settings.filePath(QStringLiteral("registry.ini")));
        InstallDataSetAccess();
        InstallDataLinkAdapter();
        registerPurchasingModule();
    }
    ~Windows()
    {
        delete MF;
        SetDataSetAccess(nullptr);
    }
};
void chooseSupplier(QComboBox *Combo, const QString &Name)
{
    const int i = Combo->findText(Name);
    QVERIFY(i > 0);
    Combo->setCurrentIndex(i);
    emit Combo->activated(i);
}
} // namespace

void TestOrderInvoiceWindows::invoiceTakesAnOrder()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedDocument(5, 3, 0);
    fx.savedOrder(6, 1);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO DETAILSBCF (BC, NAUTO, PRODUIT, QTE, MQX, PUHT) VALUES (6, 1, 10, 10, 1, 2)"));
    Windows windows;
    auto *w = qobject_cast<TFactureAchatF *>(openFromRibbon(QStringLiteral("FacturesAchatClick")));
    // the payments tab goes with the ribbon's supplier payments
    for (QToolButton *b : MF->RibbonButtons())
        if (b->objectName() == QStringLiteral("regFr"))
            b->setEnabled(true);
    QVERIFY(w);
    QCOMPARE(w->Nature, 4);
    QTRY_VERIFY(w->Data->BE->Active());
    QVERIFY(w->Data->BE->IsEmpty()); // the receipt is not an invoice
    w->NavigatorExecute(4);
    QCOMPARE(w->eCODE->text(), QStringLiteral("1")); // numbered apart from receipts
    chooseSupplier(w->TiersCode, QStringLiteral("Grossiste Nord"));
    // TTC entry of a new line: 119 at 19 % is stored as 100
    w->TTCHT->setChecked(true);
    w->FocusNewLine();
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->rxREF));
    QTest::keyClicks(w->rxREF, QStringLiteral("CAF"));
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->QteEdit));
    w->QteEdit->selectAll();
    QTest::keyClicks(w->QteEdit, QStringLiteral("2"));
    QTest::keyClick(w->QteEdit, Qt::Key_Right);
    w->PUEdit->selectAll();
    QTest::keyClicks(w->PUEdit, QStringLiteral("119"));
    QTest::keyClick(w->PUEdit, Qt::Key_Return);
    QCOMPARE(fx.value(QStringLiteral("SELECT CMP FROM BE WHERE NUMERO=1")).toInt(), 4);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE NBON<>5 AND PRODUIT=10")).toDouble(),
             100.0);
    w->TTCHT->setChecked(false);

    // the "Commandes" page lists the open order; its line is taken with a quantity
    w->xpDetails->setCurrentWidget(w->tbCommandes);
    QVERIFY(w->BCF);
    QVERIFY(w->AddBtn->isEnabled());
    QVERIFY(w->BCF->Details->Locate(QStringLiteral("NAUTO"), 1));
    w->BCF->Details->Edit();
    w->BCF->Details->FieldByName(QStringLiteral("LIV"))->setAsFloat(4);
    w->BCF->Details->Post();
    w->AddBtn->click();
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBC=6 AND BC=1")).toDouble(), 4.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=6")).toDouble(), 4.0);
    QCOMPARE(w->BCF->Details->FieldByName(QStringLiteral("QTE"))->AsFloat(), 6.0);
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 208.0);
    // the payments page: with no payment yet and the offer to enter one declined, the lines stay
    fx.answer = 7;
    fx.asked.clear();
    QVERIFY(w->PageDesBE->isTabVisible(w->PageDesBE->indexOf(w->tbMvt)));
    w->PageDesBE->setCurrentWidget(w->tbMvt);
    QCOMPARE(w->PageDesBE->currentIndex(), 0);
    QVERIFY(!fx.asked.isEmpty());
    fx.answer = 6;
    // a new invoice has nothing to pay yet: no question, the document stays
    fx.asked.clear();
    w->NavigatorExecute(4);
    w->PageDesBE->setCurrentWidget(w->tbMvt);
    QCOMPARE(w->PageDesBE->currentIndex(), 0);
    QVERIFY(fx.asked.isEmpty());
    w->NavigatorExecute(8);
    // without the right to the supplier payments the tab is not offered
    for (QToolButton *b : MF->RibbonButtons())
        if (b->objectName() == QStringLiteral("regFr"))
            b->setEnabled(false);
    w->PrepareData();
    QVERIFY(!w->PageDesBE->isTabVisible(w->PageDesBE->indexOf(w->tbMvt)));
    // an invoice number that does not exist is told
    w->xpDetails->setCurrentIndex(0);
    fx.asked.clear();
    w->eCODE->setText(QStringLiteral("99"));
    QTest::keyClick(w->eCODE, Qt::Key_Return);
    QCOMPARE(fx.asked, QStringList{QStringLiteral("Facture introuvable.")});
}

void TestOrderInvoiceWindows::receiptTakesInvoicedGoods()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedDocument(200, 1, 4);
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, TVA, MPRIX, REMISE, "
                       "TREMISE) VALUES (200, 1, 10, 8, 1, 3, 19, 1, 0, 0)"));
    Windows windows;
    auto *w = qobject_cast<TBE *>(openFromRibbon(QStringLiteral("Fournir")));
    QVERIFY(w);
    QTRY_VERIFY(w->Data->BE->Active());
    w->NavigatorExecute(4);
    chooseSupplier(w->TiersCode, QStringLiteral("Grossiste Nord"));
    // booked as its own invoice, a receipt takes no invoiced goods
    const int page = w->xpDetails->indexOf(w->tbConversion);
    w->Data->BE->FieldByName(QStringLiteral("DETTE"))->setAsInteger(1);
    w->ScrollBR();
    QVERIFY(w->eDette->isChecked());
    QVERIFY(!w->xpDetails->isTabVisible(page));
    w->eDette->click();
    QVERIFY(!w->eDette->isChecked());
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("DETTE"))->AsInteger(), 0);
    QVERIFY(w->xpDetails->isTabVisible(page));
    w->xpDetails->setCurrentWidget(w->tbConversion);
    QVERIFY(w->CF);
    QCOMPARE(w->CF->OpenCode().toInt(), 200);
    w->CF->Details->Edit();
    w->CF->Details->FieldByName(QStringLiteral("LIV"))->setAsFloat(5);
    w->CF->Details->Post();
    w->Button1->click();
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE DOCUMENT=200 AND LINE=1")).toDouble(),
             5.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=200")).toDouble(), 5.0);
    // the line is in the receipt now: its kind of debt stays
    QVERIFY(!w->eDette->isEnabled());
    QCOMPARE(w->CF->Details->FieldByName(QStringLiteral("QX"))->AsFloat(), 3.0);
}

QTEST_MAIN(TestOrderInvoiceWindows)
#include "tst_order_invoice_windows.moc"
