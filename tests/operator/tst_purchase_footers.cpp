#include "tests/operator/PurchaseSteps.h"

#include "components/RxToolEdit.h"
#include "components/qoButton.h"
#include "components/qoDataSet.h"
#include "core/datamodule/QueriesXI.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "purchasing/documents/BE.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The footer of a goods receipt and of a purchase invoice as the operator reads it: who made the
// document, its totals before tax, VAT, consumption tax and with taxes, and the discount (F8) and
// stamp (its button) typed on it, each read back beside what the folder holds.
class TestPurchaseFooters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void footerReadBack_data();
    void footerReadBack();
};

namespace
{
constexpr int Syrup = 32; // 20 % VAT, a consumption tax of 0,50 a unit

QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

// The number dialog asked next (Prompt) answered with Value and OK; *Asked tells it was.
std::shared_ptr<bool> AnswerNumber(const QString &Prompt, const QString &Value)
{
    auto asked = std::make_shared<bool>(false);
    Operator::OnDialog([Prompt, Value, asked](QWidget *d) {
        auto *q = qobject_cast<TxiQuery *>(d);
        if (!q || q->_Caption->text() != Prompt)
            return false;
        *asked = true;
        Operator::FocusOn(q->eCalc);
        Operator::Key(Qt::Key_End);
        Operator::Key(Qt::Key_Home, Qt::ShiftModifier);
        Operator::Type(Value);
        Operator::Click(q->OkBtn);
        return true;
    });
    return asked;
}

QString Amount(double Value)
{
    return QLocale(QLocale::French).toString(Value, 'f', 2);
}
} // namespace

void TestPurchaseFooters::initTestCase()
{
    QVERIFY(PurchaseSteps::AddProduct(Syrup, QStringLiteral("SIROP"), QStringLiteral("Sirop de menthe"), 20,
                                      0.5, false));
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
}

void TestPurchaseFooters::footerReadBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("goods receipt") << "Bon d'entrée"
                                   << "TBE";
    QTest::newRow("purchase invoice") << "Facture d'achat"
                                      << "TFactureAchatF";
}

// A new document booked as the supplier's debt, 10 syrups at 2 typed (the consumption tax of the
// line set in the folder, as no purchase line types it), a discount of 5 by F8, a stamp of 1 by its
// button: the footer reads 20,00 before tax, 5,00 off, 3,00 VAT, 5,00 of consumption tax, 1,00 of
// stamp and 24,00 with taxes, as the folder does, and names the administrator.
void TestPurchaseFooters::footerReadBack()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    Operator::ClearMessages();
    auto *w = PurchaseSteps::NewReceipt(button, windowClass);
    QVERIFY(w);
    // a receipt takes a stamp only when it is its supplier's invoice
    if (w->eDette && !w->eDette->isChecked())
        Operator::Click(w->eDette);
    Operator::Key(Qt::Key_F4);
    Operator::Settle(50);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("SIROP"), QStringLiteral("10"), QStringLiteral("2"));
    QCOMPARE(messages(), QString());
    const int code = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE DETAILSBR SET TIC=0.5, UTIC=1 WHERE NBON=%1 AND PRODUIT=%2")
                               .arg(code)
                               .arg(Syrup)));

    auto discount = AnswerNumber(QStringLiteral("Valeur de la remise"), QStringLiteral("5"));
    // where the line left the operator: on the new-line row's search
    QVERIFY2(w->rxREF->hasFocus(), qPrintable(Operator::FocusName()));
    QVERIFY2(w->Data->BE->FieldByName(QStringLiteral("MHT"))->AsFloat() == 20, qPrintable(w->MHT->text()));
    const QString cost = QStringLiteral("SELECT CMUP FROM PRODUITS WHERE CODE=%1").arg(Syrup);
    const double costBefore = Operator::Value(cost).toDouble();
    Operator::Key(Qt::Key_F8);
    Operator::Settle(150);
    QVERIFY(*discount);
    // the discount lowered what the received syrups cost: the product list shows the folder's
    // average cost
    const double costAfter = Operator::Value(cost).toDouble();
    QVERIFY2(windowClass != QLatin1String("TBE") || costAfter < costBefore,
             qPrintable(QStringLiteral("%1 -> %2").arg(costBefore).arg(costAfter)));
    QVERIFY(w->Data->Produits->Locate(QStringLiteral("CODE"), Syrup));
    QCOMPARE(w->Data->Produits->FieldByName(QStringLiteral("CMUP"))->AsFloat(), costAfter);
    auto stamp = AnswerNumber(QStringLiteral("Valeur du timbre"), QStringLiteral("1"));
    auto *stampButton = w->findChild<QToolButton *>(QStringLiteral("eTimbreButton"));
    QVERIFY(stampButton && stampButton->isVisible());
    Operator::Click(stampButton);
    Operator::Settle(150);
    QVERIFY(*stamp);
    QCOMPARE(messages(), QString());

    const QVariantList stored =
        Operator::Rows(
            QStringLiteral("SELECT MHT, REMISE, MTVA, TIC, TIMBRE FROM BE WHERE CODE=%1").arg(code))
            .value(0);
    QCOMPARE(stored, (QVariantList{20.0, 5.0, 3.0, 5.0, 1.0}));
    QCOMPARE(w->MHT->text(), Amount(20));
    QCOMPARE(w->eRemise->text(), Amount(5));
    QCOMPARE(w->MTVA->text(), Amount(3));
    QCOMPARE(w->TIC->text(), Amount(5));
    QCOMPARE(w->eTimbre->text(), Amount(1));
    QCOMPARE(w->TTC->text(), Amount(24));
    QVERIFY(w->eRemise->isReadOnly());
    QVERIFY(w->eTimbre->isReadOnly());
    QCOMPARE(w->EtabliPar->text(), QStringLiteral("Administrateur"));
    // what is owed to the supplier follows the discount and the stamp as the folder does
    const int supplier = w->Data->BE->FieldByName(QStringLiteral("FOURNISSEUR"))->AsInteger();
    QCOMPARE(w->SF->text(), SupplierBalanceText(supplier));
    QVERIFY(w->EtabliPar->isVisible());

    // a key typed in the stamp's edit asks the stamp again: 2 this time
    stamp = AnswerNumber(QStringLiteral("Valeur du timbre"), QStringLiteral("2"));
    QVERIFY(Operator::FocusOn(w->eTimbre));
    Operator::Type(QStringLiteral("7"));
    Operator::Settle(150);
    QVERIFY(*stamp);
    QCOMPARE(w->eTimbre->text(), Amount(2));
    QCOMPARE(w->TTC->text(), Amount(25));
    QCOMPARE(w->SF->text(), SupplierBalanceText(supplier));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT TIMBRE FROM BE WHERE CODE=%1").arg(code)).toDouble(),
             2.0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestPurchaseFooters)
#include "tst_purchase_footers.moc"
