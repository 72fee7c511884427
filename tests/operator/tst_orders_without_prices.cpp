#include "tests/operator/SalesSteps.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/session/Rights.h"
#include "sales/orders/BCC.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// A company that keeps its customer orders without prices (business profile 2): the order
// shows quantities alone. No totals, exemptions, TTC entry, price or discount editor, nor the
// lines' price columns; a line is typed with its quantity and Enter.
class TestOrdersWithoutPrices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void orderTypedByQuantities();
};

void TestOrdersWithoutPrices::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
}

void TestOrdersWithoutPrices::orderTypedByQuantities()
{
    Operator::ClearMessages();
    // The ribbon of a company of that profile has no sales page to open the orders from: the
    // profile is the one the folder gave, changed once the page is shown.
    QVERIFY(Operator::RibbonButton(QStringLiteral("Documents de vente"), QStringLiteral("Bon de commande")));
    CompanyTG = 2;
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Bon de commande")));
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
    QCOMPARE(Operator::Value(QStringLiteral("SELECT QTE FROM DETAILSBCC WHERE BC=%1 AND PRODUIT=4").arg(code)).toDouble(),
             6.0);

    // The saved line shows its quantity alone.
    QVERIFY(Operator::ClickRow(w->LineGrid, QStringLiteral("PRODUIT"), 4, 1));
    QVERIFY(w->QteEdit->isVisible());
    for (QWidget *hidden : {static_cast<QWidget *>(w->PUEdit), static_cast<QWidget *>(w->eRemise),
                            static_cast<QWidget *>(w->TTCHT), static_cast<QWidget *>(w->TotalTTC),
                            static_cast<QWidget *>(w->TotalHT),
                            w->findChild<QWidget *>(QStringLiteral("TotalTIC")),
                            w->findChild<QWidget *>(QStringLiteral("NOTIC")),
                            w->findChild<QWidget *>(QStringLiteral("NOTVA")),
                            w->findChild<QWidget *>(QStringLiteral("eTarif"))})
        QVERIFY2(hidden && !hidden->isVisible(), hidden ? qPrintable(hidden->objectName()) : "missing");
    for (const char *column : {"PUHT", "TVA", "MHT", "REMISE"})
        QVERIFY2(w->LineGrid->ColumnIndex(QLatin1String(column)) < 0, column);
    QVERIFY(w->LineGrid->ColumnIndex(QStringLiteral("QTE")) >= 0);
    Operator::Shot(QStringLiteral("order_without_prices"));
    CompanyTG = 0;
}

OPERATOR_TEST_MAIN(TestOrdersWithoutPrices)
#include "tst_orders_without_prices.moc"
