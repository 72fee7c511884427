#include "tests/operator/SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "sales/orders/BCC.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// A company that keeps its customer orders without prices (business profile 2), signed in as
// such: its ribbon's sales page offers what that profile works with (orders, delivery notes,
// returns and credit notes, no invoices, quotes or payments), each window opening without a
// word; the order shows quantities alone. No totals, exemptions, TTC entry, price or discount
// editor, nor the lines' price columns; a line is typed with its quantity and Enter.
class TestOrdersWithoutPrices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void salesPageOfTheProfile_data();
    void salesPageOfTheProfile();
    void orderTypedByQuantities();
};

namespace
{
const QString SalesPage = QStringLiteral("Documents de vente");
}

void TestOrdersWithoutPrices::initTestCase()
{
    // The folder is of that profile before anybody signs in, as the new-folder wizard leaves it.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TG = 2")));
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestOrdersWithoutPrices::salesPageOfTheProfile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window"); // empty: the button is not offered
    QTest::newRow("orders") << "Bon de commande"
                            << "TBCCF";
    QTest::newRow("delivery notes") << "Bon de livraison"
                                    << "TBLF";
    QTest::newRow("returns") << "Retours clients"
                             << "TRLF";
    QTest::newRow("credit notes") << "Avoirs clients"
                                  << "TAvoirsF";
    QTest::newRow("customers") << "Clients"
                               << "TClientsF";
    QTest::newRow("no invoices") << "Factures" << QString();
    QTest::newRow("no service invoices") << "Factures prestation" << QString();
    QTest::newRow("no quotes") << "Devis et Proformas" << QString();
    QTest::newRow("no payments") << "Règlements client" << QString();
}

// The sales page is there for this profile; each button it offers opens its window and nothing
// is said; the others are not offered.
void TestOrdersWithoutPrices::salesPageOfTheProfile()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    Operator::ClearMessages();
    QWidget *b = Operator::RibbonButton(SalesPage, button);
    QCOMPARE(b != nullptr, !window.isEmpty());
    if (!b)
        return;
    Operator::Click(b);
    Operator::Settle(50);
    if (QApplication::activePopupWidget())
        QVERIFY(Operator::PickMenuItem(button));
    QVERIFY2(Operator::WaitForWindow(window), qPrintable(Operator::ActiveClass()));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
}

void TestOrdersWithoutPrices::orderTypedByQuantities()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(SalesPage, QStringLiteral("Bon de commande")));
    if (QApplication::activePopupWidget())
        QVERIFY(Operator::PickMenuItem(QStringLiteral("Bon de commande")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TBCCF")));
    auto *w = Operator::Active<TBCCF>();
    QVERIFY(w);
    SalesSteps::BeginDocument(QStringLiteral("CL0002"));
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    Operator::Enter(QStringLiteral("COCA33"));
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(w->QteEdit));
    Operator::Enter(QStringLiteral("6"));
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('|'))));
    const qint64 code = w->Data->DocumentKey().toLongLong();
    QVERIFY(code != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT QTE FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(code))
                 .toDouble(),
             6.0);

    // The saved line shows its quantity alone.
    QVERIFY(Operator::ClickRow(w->LineGrid, QStringLiteral("PRODUIT"), 4, 1));
    QVERIFY(w->QteEdit->isVisible());
    for (QWidget *hidden :
         {static_cast<QWidget *>(w->PUEdit), static_cast<QWidget *>(w->eRemise),
          static_cast<QWidget *>(w->TTCHT), static_cast<QWidget *>(w->TotalTTC),
          static_cast<QWidget *>(w->TotalHT), w->findChild<QWidget *>(QStringLiteral("TotalTIC")),
          w->findChild<QWidget *>(QStringLiteral("NOTIC")), w->findChild<QWidget *>(QStringLiteral("NOTVA")),
          w->findChild<QWidget *>(QStringLiteral("eTarif"))})
        QVERIFY2(hidden && !hidden->isVisible(), hidden ? qPrintable(hidden->objectName()) : "missing");
    for (const char *column : {"PUHT", "TVA", "MHT", "REMISE"})
        QVERIFY2(w->LineGrid->ColumnIndex(QLatin1String(column)) < 0, column);
    QVERIFY(w->LineGrid->ColumnIndex(QStringLiteral("QTE")) >= 0);
    Operator::Shot(QStringLiteral("order_without_prices"));
}

OPERATOR_TEST_MAIN(TestOrdersWithoutPrices)
#include "tst_orders_without_prices.moc"
