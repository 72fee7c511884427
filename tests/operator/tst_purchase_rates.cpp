#include "tests/operator/PurchaseSteps.h"

#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "purchasing/documents/BE.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

// Rates no business has, typed where the purchasing windows take a rate: a charge's VAT, a receipt
// line's VAT and discount. Each is refused in French, the operator left on what he typed, and the
// folder unchanged.
class TestPurchaseRates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chargeVat();
    void receiptLineRates_data();
    void receiptLineRates();
};

namespace
{
QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}
} // namespace

void TestPurchaseRates::initTestCase()
{
    // the users may change the VAT of a line
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST = BIN_OR(COALESCE(TYPEGEST, 0), 4)")));
    // the charges are kept with the treasury and the import files
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 20)")));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

// "Charges et prestations", a new charge: its VAT edit shows the company's 20; a click puts the
// caret before it and 20 typed makes 2020; "Valider": refused, no charge at 2 020 %.
void TestPurchaseRates::chargeVat()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("ChargesProduit")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TChargesF")));
    QWidget *w = Operator::ActiveWindow();
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(100);
    auto *ref = w->findChild<QLineEdit *>(QStringLiteral("eREF"));
    auto *designation = w->findChild<QLineEdit *>(QStringLiteral("eD"));
    auto *vat = w->findChild<QLineEdit *>(QStringLiteral("eTVA"));
    QVERIFY(ref && designation && vat);
    QVERIFY(Operator::FocusOn(ref));
    Operator::Type(QStringLiteral("TRANSP"));
    QVERIFY(Operator::FocusOn(designation));
    Operator::Type(QStringLiteral("Transport"));
    QVERIFY(Operator::FocusOn(vat));
    Operator::Key(Qt::Key_Home);
    Operator::Type(QStringLiteral("20"));
    QCOMPARE(vat->text().remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0xA0)).left(4),
             QStringLiteral("2020"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QVERIFY2(messages().startsWith(QStringLiteral("Taux de TVA invalide")), qPrintable(messages()));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE REF='TRANSP'")).toInt(), 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE TVA>100")).toInt(), 0);
    // put right, the charge is written
    Operator::ClearMessages();
    QVERIFY(Operator::FocusOn(vat));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("20"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(messages(), QString());
    QCOMPARE(Operator::Value(QStringLiteral("SELECT TVA FROM PRODUITS WHERE REF='TRANSP'")).toDouble(), 20.0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

void TestPurchaseRates::receiptLineRates_data()
{
    QTest::addColumn<QString>("edit"); // where the rate is typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("VAT above 100 %") << "eTVA"
                                     << "2020"
                                     << "Taux de TVA invalide";
    QTest::newRow("negative VAT") << "eTVA"
                                  << "-5"
                                  << "Taux de TVA invalide";
    QTest::newRow("discount above 100 %") << "remise"
                                          << "150"
                                          << "Remise invalide";
    QTest::newRow("VAT of 5,5 %") << "eTVA"
                                  << "5,5"
                                  << "";
}

// A receipt line of 3 Orangina at 2 with the rate typed in its edit, then Enter: a rate no
// business has is refused, the operator left in that edit, no line written; a true one is
// written.
void TestPurchaseRates::receiptLineRates()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Operator::ClearMessages();
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    QVERIFY(w->rxREF->hasFocus());
    Operator::Enter(QStringLiteral("ORANGINA"));
    Operator::Enter(QStringLiteral("3"));
    QVERIFY2(w->PUEdit->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Type(QStringLiteral("2"));
    auto *rate = w->findChild<QLineEdit *>(edit);
    QVERIFY(rate && rate->isVisible());
    QVERIFY(Operator::FocusOn(rate));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Enter(typed);
    Operator::Settle(150);
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const int lines =
        Operator::Value(
            QStringLiteral("SELECT COUNT(*) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=5").arg(receipt))
            .toInt();
    if (refusal.isEmpty()) {
        QCOMPARE(messages(), QString());
        QCOMPARE(lines, 1);
        QCOMPARE(Operator::Value(
                     QStringLiteral("SELECT TVA FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=5").arg(receipt))
                     .toDouble(),
                 5.5);
    } else {
        QVERIFY2(messages().startsWith(refusal), qPrintable(messages()));
        QCOMPARE(lines, 0);
        QCOMPARE(Operator::Focus(), static_cast<QWidget *>(rate));
        QCOMPARE(rate->text(), typed);
        Operator::Key(Qt::Key_Escape);
    }
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestPurchaseRates)
#include "tst_purchase_rates.moc"
