// The transport company's sale invoice printed from its window: the customer, every mission
// with its route, goods, loading, price and VAT rate, and the totals.
#include "tests/support/Operator.h"

#include <QListWidget>
#include <QtTest>

class TestMissionInvoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void invoicePrintsItsMissions();
};

void TestMissionInvoice::initTestCase()
{
    // A transport company; an invoice of two missions for CL0001.
    for (const char *sql :
         {"UPDATE ENTREPRISE SET TG = 4",
          "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR) VALUES (1, 'Lyon', 'Grenoble', 0)",
          "INSERT INTO PT (CODE, LIBELLE) VALUES (1, 'Palettes de boissons')",
          "INSERT INTO TC (CODE, LIBELLE) VALUES (1, 'Complet')",
          "INSERT INTO FACTURE (CODE, NATURE, NUMERO, CLIENT, OPDATE, HT, TVA) "
          "VALUES (1, 1, 12, 1001, CURRENT_DATE, 450, 90)",
          "INSERT INTO MISSIONS (CODE, NUMERO, NATURE, CLIENT, OPDATE, ITINERAIRE, PRODUIT, TC, PUHT, TTVA, TVA, TTC, "
          "FACTURE) VALUES (1, 31, 0, 1001, CURRENT_DATE, 1, 1, 1, 200, 20, 40, 240, 1)",
          "INSERT INTO MISSIONS (CODE, NUMERO, NATURE, CLIENT, OPDATE, ITINERAIRE, PRODUIT, TC, PUHT, TTVA, TVA, TTC, "
          "FACTURE) VALUES (2, 32, 0, 1001, CURRENT_DATE, 1, 1, 1, 250, 20, 50, 300, 1)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
}

void TestMissionInvoice::invoicePrintsItsMissions()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("TPM"), QStringLiteral("Facture de vente")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TTPMF")));
    const auto chosen = Operator::ChooseReport(QStringLiteral("Facture TPM"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    Operator::Settle(300);
    QVERIFY(*chosen);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    const QStringList pdfs = Operator::Printed();
    QCOMPARE(pdfs.size(), 1);
    const QString text = Operator::PrintedText(pdfs.first());
    for (const QString &expected :
         {QStringLiteral("Facture N° 00012"),
          QStringLiteral("Date : %1").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
          QStringLiteral("Agence Immobilière Bellecour"), QStringLiteral("Lyon->Grenoble"),
          QStringLiteral("Palettes de boissons"), QStringLiteral("Complet"), QStringLiteral("200,00"),
          QStringLiteral("250,00"), QStringLiteral("Total HT"), QStringLiteral("450,00"),
          QStringLiteral("90,00"), QStringLiteral("Total TTC"), QStringLiteral("540,00")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
}

OPERATOR_TEST_MAIN(TestMissionInvoice)
#include "tst_mission_invoice.moc"
