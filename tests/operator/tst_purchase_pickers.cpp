#include "tests/operator/PurchaseSteps.h"

#include "components/ProGrid.h"
#include "core/mainwindow/TMF.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "core/datamodule/SimpleDataSet.h"
#include "purchasing/documents/BE.h"
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/ReliquatsBCF.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// A purchase invoice typed including tax and taking part of an open order through its
// "Commandes" page, its payments page, its number search; then a receipt taking part of the
// invoiced goods through its "Factures" page. The pickers' quantities are typed by keys and the
// folder is read back.
class TestPurchasePickers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void invoiceTakesAnOrder();
    void invoicePaymentsAndNumber();
    void receiptTakesInvoicedGoods();
    void invoicedLineFoundAsTyped_data();
    void invoicedLineFoundAsTyped();

private:
    static constexpr int Supplier = 2001; // "Brasserie du Rhône"
    static constexpr int Order = 9300;
    int m_invoice = 0;
};

namespace
{
QString messages()
{
    return Operator::Messages().join(QStringLiteral(" | "));
}

double number(const QString &Sql)
{
    return Operator::Value(Sql).toDouble();
}

// A click on the line Nl of a picker's lines: the operator is left typing its quantity.
bool clickLine(TProGrid *Grid, const QString &Field, int Nl, QWidget *Quantity)
{
    if (!Operator::ClickRow(Grid, Field, Nl))
        return false;
    Operator::Settle(50);
    return Quantity->hasFocus();
}
} // namespace

void TestPurchasePickers::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    // An open order of 10 beers at 2, and a receipt numbered 50: invoices count apart.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BCF (CODE, NUMERO, FOURNISSEUR, OPDATE, CANCELED) "
                                          "VALUES (%1, 930, %2, CURRENT_DATE, 0)")
                               .arg(Order)
                               .arg(Supplier)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO DETAILSBCF (BC, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT) "
                                          "VALUES (%1, 1, 1, 6, 10, 1, 2)")
                               .arg(Order)));
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO BE (CODE, NUMERO, CMP, FOURNISSEUR, OPDATE) "
                                          "VALUES (9400, 50, 0, %1, CURRENT_DATE)")
                               .arg(Supplier)));
}

// "Facture d'achat", "Nouveau": numbered apart from receipts, nothing to pay yet; a line typed
// including tax (12 at 20 % stored as 10); then "Commandes": 4 of the order's 10 typed in
// "Quantité", "Ajouter".
void TestPurchasePickers::invoiceTakesAnOrder()
{
    auto *w = PurchaseSteps::Open<TBE>(QStringLiteral("Facture d'achat"), QStringLiteral("TFactureAchatF"));
    QVERIFY(w);
    QCOMPARE(w->Nature, 4);
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    QVERIFY(w->eCODE->hasFocus());
    const int expected =
        Operator::Value(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BE WHERE CMP=4")).toInt();
    QCOMPARE(w->eCODE->text(), QString::number(expected));
    // nothing to pay yet: "Règlements" asks nothing and the document stays shown
    Operator::ShowTab(w->PageDesBE, QStringLiteral("Règlements"));
    QCOMPARE(w->PageDesBE->currentIndex(), 0);
    QCOMPARE(messages(), QString());
    QVERIFY(Operator::FocusOn(w->eCODE));
    Operator::Key(Qt::Key_Return);
    QVERIFY(PurchaseSteps::ChooseSupplier(w->TiersCode));
    QCOMPARE(w->TiersCode->currentData().toInt(), int(Supplier));

    Operator::Click(w->TTCHT);
    QVERIFY(w->TTCHT->isChecked());
    Operator::Key(Qt::Key_F4);
    PurchaseSteps::TypeLine(w->rxREF, QStringLiteral("BIERE25"), QStringLiteral("2"), QStringLiteral("12"));
    QCOMPARE(messages(), QString());
    m_invoice = Operator::Value(
                    QStringLiteral("SELECT MAX(CODE) FROM BE WHERE CMP=4 AND FOURNISSEUR=%1").arg(Supplier))
                    .toInt();
    QVERIFY(m_invoice != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT NUMERO FROM BE WHERE CODE=%1").arg(m_invoice)).toInt(),
             expected);
    QCOMPARE(number(QStringLiteral("SELECT PUHT FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=6").arg(m_invoice)),
             10.0);
    Operator::Click(w->TTCHT);
    QVERIFY(!w->TTCHT->isChecked());

    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Commandes")));
    TReliquatsBCF *picker = w->BCF;
    QVERIFY(picker);
    QCOMPARE(picker->Documents->FieldByName(QStringLiteral("CODE"))->AsInteger(), int(Order));
    QVERIFY(clickLine(picker->GDetails, QStringLiteral("NAUTO"), 1, picker->LivEdit));
    Operator::Type(QStringLiteral("4"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Ajouter")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    QCOMPARE(
        number(
            QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND NBC=%2").arg(m_invoice).arg(Order)),
        4.0);
    QCOMPARE(number(QStringLiteral("SELECT MOVEMENT FROM DETAILSBCF WHERE BC=%1 AND NAUTO=1").arg(Order)),
             4.0);
    // 6 remain to deliver; the invoice is 2 × 10 + 4 × 2 before tax
    QCOMPARE(picker->Details->FieldByName(QStringLiteral("QTE"))->AsFloat(), 6.0);
    QCOMPARE(number(QStringLiteral("SELECT MHT FROM BE WHERE CODE=%1").arg(m_invoice)), 28.0);
}

// "Règlements" of an invoice without payment offers one: "Non" leaves the lines shown. A number
// nobody has is told.
void TestPurchasePickers::invoicePaymentsAndNumber()
{
    QVERIFY(m_invoice != 0);
    Operator::ClearMessages();
    auto *w = Operator::Active<TBE>();
    QVERIFY(w);
    Operator::Answer(QStringLiteral("aucun règlement associé"), 7);
    Operator::ShowTab(w->PageDesBE, QStringLiteral("Règlements"));
    QCOMPARE(w->PageDesBE->currentIndex(), 0);
    QVERIFY2(messages().contains(QStringLiteral("aucun règlement associé")), qPrintable(messages()));
    Operator::ClearMessages();

    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Détails de la facture")) ||
            w->xpDetails->currentIndex() == 0);
    QVERIFY(Operator::FocusOn(w->eCODE));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(QStringLiteral("99"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(100);
    QCOMPARE(messages(), QStringLiteral("Facture introuvable."));
    Operator::ClearMessages();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

// "Bon d'entrée": booked as the supplier's invoice it takes no invoiced goods (no "Factures"
// page); on a delivery note it does: 1 of the invoice's beers typed, "Valider la sélection".
void TestPurchasePickers::receiptTakesInvoicedGoods()
{
    QVERIFY(m_invoice != 0);
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    if (!w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(w->eDette->isChecked());
    QVERIFY(!Operator::ShowTab(w->xpDetails, QStringLiteral("Factures")));
    Operator::Click(w->eDette);
    QVERIFY(!w->eDette->isChecked());
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Factures")));
    TConvertFCF *picker = w->CF;
    QVERIFY(picker);
    QVERIFY(Operator::ClickRow(picker->GDocuments, QStringLiteral("CODE"), m_invoice));
    Operator::Settle(50);
    QCOMPARE(picker->OpenCode().toInt(), m_invoice);
    QVERIFY(clickLine(picker->GDetails, QStringLiteral("NL"), 1, picker->LivEdit));
    const double left = picker->Details->FieldByName(QStringLiteral("QTE"))->AsFloat();
    Operator::Type(QStringLiteral("1"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(number(QStringLiteral("SELECT QTE FROM DETAILSBR WHERE NBON=%1 AND DOCUMENT=%2 AND LINE=1")
                        .arg(receipt)
                        .arg(m_invoice)),
             1.0);
    QCOMPARE(
        number(QStringLiteral("SELECT MOUVEMENT FROM DETAILSBR WHERE NBON=%1 AND NAUTO=1").arg(m_invoice)),
        1.0);
    // the line is in the receipt now: its kind of debt stays
    QVERIFY(!w->eDette->isEnabled());
    QVERIFY(picker->Details->Locate(QStringLiteral("NL"), 1));
    QCOMPARE(picker->Details->FieldByName(QStringLiteral("QTE"))->AsFloat(), left - 1);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

void TestPurchasePickers::invoicedLineFoundAsTyped_data()
{
    QTest::addColumn<QString>("search"); // the picker's search typed into
    QTest::addColumn<QString>("typed");
    QTest::newRow("by its reference") << "rxREF"
                                      << "coca";
    QTest::newRow("by the start of its designation") << "rxD"
                                                     << "Coca-C";
}

// The receipt's "Factures": a line of the invoice found by its reference or designation as it is
// typed over the lines, Enter going on to its quantity; what is typed there is taken.
void TestPurchasePickers::invoicedLineFoundAsTyped()
{
    QFETCH(QString, search);
    QFETCH(QString, typed);
    QVERIFY(m_invoice != 0);
    constexpr int Coca = 4;
    static int line = 10; // one line of Coca for each row
    ++line;
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO DETAILSBR (NBON, NAUTO, PRODUIT, QTE, MQX, PUHT, MPRIX) "
                                      "VALUES (%1, %2, %3, 6, 1, 1, 1)")
                           .arg(m_invoice)
                           .arg(line)
                           .arg(Coca)));
    TBE *w = PurchaseSteps::NewReceipt();
    QVERIFY(w);
    if (w->eDette->isChecked())
        Operator::Click(w->eDette);
    QVERIFY(Operator::ShowTab(w->xpDetails, QStringLiteral("Factures")));
    TConvertFCF *picker = w->CF;
    QVERIFY(picker);
    QVERIFY(Operator::ClickRow(picker->GDocuments, QStringLiteral("CODE"), m_invoice));
    Operator::Settle(50);
    picker->Details->First(); // a beer's line
    Operator::Settle(50);
    QCOMPARE(picker->Details->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 6);
    auto *e = picker->findChild<QLineEdit *>(search);
    QVERIFY2(e && e->isVisible(), qPrintable(search));
    QVERIFY(Operator::FocusOn(e));
    Operator::Key(Qt::Key_A, Qt::ControlModifier);
    Operator::Type(typed);
    QCOMPARE(picker->Details->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), Coca);
    Operator::Key(Qt::Key_Return);
    QVERIFY2(picker->LivEdit->hasFocus(), qPrintable(Operator::FocusName()));
    Operator::Type(QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider la sélection")));
    Operator::Settle(200);
    QCOMPARE(messages(), QString());
    const int receipt = w->Data->BE->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QCOMPARE(
        number(QStringLiteral("SELECT SUM(QTE) FROM DETAILSBR WHERE NBON=%1 AND PRODUIT=%2 AND DOCUMENT=%3")
                   .arg(receipt)
                   .arg(Coca)
                   .arg(m_invoice)),
        2.0);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    Operator::Settle(100);
}

OPERATOR_TEST_MAIN(TestPurchasePickers)
#include "tst_purchase_pickers.moc"
