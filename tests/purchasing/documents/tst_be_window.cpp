// The receipt window opened from the ribbon's "Bon d'entrée": a new receipt, a supplier, lines
// typed over the grid, and a lot-managed product spread over three existing lots by the lot
// assistant. (The receipt's own tools, its expenses, renumbering, deletion, kits and print mark,
// through the main window: operator.tst_receipt_windows.)

#include "tests/purchasing/documents/BEFixture.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/mainwindow/TMF.h"
#include "platform/Guard.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "purchasing/PurchasingModule.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "components/ProGrid.h"
#include "tests/support/TestMainWindow.h"

#include <QStackedWidget>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>

class TestBEWindow : public QObject
{
    Q_OBJECT
private slots:
    void linesTypedWithTheKeyboard();
};

namespace
{
QWidget *focused()
{
    return QApplication::focusWidget();
}
} // namespace

void TestBEWindow::linesTypedWithTheKeyboard()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    QTemporaryDir settings;
    StartTestMainWindow(settings.filePath(QStringLiteral("registry.ini")));
    InstallDataSetAccess();
    InstallDataLinkAdapter();
    registerPurchasingModule();

    // the ribbon's "Bon\rd'entrée" of the purchase documents
    QToolButton *ribbon = nullptr;
    for (QToolButton *b : MF->RibbonButtons())
        if (b->property("Command").toString() == QStringLiteral("Fournir"))
            ribbon = b;
    QVERIFY(ribbon);
    QCOMPARE(ribbon->text(), QStringLiteral("Bon\nd'entrée"));
    ribbon->setEnabled(true);
    ribbon->click();
    auto *w = qobject_cast<TBE *>(CurrentSheet->Fenetre.data());
    QVERIFY(w);
    QVERIFY(DocumentFormOf(w));
    QTRY_VERIFY(w->Data->BE->Active());

    w->NavigatorExecute(4);
    QCOMPARE(w->Data->BE->State(), dsInsert);
    QCOMPARE(w->eCODE->text(), QStringLiteral("1"));
    const int supplier = w->TiersCode->findText(QStringLiteral("Grossiste Nord"));
    QVERIFY(supplier > 0);
    w->TiersCode->setCurrentIndex(supplier);
    emit w->TiersCode->activated(supplier);

    w->FocusNewLine();
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->rxREF));
    QTest::keyClicks(w->rxREF, QStringLiteral("CAF"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 10);
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->QteEdit));
    w->QteEdit->selectAll();
    QTest::keyClicks(w->QteEdit, QStringLiteral("4"));
    // Right at the end of the quantity goes to the price; Left at its start comes back
    QTest::keyClick(w->QteEdit, Qt::Key_Right);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->PUEdit));
    w->PUEdit->selectAll();
    QTest::keyClicks(w->PUEdit, QStringLiteral("2,5"));
    QTest::keyClick(w->PUEdit, Qt::Key_Return);

    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM BE WHERE FOURNISSEUR=50 AND NUMERO=1")).toInt(),
             1);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE PRODUIT=10")).toDouble(), 4.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE PRODUIT=10")).toDouble(), 2.5);
    QCOMPARE(w->Data->BE->FieldByName(QStringLiteral("MHT"))->AsFloat(), 10.0);
    // back on the new-line row, its search focused and empty
    QVERIFY(w->Data->IsPlaceholderLine());
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->rxREF));
    QVERIFY(w->rxREF->text().isEmpty());
    QVERIFY(!w->TiersCode->isEnabled());

    // a zero quantity is refused and the focus stays on the quantity; Esc clears the entry
    QTest::keyClicks(w->rxREF, QStringLiteral("CAF"));
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->QteEdit));
    w->QteEdit->setText(QStringLiteral("0"));
    fx.dialogs.clear();
    QStringList shown;
    SetGuardHandler([&shown](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const Exception &e) {
            shown << e.Message;
        } catch (...) {
            shown << QStringLiteral("?");
        }
    });
    QTest::keyClick(w->QteEdit, Qt::Key_Down);
    SetGuardHandler(nullptr);
    QCOMPARE(shown, QStringList{QStringLiteral("Quantité invalide")});
    QCOMPARE(focused(), static_cast<QWidget *>(w->QteEdit));
    QTest::keyClick(w->QteEdit, Qt::Key_Escape);
    QVERIFY(w->rxREF->text().isEmpty());
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT<>2147483647")).toInt(), 1);

    // Up on the new-line row reaches the line; its values are edited in place
    w->Data->DetailsBE->First();
    QVERIFY(!w->Data->IsPlaceholderLine());
    QVERIFY(!w->rxREF->isVisible());
    QCOMPARE(w->QteEdit->text(), QStringLiteral("4"));
    w->QteEdit->setFocus();
    w->QteEdit->setText(QStringLiteral("6"));
    QTest::keyClick(w->QteEdit, Qt::Key_Down);
    QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE PRODUIT=10")).toDouble(), 6.0);
    QVERIFY(w->Data->IsPlaceholderLine());

    // a lot-managed product: entering the quantity opens the wizard in a tab of its own
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->rxREF));
    QTest::keyClicks(w->rxREF, QStringLiteral("SUC"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 11);
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    auto *wizard = qobject_cast<TFCumulLots *>(CurrentSheet->Fenetre.data());
    QVERIFY(wizard);
    QCOMPARE(CurrentSheet->ParentW, w->WindowNumber());
    QCOMPARE(wizard->Data->_Lot, 0); // a supplier debt takes lots of nature 0 only
    const QList<double> chosen = {2, 3, 5};
    for (int lot = 1; lot <= 3; ++lot) {
        QVERIFY(wizard->Data->Cumul->Locate(QStringLiteral("LOT"), lot));
        wizard->Data->Cumul->Edit();
        wizard->Data->Cumul->FieldByName(QStringLiteral("QX"))->setAsFloat(chosen[lot - 1]);
        wizard->Data->Cumul->Post();
    }
    wizard->NavigatorExecute(13);
    QTRY_COMPARE(CurrentSheet->Fenetre.data(), static_cast<QWidget *>(w));
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w->PUEdit));
    QCOMPARE(w->QteEdit->text(), QStringLiteral("10"));
    w->PUEdit->selectAll();
    QTest::keyClicks(w->PUEdit, QStringLiteral("1,5"));
    QTest::keyClick(w->PUEdit, Qt::Key_Return);
    for (int lot = 1; lot <= 3; ++lot)
        QCOMPARE(fx.value(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE PRODUIT=11 AND LOT=%1").arg(lot))
                     .toDouble(),
                 chosen[lot - 1]);
    delete MF;
    SetDataSetAccess(nullptr);
}

QTEST_MAIN(TestBEWindow)
#include "tst_be_window.moc"
