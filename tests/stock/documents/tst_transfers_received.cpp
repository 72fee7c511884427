// The received transfers: the entry's refusals, what each confirmed line writes. (Lines typed
// by reference or barcode, a line changed, the deletion of a note, by keys through the main
// window: operator.tst_stock_notes_windows.)

#include "components/qoDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "stock/StockModule.h"
#include "stock/documents/CRData.h"
#include "stock/documents/CRForm.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/RowDropDown.h"
#include "tests/stock/StockFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

// Confirms one line of a received transfer per data row and compares the outcome, its text, the
// field to focus and the rows in DETAILSCR. The declaration below lets TLineField be used as a
// test data column. The stock module is registered once, before the window is first created by
// name; after that each row gets its own database and its own shown TCRF, whose data object the
// test calls directly. The window is released before the database it works on.
Q_DECLARE_METATYPE(TLineField)

class TestTransfersReceived : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryRules_data();
    void entryRules();

private:
    std::unique_ptr<StockFixture> f;
    // Declared after f, so it is also destroyed before it if cleanup has not done so.
    std::unique_ptr<TCRF> w;
    int code() const { return w->Data->CR->FieldByName(QStringLiteral("CODE"))->AsInteger(); }
};

void TestTransfersReceived::initTestCase()
{
    registerStockModule();
}

void TestTransfersReceived::init()
{
    // The CLIENTS row 700 is the sending unit that entryRules puts in FOURNISSEUR.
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
    // The registry hands back a plain QWidget; the cast gives null if the name led to another
    // class, and the check below stops there.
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

void TestTransfersReceived::entryRules_data()
{
    QTest::addColumn<bool>("unit");
    QTest::addColumn<double>("qte");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("answer"); // to the zero-price question: 1 Oui, 0 Non, -1 not asked
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<TLineField>("focus");
    QTest::addColumn<int>("lines");
    QTest::newRow("no unit") << false << 1.0 << 1.0 << -1
                             << "Vous devrez saisir l'unité cédante pour pouvoir continuer"
                             << TLineField::Header << 0;
    QTest::newRow("quantity 0") << true << 0.0 << 1.0 << -1 << "Quantité invalide" << TLineField::Quantity
                                << 0;
    QTest::newRow("quantity -1") << true << -1.0 << 1.0 << -1 << "Quantité invalide" << TLineField::Quantity
                                 << 0;
    // The expected text comes from LineQuantityRefusal itself, so this row checks that the line
    // refuses with that text, not how it is worded.
    QTest::newRow("quantity beyond a line's")
        << true << 2e6 << 1.0 << -1 << LineQuantityRefusal(2e6) << TLineField::Quantity << 0;
    QTest::newRow("negative price") << true << 2.0 << -1.0 << -1 << "Erreur ! Prix négatif"
                                    << TLineField::Price << 0;
    // Answering Non is not an error: the line is refused with an empty text and the focus goes
    // back to the price.
    QTest::newRow("zero price, Non") << true << 2.0 << 0.0 << 0 << "" << TLineField::Price << 0;
    QTest::newRow("zero price, Oui") << true << 2.0 << 0.0 << 1 << "" << TLineField::None << 1;
    QTest::newRow("accepted") << true << 2.0 << 3.0 << -1 << "" << TLineField::None << 1;
}

void TestTransfersReceived::entryRules()
{
    QFETCH(bool, unit);
    QFETCH(double, qte);
    QFETCH(double, price);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(TLineField, focus);
    QFETCH(int, lines);
    TCRData &d = *w->Data;
    d.NewNote();
    if (unit)
        d.CR->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(700);
    // The entry row must be current before the line is confirmed, since the entry does not say
    // which row it is for.
    QVERIFY(d.DetailsBE->Locate(QStringLiteral("PRODUIT"), 2147483647));
    CRLineEntry e;
    e.Produit = 30;
    e.Quantity = qte;
    e.Price = price;
    TLineOutcome o = d.ConfirmLine(e);
    // Works both ways: rows with -1 fail if a question comes up, the others fail if none does.
    QCOMPARE(o.What == TLineOutcome::Ask, answer >= 0);
    if (answer >= 0) {
        QCOMPARE(o.Asked, TLineOutcome::ZeroPrice);
        // Nothing may be stored while the question is open, because the same entry is confirmed a
        // second time with the answer.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT=30")), 0);
        e.Answers.ZeroPrice = answer == 1;
        o = d.ConfirmLine(e);
    }
    // The expected number of lines also decides the outcome: 1 means Written, 0 means Refused.
    QCOMPARE(o.What, lines ? TLineOutcome::Written : TLineOutcome::Refused);
    QCOMPARE(o.Text, refusal);
    QCOMPARE(o.Focus, focus);
    QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM DETAILSCR WHERE PRODUIT=30")), lines);
}

QTEST_MAIN(TestTransfersReceived)
#include "tst_transfers_received.moc"
