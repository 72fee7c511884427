// The receipt window as an operator drives it: opened from the ribbon's "Bon d'entrée", a new
// receipt, a supplier, lines typed over the grid with the keyboard.

#include "tests/purchasing/documents/BEFixture.h"

#include "components/qoHooks.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/mainwindow/TMF.h"
#include "platform/Guard.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "purchasing/PurchasingModule.h"
#include "documents/lineentry/LineEntryRow.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/CumulLots.h"
#include "purchasing/documents/KITBE.h"
#include "components/ProGrid.h"
#include "platform/Registry.h"
#include "documents/lineentry/RowEditor.h"
#include "tests/support/TestMainWindow.h"

#include <QStackedWidget>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

class TestBEWindow : public QObject
{
    Q_OBJECT
private slots:
    void linesTypedWithTheKeyboard();
    void searchChoiceFilterAndCharges();
    void costsTypedUnderTheirGrids();
    void kitBrokenDownByKeys();
    void printedMarkInTheList();
};

namespace
{
QWidget *focused()
{
    return QApplication::focusWidget();
}

// The receipt editor on its document page, standing on saved receipt Code.
void openReceipt(TBE &w, int Code)
{
    w.resize(1200, 700);
    w.show();
    QVERIFY(w.Data->BE->Locate(QStringLiteral("CODE"), Code));
    w.ScrollBR();
    w.Pages->setCurrentIndex(1);
}

// Dark pixels of Area in Image (the grid's own lines are light).
int inked(const QImage &Image, const QRect &Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (qGray(Image.pixel(x, y)) < 128)
                ++n;
    return n;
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

    // an expense of 32 by quantity spread over the 16 units received
    QVERIFY(w->xpDetails->isTabEnabled(w->xpDetails->indexOf(w->tbCharges)));
    w->xpDetails->setCurrentWidget(w->tbCharges);
    QVERIFY(w->Data->Depenses->Active());
    w->Data->Depenses->Append();
    w->Data->Depenses->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime::currentDateTime());
    w->Data->Depenses->FieldByName(QStringLiteral("VENTILATION"))->setAsInteger(1);
    w->Data->Depenses->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(32);
    w->Data->Depenses->Post();
    w->findChild<QToolButton *>(QStringLiteral("Ventiler"))->click();
    QCOMPARE(
        fx.value(QStringLiteral("SELECT MIN(CHARGES) FROM DETAILSBR WHERE PRODUIT<>2147483647")).toDouble(),
        2.0);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT MAX(CHARGES) FROM DETAILSBR WHERE PRODUIT<>2147483647")).toDouble(),
        2.0);
    w->xpDetails->setCurrentIndex(0);

    // the administrator renumbers the saved receipt
    AskTextTestHook = [](const QString &, QString &Value) {
        Value = QStringLiteral(" 25 ");
        return true;
    };
    w->btnEdit->click();
    AskTextTestHook = nullptr;
    QCOMPARE(fx.value(QStringLiteral("SELECT NUMERO FROM BE")).toInt(), 25);
    QCOMPARE(w->eCODE->text(), QStringLiteral("25"));

    // the receipt goes with its lines, after the window's question (once) and the bar's own
    fx.asked.clear();
    MsgDlgHook = [&fx](const QString &t, int, int) {
        fx.asked << t;
        return 6;
    };
    w->NavigatorExecute(5);
    MsgDlgHook = nullptr;
    QCOMPARE(fx.asked.size(), 2);
    QCOMPARE(fx.asked.first(), QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?"));
    QVERIFY(fx.asked.last() != fx.asked.first());
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM BE")).toInt(), 0);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT<>2147483647")).toInt(), 0);
    QVERIFY(w->Data->IsPlaceholderLine());
    delete MF;
    SetDataSetAccess(nullptr);
}

// The reference search by reference, original reference or barcode, kept for both purchase
// editors; the lines of one product only; the product's charges taken by new lines.
void TestBEWindow::searchChoiceFilterAndCharges()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.product(13, QStringLiteral("VIS"), QStringLiteral("Vis"), 1,
               QStringLiteral("REF_O='V-ORIG', AUTRES=2.5"));
    fx.folder.exec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3760001', 13)"));
    fx.signInDirectly(1);
    QTemporaryDir settings;
    Registry::setFileName(settings.filePath(QStringLiteral("registry.ini")));
    QStringList shown;
    SetGuardHandler([&](std::exception_ptr e) { shown << ExceptionText(e); });

    auto w = std::make_unique<TBE>();
    w->resize(1200, 700);
    w->show();
    w->DoNew();
    const int supplier = w->TiersCode->findData(50);
    w->TiersCode->setCurrentIndex(supplier);
    emit w->TiersCode->activated(supplier);
    // the charges are taken only when the receipt says so, before its first line
    QVERIFY(w->xCharges->isEnabled());
    w->xCharges->click();
    w->FocusNewLine();

    // by original reference: the search and the first columns follow, and the choice is kept
    w->IndexMenu->actions().at(1)->trigger();
    QCOMPARE(w->rxREF->Field(), QStringLiteral("REF_O"));
    QCOMPARE(w->GrilleBE->Columns()[0]->FieldName(), QStringLiteral("REF_O"));
    QCOMPARE(Registry::readValue(QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/BE"), QStringLiteral("Index")),
             QStringLiteral("1"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->rxREF));
    QTest::keyClicks(w->rxREF, QStringLiteral("V-OR"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 13);
    QCOMPARE(w->rxAutres->text(), QStringLiteral("2,5"));
    QTest::keyClick(w->rxREF, Qt::Key_Escape);

    // by barcode: typed whole, looked up on Enter
    w->IndexMenu->actions().at(2)->trigger();
    QVERIFY(w->rxREF->Field().isEmpty());
    w->rxREF->setFocus();
    QTest::keyClicks(w->rxREF, QStringLiteral("3760001"));
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 13);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->QteEdit));
    w->QteEdit->setText(QStringLiteral("4"));
    w->PUEdit->setText(QStringLiteral("2"));
    QVERIFY(w->ConfirmQX(true));
    QCOMPARE(fx.value(QStringLiteral("SELECT AUTRES FROM DETAILSBR WHERE PRODUIT=13")).toDouble(), 2.5);
    QCOMPARE(fx.value(QStringLiteral("SELECT CHARGES FROM BE")).toInt(), 1);
    // once the receipt has lines its charges choice stays
    QVERIFY(!w->xCharges->isEnabled());
    // an unknown barcode, not created, positions nothing
    fx.answer = 7;
    w->rxREF->setFocus();
    w->rxREF->clear();
    QTest::keyClicks(w->rxREF, QStringLiteral("999"));
    QTest::keyClick(w->rxREF, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->rxREF));
    QVERIFY(fx.asked.contains(
        QStringLiteral("Le code à barres que vous recherchez ne figure pas dans la liste des articles")));
    fx.answer = 6;

    // a second product's line, then only the lines of the first
    QVERIFY(w->Data->Produits->Locate(QStringLiteral("CODE"), 10));
    w->Data->DetailsBE->Last();
    TBELineEntry e;
    e.Qte = 1;
    e.Prix = 3;
    QCOMPARE(w->Data->ConfirmQX(e, 0), TDM_BE::Written);
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 3);
    // the filter is offered in the list that drops under the line being typed: the product
    // searched for, then Space on the box, shows its lines only and the list stays open
    w->FocusNewLine();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->rxREF));
    QTest::keyClick(w->rxREF, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->rxD));
    QTest::keyClicks(w->rxD, QStringLiteral("Vi"));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CODE"))->AsInteger(), 13);
    QVERIFY(w->Row->ProductsShown());
    QCOMPARE(w->qoFilter->window(), w->dbProd->window());
    QVERIFY(w->qoFilter->isVisible());
    w->qoFilter->setFocus();
    QTest::keyClick(w->qoFilter, Qt::Key_Space);
    QVERIFY(w->qoFilter->isChecked());
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 2); // its line and the insert line
    QVERIFY(w->Data->IsPlaceholderLine());
    QVERIFY(w->Row->ProductsShown());
    QCOMPARE(w->qoFilter->window()->focusWidget(), static_cast<QWidget *>(w->qoFilter));
    w->Data->DetailsBE->First();
    QCOMPARE(w->Data->DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 13);
    w->Data->DetailsBE->Last();
    QTest::keyClick(w->qoFilter, Qt::Key_Space);
    QVERIFY(!w->qoFilter->isChecked());
    QCOMPARE(w->Data->DetailsBE->RecordCount(), 3);
    // back in the search, Esc closes the list
    w->rxD->setFocus();
    QTest::keyClick(w->rxD, Qt::Key_Escape);
    QVERIFY(!w->Row->ProductsShown());
    // and so does leaving the searches for another edit of the row
    w->rxD->setFocus();
    QTest::keyClicks(w->rxD, QStringLiteral("V"));
    QVERIFY(w->Row->ProductsShown());
    QTest::keyClick(w->rxD, Qt::Key_End);
    QTest::keyClick(w->rxD, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->QteEdit));
    QVERIFY(!w->Row->ProductsShown());

    // the invoice editor takes the choice made in the receipt editor
    w.reset();
    TFactureAchatF invoice;
    QCOMPARE(invoice.SearchField(), 2);
    QVERIFY(invoice.IndexMenu->actions().at(2)->isChecked());
    QVERIFY(shown.isEmpty());
    SetGuardHandler(nullptr);
}

// An expense typed under its grid on "Charges liées", named in the grid, then spread by
// quantity over lines of 10 and 30 units.
void TestBEWindow::costsTypedUnderTheirGrids()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    QStringList shown;
    SetGuardHandler([&](std::exception_ptr e) { shown << ExceptionText(e); });
    TBE w;
    w.show();
    w.DoNew();
    const int supplier = w.TiersCode->findData(50);
    w.TiersCode->setCurrentIndex(supplier);
    emit w.TiersCode->activated(supplier);
    for (double qte : {10.0, 30.0}) {
        QVERIFY(w.Data->Produits->Locate(QStringLiteral("CODE"), 10));
        w.Data->DetailsBE->Last();
        TBELineEntry e;
        e.Qte = qte;
        e.Prix = 2;
        e.Number = w.eCODE->text().toInt();
        QCOMPARE(w.Data->ConfirmQX(e, 0), TDM_BE::Written);
    }
    w.ScrollBR();
    QVERIFY(w.xpDetails->isTabEnabled(w.xpDetails->indexOf(w.tbCharges)));
    w.xpDetails->setCurrentWidget(w.tbCharges);
    TRowEditor *expenses = nullptr;
    for (TRowEditor *e : w.tbCharges->findChildren<TRowEditor *>())
        if (e->Edit(QStringLiteral("MONTANT")))
            expenses = e;
    QVERIFY(expenses);
    expenses->Add->click();
    qobject_cast<QLineEdit *>(expenses->Edit(QStringLiteral("LIBELLE")))
        ->setText(QStringLiteral("Transport"));
    QTest::keyClick(expenses->Edit(QStringLiteral("LIBELLE")), Qt::Key_Return);
    auto *kind = qobject_cast<QComboBox *>(expenses->Edit(QStringLiteral("VENTILATION")));
    QVERIFY(kind);
    kind->setCurrentIndex(kind->findText(QStringLiteral("au prorata des quantités")));
    QTest::keyClick(kind, Qt::Key_Return);
    auto *amount = qobject_cast<QLineEdit *>(expenses->Edit(QStringLiteral("MONTANT")));
    amount->setText(QStringLiteral("80"));
    QTest::keyClick(amount, Qt::Key_Return);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
    const QString code = w.Data->BE->FieldByName(QStringLiteral("CODE"))->AsString();
    QCOMPARE(fx.value(QStringLiteral("SELECT MONTANT FROM DEPENSES WHERE DOCUMENT=%1").arg(code)).toDouble(),
             80.0);
    QCOMPARE(w.Data->Depenses->FieldByName(QStringLiteral("eVentilation"))->AsString(),
             QStringLiteral("au prorata des quantités"));
    w.findChild<QToolButton *>(QStringLiteral("Ventiler"))->click();
    QCOMPARE(
        fx.value(QStringLiteral("SELECT MIN(CHARGES) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647")
                     .arg(code))
            .toDouble(),
        2.0);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT MAX(CHARGES) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647")
                     .arg(code))
            .toDouble(),
        2.0);
    SetGuardHandler(nullptr);
}

// A kit received on a receipt line, broken down from the line's own button and its "Kit" tab
// among the tabs under the lines, its components typed there, the line's value shared, and
// back to the lines: all with the keyboard.
void TestBEWindow::kitBrokenDownByKeys()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.product(13, QStringLiteral("THE"), QStringLiteral("Thé vert"));
    fx.product(20, QStringLiteral("KIT"), QStringLiteral("Coffret"), 4);
    // its composition: 1 coffee, 2 sugar
    fx.folder.exec(QStringLiteral("INSERT INTO LESFORMULES (PC, NUM) VALUES (20, 1)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (20, 1, 1, 10, 1)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (20, 1, 2, 11, 2)"));
    fx.savedDocument(5, 1, 0);
    fx.folder.exec(
        QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, MPRIX, PUHT, REMISE) "
                       "VALUES (5, 1, 20, 1, 1, 1, 300, 0)"));
    QStringList shown;
    SetGuardHandler([&](std::exception_ptr e) { shown << ExceptionText(e); });
    TBE w;
    openReceipt(w, 5);
    QStringList tabs;
    for (int i = 0; i < w.Bas->count(); ++i)
        tabs << w.Bas->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("Détails du bon"), QStringLiteral("Commentaires"),
                                QStringLiteral("Kit"), QStringLiteral("Ecarts")}));
    const QString nomenclature =
        QStringLiteral("SELECT NOMENCLATURE FROM DETAILSBR WHERE NBON=5 AND NAUTO=1");

    // the insert line has no kit: its button is hidden and the tab keeps the lines shown
    w.FocusNewLine();
    QVERIFY(w.Data->IsPlaceholderLine());
    QVERIFY(!w.eKIT->isVisibleTo(&w));
    w.Bas->tabBar()->setFocus();
    QTest::keyClick(w.Bas->tabBar(), Qt::Key_Right);
    QCOMPARE(w.Bas->currentIndex(), 1);
    QTest::keyClick(w.Bas->tabBar(), Qt::Key_Right);
    QCOMPARE(w.Bas->currentIndex(), 0);
    QVERIFY(fx.asked.isEmpty());

    // Up from the insert line reaches the kit's line and its button
    w.GrilleBE->setFocus();
    QTest::keyClick(w.GrilleBE, Qt::Key_Up);
    QCOMPARE(w.Data->DetailsBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 20);
    QVERIFY(w.eKIT->isVisibleTo(&w));
    // declined: the line stays whole and the lines stay shown
    fx.answer = 7;
    w.eKIT->setFocus();
    QTest::keyClick(w.eKIT, Qt::Key_Space);
    QCOMPARE(fx.asked, QStringList{QStringLiteral("Êtes vous sûr de vouloir désassembler cet article ?")});
    QCOMPARE(fx.value(nomenclature).toInt(), 0);
    QCOMPARE(w.Bas->currentIndex(), 0);
    // accepted: the line is broken down and its components are typed in the "Kit" tab
    fx.answer = 6;
    QTest::keyClick(w.eKIT, Qt::Key_Space);
    QCOMPARE(fx.value(nomenclature).toInt(), 1);
    QCOMPARE(w.Bas->currentWidget(), w.tbKit);
    QVERIFY(w.Kit);
    QCOMPARE(w.Kit->eRef->text(), QStringLiteral("KIT"));
    // the composition's rows, then the insert row
    QCOMPARE(w.Kit->Data->kitBE->RecordCount(), 3);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w.Kit->QteKit));
    const auto type = [](QLineEdit *Edit, const char *Text) {
        QTRY_COMPARE(focused(), static_cast<QWidget *>(Edit));
        Edit->selectAll();
        QTest::keyClicks(Edit, QString::fromUtf8(Text));
    };
    // the coffee at 100 (Down goes on to the sugar's price), the sugar 2 at 50 (Enter: the
    // insert row)
    type(w.Kit->QteKit, "1");
    QTest::keyClick(w.Kit->QteKit, Qt::Key_Right);
    type(w.Kit->PrixKIT, "100");
    QTest::keyClick(w.Kit->PrixKIT, Qt::Key_Down);
    QCOMPARE(w.Kit->Data->kitBE->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 11);
    type(w.Kit->PrixKIT, "50");
    QTest::keyClick(w.Kit->PrixKIT, Qt::Key_Home);
    QTest::keyClick(w.Kit->PrixKIT, Qt::Key_Left);
    type(w.Kit->QteKit, "2");
    QTest::keyClick(w.Kit->QteKit, Qt::Key_Return);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w.Kit->PrixKIT));
    QTest::keyClick(w.Kit->PrixKIT, Qt::Key_Return);
    // a third component, free, typed on the insert row
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w.Kit->rxRef_));
    QTest::keyClicks(w.Kit->rxRef_, QStringLiteral("THE"));
    QTest::keyClick(w.Kit->rxRef_, Qt::Key_Return);
    type(w.Kit->QteKit, "1");
    QTest::keyClick(w.Kit->QteKit, Qt::Key_Return);
    type(w.Kit->PrixKIT, "0");
    QTest::keyClick(w.Kit->PrixKIT, Qt::Key_Return);
    QCOMPARE(fx.value(QStringLiteral("SELECT COUNT(*) FROM KITBE WHERE BE=5 AND NAUTO=1")).toInt(), 3);
    w.Kit->Button3->setFocus();
    QTest::keyClick(w.Kit->Button3, Qt::Key_Space);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=5 AND PRODUIT=10")).toDouble(), 150.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=5 AND PRODUIT=11")).toDouble(), 75.0);
    QCOMPARE(fx.value(QStringLiteral("SELECT PUHT FROM KITBE WHERE BE=5 AND PRODUIT=13")).toDouble(), 0.0);
    // "Revenir au bon": the lines again, the line's quantity focused
    w.Kit->Revenir->setFocus();
    QTest::keyClick(w.Kit->Revenir, Qt::Key_Space);
    QCOMPARE(w.Bas->currentIndex(), 0);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(w.QteEdit));

    // a line already broken down opens its kit from the tab without asking again
    fx.asked.clear();
    w.Bas->setCurrentWidget(w.tbKit);
    QCOMPARE(w.Bas->currentWidget(), w.tbKit);
    QVERIFY(fx.asked.isEmpty());
    QCOMPARE(w.Kit->Data->kitBE->RecordCount(), 4);
    QVERIFY(shown.isEmpty());
    SetGuardHandler(nullptr);
}

// The list's first column: a framed box on every receipt, holding the print mark only on a
// receipt already printed.
void TestBEWindow::printedMarkInTheList()
{
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    fx.savedDocument(5, 1, 0);
    fx.savedDocument(6, 2, 0);
    fx.folder.exec(QStringLiteral("UPDATE BE SET PRINTED=1 WHERE CODE=5"));
    TBE w;
    w.resize(1200, 700);
    w.show();
    QCOMPARE(w.Pages->currentIndex(), 0);
    QCOMPARE(w.GC->Columns()[0]->FieldName(), QStringLiteral("PRINTED"));
    QVERIFY(w.GC->Columns()[0]->Title()->Caption().trimmed().isEmpty());
    QCOMPARE(w.Data->BE->RecordCount(), 2);
    // the current row is drawn selected elsewhere: the unprinted one is current
    QVERIFY(w.Data->BE->Locate(QStringLiteral("CODE"), 6));
    const QImage shot = w.GC->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int left = w.GC->IndicatorWidth() + 1;
    const int width = w.GC->Columns()[0]->Width();
    int dark[2];
    for (int row = 0; row < 2; ++row)
        dark[row] = inked(shot, QRect(left, w.GC->PaintedTitleHeight() + row * w.GC->RowHeight() + 1, width,
                                      w.GC->RowHeight() - 1)
                                    .adjusted(1, 1, -1, -1));
    // the frame alone on the unprinted receipt, though it is the selected row
    QVERIFY2(dark[1] > 20 && dark[1] < 100, qPrintable(QString::number(dark[1])));
    QVERIFY2(dark[0] > dark[1] + 5, qPrintable(QStringLiteral("%1 %2").arg(dark[0]).arg(dark[1])));
}

QTEST_MAIN(TestBEWindow)
#include "tst_be_window.moc"
