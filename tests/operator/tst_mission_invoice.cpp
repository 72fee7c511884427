// The transport company's sale invoice and transport quote printed from their windows: the
// customer, every mission or route with its goods, loading, price and VAT rate, each line
// multiplying out, the totals adding up and the VAT by rate.
#include "tests/operator/PrintedSteps.h"
#include "tests/support/Operator.h"

#include "components/qoDataSet.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FleetFinder.h"
#include "sales/fleet/Missions.h"
#include "sales/orders/DevisTPM.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// Qt Test runs the slots in declaration order, initTestCase first, and the three print tests share
// the rows and the signed-in session it leaves. They read those rows without changing them, and
// each opens its own window, so none needs the result of another.
class TestMissionInvoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void invoicePrintsItsMissions();
    void transportQuotePrinted();
    void missionNotePrinted();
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
          "INSERT INTO MISSIONS (CODE, NUMERO, NATURE, CLIENT, OPDATE, ITINERAIRE, PRODUIT, TC, PUHT, TTVA, "
          "TVA, TTC, "
          "FACTURE) VALUES (1, 31, 0, 1001, CURRENT_DATE, 1, 1, 1, 200, 20, 40, 240, 1)",
          "INSERT INTO MISSIONS (CODE, NUMERO, NATURE, CLIENT, OPDATE, ITINERAIRE, PRODUIT, TC, PUHT, TTVA, "
          "TVA, TTC, "
          "FACTURE) VALUES (2, 32, 0, 1001, CURRENT_DATE, 1, 1, 1, 250, 20, 50, 300, 1)",
          // A transport quote of two routes: goods at 20 % with a discount, passengers at 10 %, priced per
          // kilometre from prices including tax.
          "INSERT INTO DEVIS (ID, NUMERO, NATURE, CREATION, PFX, COMMERCIAL, OPDATE, CLIENT, MP) "
          "VALUES (9001, 7, 1, EXTRACT(YEAR FROM CURRENT_DATE), 0, 1, CURRENT_DATE, 1001, 4)",
          "INSERT INTO DEVIS_TPM (ID, LINE, ITINERAIRE, TC, PT, PUHT, DISTANCE, REMISE, TVA, TREMISE) "
          "VALUES (9001, 1, 1, 1, 1, 2.35e0 / 1.2e0, 104, 5, 20, 0)",
          "INSERT INTO DEVIS_TPM (ID, LINE, ITINERAIRE, TC, PT, PUHT, DISTANCE, REMISE, TVA, TREMISE) "
          "VALUES (9001, 2, 1, 1, 1, 1.9e0 / 1.1e0, 57, 0, 10, 0)"})
        QVERIFY2(Operator::Exec(QString::fromUtf8(sql)), sql);
    // Signing in comes before any use of the ribbon, and printing is turned to files before the
    // first test, because the tests read their documents back from the PDF path that PrintWith
    // returns.
    QVERIFY(Operator::SignIn());
    QVERIFY(Operator::MainWindowActive());
    Operator::PrintToFiles();
}

// Prints straight after the window opens, without picking a document, so the test counts on the
// window showing invoice 12 by itself.
void TestMissionInvoice::invoicePrintsItsMissions()
{
    // Messages pile up across tests; one left over here would fail the isEmpty check after
    // printing.
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("TPM"), QStringLiteral("Facture de vente")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TTPMF")));
    const QString pdf = PrintedSteps::PrintWith(QStringLiteral("Facture TPM"));
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    // The mission numbers are given as they print, padded to five digits: NUMERO 31 is looked for
    // as 00031.
    const auto d =
        PrintedSteps::PrintedDocument::Read(pdf, {QStringLiteral("00031"), QStringLiteral("00032")});
    // Faults returns one text per problem and an empty list when the document holds together. The
    // whole printed text is added to the failure message so that a wrong amount can be seen in its
    // place.
    const QStringList faults = d.Faults(QStringLiteral("Total HT"), true);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QLatin1Char('\n') + d.Text));
    // The customer's name, address and tax number are not inserted by this test; they must already
    // stand in the database under client 1001. Amounts are searched with a decimal comma, as
    // printed.
    for (const QString &expected :
         {QStringLiteral("Facture N° 00012"),
          QStringLiteral("Date : %1").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
          QStringLiteral("Agence Immobilière Bellecour"), QStringLiteral("3, rue de la Charité 69002 Lyon"),
          QStringLiteral("12, place de la République"), QStringLiteral("MF : FR12345678901"),
          QStringLiteral("Lyon->Grenoble"), QStringLiteral("Palettes de boissons"), QStringLiteral("Complet"),
          QStringLiteral("200,00"), QStringLiteral("250,00")})
        QVERIFY2(d.Text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + d.Text));
    // The sums of the two missions: 200 + 250 = 450, 40 + 50 = 90, and 450 + 90 = 540.
    QCOMPARE(d.Total(QStringLiteral("Total HT")), 450.0);
    QCOMPARE(d.Total(QStringLiteral("TVA")), 90.0);
    QCOMPARE(d.Total(QStringLiteral("Total TTC")), 540.0);
}

void TestMissionInvoice::transportQuotePrinted()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("TPM"), QStringLiteral("Devis")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TFDevisTPM")));
    auto *w = Operator::Active<TFDevisTPM>();
    QVERIFY(w);
    // The quote is picked by its key, 9001; the number that prints is NUMERO, 7, followed by the
    // year.
    QVERIFY(PrintedSteps::PickDocument(w, QStringLiteral("ID"), 9001));
    const QString pdf = PrintedSteps::PrintWith(QStringLiteral("Devis"));
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    // Both routes use itinerary 1, so the same text is given twice, once for each line.
    const auto d = PrintedSteps::PrintedDocument::Read(
        pdf, {QStringLiteral("Lyon->Grenoble"), QStringLiteral("Lyon->Grenoble")});
    const QStringList faults = d.Faults(QStringLiteral("Total HT"), true);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QLatin1Char('\n') + d.Text));
    for (const QString &expected :
         {QStringLiteral("Devis transport N° 7/%1").arg(QDate::currentDate().year()),
          QStringLiteral("Agence Immobilière Bellecour"), QStringLiteral("3, rue de la Charité 69002 Lyon"),
          QStringLiteral("RC : RCS Lyon 123 456 789"),
          QStringLiteral("Mode de paiement : Virement à 30 jours")})
        QVERIFY2(d.Text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + d.Text));
    // Checks that a discount total is printed, not its amount; it comes from the first route,
    // whose REMISE is 5, as the second has 0.
    QVERIFY2(d.HasTotal(QStringLiteral("Remise")), qPrintable(d.Text));
}

// A mission picked in the "Missions" finder and printed: its customer, its route, goods and
// loading on a line that multiplies out, its VAT and total.
void TestMissionInvoice::missionNotePrinted()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("TPM"), QStringLiteral("Missions")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TMissions")));
    auto *w = Operator::Active<TMissions>();
    QVERIFY(w);
    // The main window is made active again before Ctrl+F is sent. The finder is then tested for
    // null, as the next steps go through its grid and button.
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_F, Qt::ControlModifier);
    Operator::Settle(100);
    QVERIFY(w->Finder);
    QVERIFY(Operator::ClickRow(w->Finder->Grid, QStringLiteral("NUMERO"), 31));
    Operator::Click(w->Finder->Selectionner);
    Operator::Settle(100);
    // Confirms that the window has moved to mission 31 before printing, so a finder that picked
    // the wrong row is not mistaken for a printing fault.
    QCOMPARE(w->Data->Missions->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 31);
    const QString pdf = PrintedSteps::PrintWith(QStringLiteral("Bon de mission"));
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    const auto d = PrintedSteps::PrintedDocument::Read(pdf, {QStringLiteral("00031")});
    const QStringList faults = d.Faults(QStringLiteral("Total HT"), false);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n')) + QLatin1Char('\n') + d.Text));
    // The search ignores case here, which leaves the capitals of the amount in words free. That
    // amount is the total with tax: 200 + 40 = 240, "deux cent quarante".
    for (const QString &expected :
         {QStringLiteral("Mission N° 00031"), QStringLiteral("Agence Immobilière Bellecour"),
          QStringLiteral("3, rue de la Charité 69002 Lyon"), QStringLiteral("12, place de la République"),
          QStringLiteral("MF : FR12345678901"),
          QStringLiteral("Lyon->Grenoble - Palettes de boissons - Complet"),
          QStringLiteral("à la somme de : Deux cent quarante euros")})
        QVERIFY2(d.Text.contains(expected, Qt::CaseInsensitive),
                 qPrintable(expected + QStringLiteral(" missing in:\n") + d.Text));
    QCOMPARE(d.Total(QStringLiteral("TVA")), 40.0);
    QCOMPARE(d.Total(QStringLiteral("Total TTC")), 240.0);
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the declaration.
OPERATOR_TEST_MAIN(TestMissionInvoice)
#include "tst_mission_invoice.moc"
