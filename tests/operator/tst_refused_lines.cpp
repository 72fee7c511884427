#include "tests/operator/PurchaseSteps.h"
#include "tests/support/Operator.h"

#include "components/Recherche.h"
#include "purchasing/documents/BCF.h"
#include "purchasing/documents/BE.h"

#include <QLineEdit>
#include <QtTest>

// A line the database refuses, typed on a document's entry row: the refusal is shown in French,
// nothing is stored, and the row still holds the reference, quantity and price as typed, on the
// new-line row, so that the operator corrects what was refused and confirms once more; the
// corrected line is then stored once. The refusal is a trigger of the fixture's: seven units of
// a product on one line.
class TestRefusedLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedLineKeptTyped_data();
    void refusedLineKeptTyped();
};

namespace
{

QString Shown()
{
    return Operator::Messages().join(QLatin1Char('|'));
}

// Count and total quantity of the lines of Product in Table.
QPair<int, double> LinesOf(const QString &Table, int Product)
{
    const QList<QVariantList> r = Operator::Rows(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(QTE), 0) FROM %1 WHERE PRODUIT=%2").arg(Table).arg(Product));
    return r.isEmpty() ? qMakePair(-1, 0.0) : qMakePair(r[0][0].toInt(), r[0][1].toDouble());
}

// A new document of Class begun as the operator begins one, its party chosen and the keys on its
// entry row's reference: its window, or nullptr.
QWidget *Begin(const QString &Class)
{
    Operator::ClearMessages();
    if (Class == QLatin1String("TBLF")) {
        if (!Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de livraison")) ||
            !Operator::WaitForWindow(Class))
            return nullptr;
        Operator::MainWindowActive();
        Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        Operator::Settle(100);
        Operator::Key(Qt::Key_Return);
        Operator::Key(Qt::Key_F10); // on to the customer
        Operator::Enter(QStringLiteral("CL0001"));
        Operator::Settle(50);
    } else if (Class == QLatin1String("TBE")) {
        if (!PurchaseSteps::NewReceipt())
            return nullptr;
    } else {
        auto *w = PurchaseSteps::Open<TBCFF>(QStringLiteral("Bon de commande"), Class);
        if (!w || !Operator::ClickButton(QStringLiteral("Nouveau")))
            return nullptr;
        Operator::Settle(50);
        Operator::Key(Qt::Key_Return);
        PurchaseSteps::ChooseSupplier(w->Fournisseur);
    }
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    return Operator::ActiveWindow();
}

} // namespace

void TestRefusedLines::initTestCase()
{
    for (const char *table : {"DETAILBL", "DETAILSBR", "DETAILSBCF"})
        QVERIFY(Operator::Exec(
            QStringLiteral("CREATE TRIGGER FIXTURE_REFUSE_%1 FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 99 AS "
                           "BEGIN IF (NEW.QTE = 7) THEN EXCEPTION E_REFUS 'Sept unités : refusé par le dépôt.'; END")
                .arg(QString::fromLatin1(table))));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestRefusedLines::refusedLineKeptTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("search"); // the reference's search on the entry row
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("price");
    QTest::newRow("delivery note") << "TBLF" << "DETAILBL" << "rxRef" << "ORANGINA" << 5 << "4,5";
    QTest::newRow("goods receipt") << "TBE" << "DETAILSBR" << "rxREF" << "COCA33" << 4 << "0,6";
    QTest::newRow("supplier order") << "TBCFF" << "DETAILSBCF" << "rxRef" << "BIERE25" << 6 << "1,1";
}

void TestRefusedLines::refusedLineKeptTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, search);
    QFETCH(QString, ref);
    QFETCH(int, product);
    QFETCH(QString, price);
    const QPair<int, double> before = LinesOf(table, product);

    QWidget *w = Begin(window);
    QVERIFY2(w, qPrintable(Operator::ActiveClass()));
    auto *refEdit = Operator::Child<TRecherche>(search, w);
    auto *quantity = Operator::Child<QLineEdit>(QStringLiteral("QteEdit"), w);
    auto *priceEdit = Operator::Child<QLineEdit>(QStringLiteral("PUEdit"), w);
    QVERIFY(refEdit && quantity && priceEdit);
    QVERIFY2(Operator::Focus() == refEdit, qPrintable(Operator::FocusName()));
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));

    Operator::Enter(ref);
    Operator::Enter(QStringLiteral("7"));
    Operator::Enter(price);
    Operator::Settle(100);
    QCOMPARE(Operator::Messages().size(), 1);
    QVERIFY2(Operator::Messages().constFirst().contains(QStringLiteral("Sept unités : refusé par le dépôt.")), qPrintable(Shown()));
    QCOMPARE(LinesOf(table, product), before);
    // The entry row as the operator left it, on the new-line row, the keys where they were.
    QVERIFY(refEdit->isVisible());
    QCOMPARE(refEdit->text(), ref);
    QCOMPARE(quantity->text(), QStringLiteral("7"));
    QCOMPARE(priceEdit->text(), price);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(priceEdit));

    // The quantity corrected: back to it with Left, typed over, the price confirms the line.
    Operator::ClearMessages();
    Operator::Key(Qt::Key_Home);
    Operator::Key(Qt::Key_Left);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(quantity));
    Operator::Key(Qt::Key_End);
    Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
    Operator::Enter(QStringLiteral("6"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(priceEdit));
    QCOMPARE(priceEdit->text(), price);
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Shown()));
    QCOMPARE(LinesOf(table, product), qMakePair(before.first + 1, before.second + 6));
    // The row emptied for the next line.
    QVERIFY(refEdit->isVisible());
    QVERIFY(refEdit->text().isEmpty());
}

OPERATOR_TEST_MAIN(TestRefusedLines)
#include "tst_refused_lines.moc"
