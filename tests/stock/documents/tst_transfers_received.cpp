// The received transfers window as an operator uses it: opened by class name, a unit
// chosen, products found by reference or barcode, quantity and price typed, the stock
// and the note's total read back; the entry's refusals and the deletion of a note.

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/documents/CRData.h"
#include "stock/documents/CRForm.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/ProductLineEntry.h"
#include "documents/lineentry/RowDropDown.h"
#include "tests/stock/StockFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

class TestTransfersReceived : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lineByKeys();
    void barcodeSearch_data();
    void barcodeSearch();
    void entryRules_data();
    void entryRules();
    void deletion_data();
    void deletion();

private:
    std::unique_ptr<StockFixture> f;
    std::unique_ptr<TCRF> w;
    void newNoteWithUnit();
    void typeLine(const QString &ref, const QString &qte, const QString &price);
    int code() const { return w->Data->CR->FieldByName(QStringLiteral("CODE"))->AsInteger(); }
};

void TestTransfersReceived::initTestCase()
{
    registerStockModule();
}

void TestTransfersReceived::init()
{
    f = std::make_unique<StockFixture>(
        1, QStringList{
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, ETAT) VALUES (30, 'SUC', 'Sucre', 1, 0)"),
               QStringLiteral(
                   "INSERT INTO PRODUITS (CODE, REF, D, NATURE, ETAT) VALUES (32, 'SEL', 'Sel fin', 1, 0)"),
               QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('3560070', 32)"),
               QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (700, 'U1', "
                              "'Unité Nord', 2)")});
    QVERIFY(f->sign.folder.isValid());
    QWidget *created = FormRegistry::instance().create(QStringLiteral("TCRF"), nullptr);
    w.reset(qobject_cast<TCRF *>(created));
    QVERIFY(w);
    w->resize(1100, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestTransfersReceived::cleanup()
{
    w.reset();
    f.reset();
}

void TestTransfersReceived::newNoteWithUnit()
{
    w->NavigatorExecute(4);
    QCOMPARE(w->Pages->currentIndex(), 1);
    const int i = w->eUnit->findData(700);
    QVERIFY(i > 0);
    w->eUnit->setCurrentIndex(i);
    emit w->eUnit->activated(i);
}

void TestTransfersReceived::typeLine(const QString &ref, const QString &qte, const QString &price)
{
    QTest::keyClick(w.get(), Qt::Key_F4);
    QTRY_VERIFY(w->Entry->Ref->isVisible());
    w->Entry->Ref->setFocus();
    QTest::keyClicks(w->Entry->Ref, ref);
    QTest::keyClick(w->Entry->Ref, Qt::Key_Return);
    QVERIFY(w->Entry->QteEdit->hasFocus());
    w->Entry->QteEdit->selectAll();
    QTest::keyClicks(w->Entry->QteEdit, qte);
    QTest::keyClick(w->Entry->QteEdit, Qt::Key_Return);
    QVERIFY(w->Entry->PUEdit->hasFocus());
    w->Entry->PUEdit->selectAll();
    QTest::keyClicks(w->Entry->PUEdit, price);
    QTest::keyClick(w->Entry->PUEdit, Qt::Key_Return);
}

void TestTransfersReceived::lineByKeys()
{
    newNoteWithUnit();
    QCOMPARE(w->eCODE->text(), QStringLiteral("1"));
    typeLine(QStringLiteral("su"), QStringLiteral("4"), QStringLiteral("2,5"));
    typeLine(QStringLiteral("SEL"), QStringLiteral("10"), QStringLiteral("1"));
    QVERIFY2(f->refusals.isEmpty(), qPrintable(f->refusals.join(QLatin1Char('\n'))));
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM CR WHERE CODE=%1 AND NUMERO=1 AND FOURNISSEUR=700")
                          .arg(code())),
             1);
    QCOMPARE(f->value(QStringLiteral("SELECT QTE FROM DETAILSCR WHERE BE=%1 AND PRODUIT=30").arg(code()))
                 .toDouble(),
             4.0);
    QCOMPARE(f->value(QStringLiteral("SELECT PUHT FROM DETAILSCR WHERE BE=%1 AND PRODUIT=30").arg(code()))
                 .toDouble(),
             2.5);
    QCOMPARE(f->value(QStringLiteral("SELECT STOCK FROM PRODUITS WHERE CODE=32")).toDouble(), 10.0);
    // The total the database keeps is what the window shows.
    QCOMPARE(f->value(QStringLiteral("SELECT HT FROM CR WHERE CODE=%1").arg(code())).toDouble(), 20.0);
    QCOMPARE(w->Data->CR->FieldByName(QStringLiteral("HT"))->AsFloat(), 20.0);
    // The unit stays once the note has lines.
    QVERIFY(!w->eUnit->isEnabled());

    // The same quantity and price again writes nothing; a new quantity edits the line.
    QVERIFY(w->Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), 30));
    QTRY_VERIFY(w->Entry->QteEdit->hasFocus());
    w->Entry->QteEdit->selectAll();
    QTest::keyClicks(w->Entry->QteEdit, QStringLiteral("6"));
    QTest::keyClick(w->Entry->QteEdit, Qt::Key_Down);
    QCOMPARE(f->value(QStringLiteral("SELECT QTE FROM DETAILSCR WHERE BE=%1 AND PRODUIT=30").arg(code()))
                 .toDouble(),
             6.0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE BE=%1").arg(code())), 2);
}

void TestTransfersReceived::barcodeSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("product"); // 0: nothing found, nothing written
    QTest::newRow("known barcode") << "3560070" << 32;
    QTest::newRow("unknown barcode") << "999" << 0;
    QTest::newRow("a reference is not a barcode") << "SUC" << 0;
}

void TestTransfersReceived::barcodeSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, product);
    w->ChangeIndex(TProductLineEntry::CbIndex);
    newNoteWithUnit();
    if (product == 0) {
        // A barcode no product carries keeps the operator in the search, nothing typed on.
        QTest::keyClick(w.get(), Qt::Key_F4);
        QTRY_VERIFY(w->Entry->Ref->isVisible());
        w->Entry->Ref->setFocus();
        QTest::keyClicks(w->Entry->Ref, typed);
        QTest::keyClick(w->Entry->Ref, Qt::Key_Return);
        QVERIFY(w->Entry->Ref->hasFocus());
        QVERIFY(!w->Entry->DropDown->isVisible());
    } else {
        typeLine(typed, QStringLiteral("3"), QStringLiteral("1"));
    }
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT=%1").arg(product)),
             product ? 1 : 0);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT<>2147483647")),
             product ? 1 : 0);
    QCOMPARE(f->questions.join(QLatin1Char('|')).contains(QStringLiteral("ne figure pas")) ||
                 f->refusals.join(QLatin1Char('|')).contains(QStringLiteral("ne figure pas")),
             typed != QLatin1String("3560070"));
}

void TestTransfersReceived::entryRules_data()
{
    QTest::addColumn<bool>("unit");
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("answer"); // to the zero-price question
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("lines");
    QTest::newRow("no unit") << false << 1.0 << 1.0 << 6
                             << "Vous devrez saisir l'unité cédante pour pouvoir continuer" << 0;
    QTest::newRow("quantity 0") << true << 0.0 << 1.0 << 6 << "Quantité invalide" << 0;
    QTest::newRow("quantity -1") << true << -1.0 << 1.0 << 6 << "Quantité invalide" << 0;
    QTest::newRow("negative price") << true << 2.0 << -1.0 << 6 << "Erreur ! Prix négatif" << 0;
    QTest::newRow("zero price, Non") << true << 2.0 << 0.0 << 7 << "" << 0;
    QTest::newRow("zero price, Oui") << true << 2.0 << 0.0 << 6 << "" << 1;
    QTest::newRow("accepted") << true << 2.0 << 3.0 << 6 << "" << 1;
}

void TestTransfersReceived::entryRules()
{
    QFETCH(bool, unit);
    QFETCH(double, qte);
    QFETCH(double, price);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(int, lines);
    TCRData &d = *w->Data;
    d.NewNote();
    if (unit)
        d.CR->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(700);
    f->answer = [answer](const QString &) { return answer; };
    QVERIFY(d.DetailsBE->Locate(QStringLiteral("PRODUIT"), 2147483647));
    CRLineEntry e;
    e.Produit = 30;
    e.Quantity = qte;
    e.Price = price;
    QString got;
    try {
        d.ConfirmLine(e);
    } catch (const Exception &x) {
        got = x.Message;
    }
    QCOMPARE(got, refusal);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT=30")), lines);
    QCOMPARE(f->questions.contains(QStringLiteral("Vous avez inséré un prix nul, continuer ?")),
             unit && qte > 0 && price == 0);
}

void TestTransfersReceived::deletion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("lines");
    QTest::newRow("Non keeps the note and its lines") << 7 << 1 << 2;
    QTest::newRow("Oui removes both") << 6 << 0 << 0;
}

void TestTransfersReceived::deletion()
{
    QFETCH(int, answer);
    QFETCH(int, notes);
    QFETCH(int, lines);
    newNoteWithUnit();
    typeLine(QStringLiteral("SUC"), QStringLiteral("4"), QStringLiteral("2"));
    typeLine(QStringLiteral("SEL"), QStringLiteral("1"), QStringLiteral("2"));
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT<>2147483647"), 2);
    f->questions.clear();
    f->answer = [answer](const QString &) { return answer; };
    w->NavigatorExecute(5);
    QCOMPARE(f->questions, QStringList{QStringLiteral("Êtes vous sûr de vouloir supprimer ce document ?")});
    QCOMPARE(f->count("SELECT COUNT(*) FROM CR"), notes);
    QCOMPARE(f->count("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT<>2147483647"), lines);
    QCOMPARE(f->value("SELECT STOCK FROM PRODUITS WHERE CODE=30").toDouble(), notes ? 4.0 : 0.0);
}

QTEST_MAIN(TestTransfersReceived)
#include "tst_transfers_received.moc"
