#include "tests/operator/PurchaseSteps.h"

#include "platform/data/DataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

// A purchase line's unit price on the entry row, as on a sales line: shown with the company's
// price decimals ("3,45", not "3,45454545"), and a price confirmed as it was shown keeps its exact
// value, so that the line's amount is the one the supplier's price makes; a price typed over is
// taken as typed.
class TestPurchasePricesShown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void priceShownWithItsDecimals_data();
    void priceShownWithItsDecimals();
};

namespace
{
QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

// The brewery sells COCA33 at 3,80 including 10 % VAT: 3,4545... without it.
const double SupplierPrice = 3.80 / 1.10;
} // namespace

void TestPurchasePricesShown::initTestCase()
{
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET DEC_PRIX=100")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE OR INSERT INTO PRIXFOURNISSEURS (PRODUIT, FOURNISSEUR, PRIXHT) "
                                      "VALUES (4, 2001, %1)")
                           .arg(QString::number(SupplierPrice, 'e', 16))));
    QVERIFY(Operator::SignIn());
}

void TestPurchasePricesShown::priceShownWithItsDecimals_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed"); // the price typed over the one shown, empty: left as shown
    QTest::addColumn<double>("stored");
    QTest::newRow("supplier order, price left") << "order" << QString() << SupplierPrice;
    QTest::newRow("goods receipt, price left") << "receipt" << QString() << SupplierPrice;
    QTest::newRow("goods receipt, price typed") << "receipt" << QStringLiteral("3,5") << 3.5;
}

void TestPurchasePricesShown::priceShownWithItsDecimals()
{
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(double, stored);

    QWidget *rxRef = nullptr;
    QLineEdit *price = nullptr;
    QCheckBox *ttc = nullptr;
    TDataSet *header = nullptr;
    QString lines;
    if (window == QLatin1String("order")) {
        auto *w = PurchaseSteps::NewOrder({});
        QVERIFY(w);
        rxRef = w->rxRef;
        price = w->PUEdit;
        ttc = w->TTCHT;
        header = w->HeaderDataSet();
        lines = QStringLiteral("SELECT PUHT FROM DETAILSBCF WHERE BC=%1 AND PRODUIT=4");
    } else {
        auto *w = PurchaseSteps::NewReceipt();
        QVERIFY(w);
        QVERIFY(Operator::FocusOn(w->eDate));
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
        rxRef = w->rxREF;
        price = w->PUEdit;
        ttc = w->TTCHT;
        header = w->HeaderDataSet();
        lines = QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=4");
    }
    // Prices without tax.
    if (ttc && ttc->isChecked()) {
        Operator::Click(ttc);
        Operator::Key(Qt::Key_F4);
        Operator::Settle(50);
    }
    QVERIFY2(rxRef->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Type(QStringLiteral("COCA33"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(price->text(), QStringLiteral("3,45"));
    Operator::Type(QStringLiteral("10"));
    Operator::Key(Qt::Key_Return);
    QCOMPARE(Operator::Focus(), static_cast<QWidget *>(price));
    if (!typed.isEmpty()) {
        Operator::Key(Qt::Key_A, Qt::ControlModifier);
        Operator::Type(typed);
    }
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(messages()));

    const QVariant kept =
        Operator::Value(lines.arg(header->FieldByName(QStringLiteral("CODE"))->AsInteger()));
    QVERIFY2(kept.isValid(), "no line written");
    QVERIFY2(std::abs(kept.toDouble() - stored) < 1e-9,
             qPrintable(QString::number(kept.toDouble(), 'g', 17)));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestPurchasePricesShown)
#include "tst_purchase_prices_shown.moc"
