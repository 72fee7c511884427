#include "tests/operator/PurchaseSteps.h"
#include "tests/support/Operator.h"

#include "platform/data/Statements.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>

// What one line typed by keys costs the server: the price (or the cost) the line is valued at
// is read once, whatever the editor asks of it on the way (the proposal shown as the product is
// chosen, the line confirmed, its questions, the line written and read back). One row per
// family of document, typed through the main window as the operator types it.
class TestLineStatements : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void onePriceReadPerLine_data();
    void onePriceReadPerLine();
};

void TestLineStatements::initTestCase()
{
    QVERIFY(Operator::SignIn());
}

void TestLineStatements::onePriceReadPerLine_data()
{
    QTest::addColumn<QString>("family");
    // The starts of the statements that read the line's price: each must run exactly once.
    QTest::addColumn<QStringList>("priceReads");
    QTest::addColumn<QString>("readBack"); // the line written
    // The receipt proposes the supplier's price, else the product's own.
    QTest::newRow("goods receipt") << QStringLiteral("receipt")
                                   << QStringList{QStringLiteral("SELECT PRIXHT FROM PRIXFOURNISSEURS"),
                                                  QStringLiteral("SELECT TVA, PRIX, REMISE, TREMISE, AUTRES "
                                                                 "FROM PRODUITS")}
                                   << QStringLiteral(
                                          "SELECT COUNT(*) FROM DETAILSBR WHERE PRODUIT=4 AND QTE=7");
    // An issue note values its line at the product's average cost of the note's day.
    QTest::newRow("issue note") << QStringLiteral("issue")
                                << QStringList{QStringLiteral("SELECT CMUP FROM INPUTOUTPUT")}
                                << QStringLiteral("SELECT COUNT(*) FROM DETAILSBS WHERE PRODUIT=4 AND QTE=8");
}

void TestLineStatements::onePriceReadPerLine()
{
    QFETCH(QString, family);
    QFETCH(QStringList, priceReads);
    QFETCH(QString, readBack);
    Operator::ClearMessages();
    QStringList sent;
    const auto watch = [&sent] {
        Statements::Watch([&sent](const QString &Sql) { sent << Sql.simplified(); });
    };
    if (family == QLatin1String("receipt")) {
        TBE *w = PurchaseSteps::NewReceipt();
        QVERIFY(w);
        QVERIFY(Operator::FocusOn(w->eDate));
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        watch();
        PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("COCA33"), QStringLiteral("7"),
                                QStringLiteral("1,5"));
    } else {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Bons de sortie")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TBonDeSortie")));
        QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
        Operator::Settle(100);
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        QCOMPARE(Operator::FocusName(), QStringLiteral("eREF"));
        watch();
        Operator::Enter(QStringLiteral("COCA33"));
        for (int i = 0; i < 4 && Operator::FocusName() != QLatin1String("QteEdit"); ++i)
            Operator::Key(Qt::Key_Return);
        QCOMPARE(Operator::FocusName(), QStringLiteral("QteEdit"));
        Operator::Enter(QStringLiteral("8"));
        Operator::Settle(100);
    }
    Statements::Watch({});
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(Operator::Value(readBack).toInt(), 1);
    const QString all = sent.join(QLatin1Char('\n'));
    for (const QString &read : std::as_const(priceReads)) {
        const auto runs = std::count_if(sent.cbegin(), sent.cend(), [&](const QString &s) {
            return s.startsWith(read, Qt::CaseInsensitive);
        });
        QVERIFY2(runs == 1, qPrintable(QStringLiteral("%1: %2 runs\n%3").arg(read).arg(runs).arg(all)));
    }
}

OPERATOR_TEST_MAIN(TestLineStatements)
#include "tst_line_statements.moc"
