// The report-script functions, called by name as a template calls them.

#include "ReportFixture.h"

#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/Routines.h"
#include "platform/report/ReportFunctions.h"

namespace
{

// Goes through the global function table instead of calling C++ directly, so the tests also cover
// the name lookup and the conversion of loosely typed arguments.
QVariant callFunction(const QString &name, const QVariantList &args)
{
    return ReportFunctions::global().call(name, args);
}

} // namespace

// The functions take part of their input from global state (company options, the picked bank
// account, the open datasets), so each test sets what its functions read before calling them.
class TestReportFunctions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The table must be filled by then, since the
    // tests find the functions in it by name.
    void initTestCase() { RegisterReportScriptFunctions(); }
    void plainFunctions_data();
    void plainFunctions();
    void companyOptions();
    void databaseFunctions_data();
    void databaseFunctions();
    void declarationsAndHelp();
};

// Function names are written in varying case ("tbc", "SECUREDIV") because the lookup must not
// depend on it. Codes outside a list, such as T_RC -1 or Delai 5, must give an empty text and not
// an error.
void TestReportFunctions::plainFunctions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariant>("expected");

    // The check digit decides: for 400638133393 the digits weighted 1, 3, 1, 3... add up to 89, so
    // the thirteenth must be 1. The next row ends in 2 and falls back to code128.
    QTest::newRow("TBC EAN-13") << "TBC" << QVariantList{QStringLiteral("4006381333931")}
                                << QVariant(QStringLiteral("ean13"));
    QTest::newRow("TBC wrong check digit")
        << "tbc" << QVariantList{QStringLiteral("4006381333932")} << QVariant(QStringLiteral("code128"));
    // Eight digits with a valid check digit: 9638507 weighted 3, 1, 3... gives 86, which leaves 4
    // to reach 90.
    QTest::newRow("TBC EAN-8") << "TBC" << QVariantList{QStringLiteral("96385074")}
                               << QVariant(QStringLiteral("ean8"));
    QTest::newRow("TBC 5 digits") << "TBC" << QVariantList{QStringLiteral("12345")}
                                  << QVariant(QStringLiteral("code128"));
    // A zero divisor gives 0, so a template can print a ratio without testing for it first.
    QTest::newRow("SecureDiv by 0") << "SecureDiv" << QVariantList{10.0, 0.0} << QVariant(0.0);
    QTest::newRow("SecureDiv") << "SECUREDIV" << QVariantList{10.0, 4.0} << QVariant(2.5);
    // Rounds up to a multiple of the second argument: the multiple of 5 nearest to 7 would be 5,
    // yet 10 is expected. A step of 0 leaves the value as it is.
    QTest::newRow("MPP 7 5") << "MPP" << QVariantList{7.0, 5} << QVariant(10.0);
    QTest::newRow("MPP 7 0") << "MPP" << QVariantList{7.0, 0} << QVariant(7.0);
    QTest::newRow("AddZero") << "AddZero" << QVariantList{42, 5} << QVariant(QStringLiteral("00042"));
    // The same call with floating-point arguments must give the same padded text, without a
    // decimal part.
    QTest::newRow("AddZero float argument")
        << "AddZero" << QVariantList{42.0, 5.0} << QVariant(QStringLiteral("00042"));
    QTest::newRow("NatureOperation 3")
        << "NatureOperation" << QVariantList{3} << QVariant(QStringLiteral("Apport"));
    QTest::newRow("NatureOperation 4") << "NatureOperation" << QVariantList{4} << QVariant(QString());
    QTest::newRow("T_RC 2") << "T_RC" << QVariantList{2} << QVariant(QStringLiteral("Carte Fellah"));
    QTest::newRow("T_RC -1") << "T_RC" << QVariantList{-1} << QVariant(QString());
    QTest::newRow("Delai 0") << "Delai" << QVariantList{0} << QVariant(QStringLiteral(" jour(s)"));
    QTest::newRow("Delai 2") << "Delai" << QVariantList{2} << QVariant(QStringLiteral(" An(s)"));
    QTest::newRow("Delai 5") << "Delai" << QVariantList{5} << QVariant(QString());
    QTest::newRow("OperationClient 4")
        << "OperationClient" << QVariantList{4} << QVariant(QStringLiteral("Règlement"));
    QTest::newRow("OperationClient 2")
        << "OperationClient" << QVariantList{2} << QVariant(QStringLiteral("Avance commerciale"));
    QTest::newRow("OperationClient 5") << "OperationClient" << QVariantList{5} << QVariant(QString());
    QTest::newRow("OperationFournisseur 6")
        << "OperationFournisseur" << QVariantList{6} << QVariant(QStringLiteral("Règlement"));
    QTest::newRow("OperationFournisseur 7")
        << "OperationFournisseur" << QVariantList{7} << QVariant(QString());
    QTest::newRow("DocumentClient 3.7")
        << "DocumentClient" << QVariantList{3.7} << QVariant(QStringLiteral("BL, vente en détail"));
    QTest::newRow("DocumentClient 5") << "DocumentClient" << QVariantList{5.0} << QVariant(QString());
    QTest::newRow("DocumentFournisseur 5")
        << "DocumentFournisseur" << QVariantList{5} << QVariant(QStringLiteral("Dossier d'importation"));
    // The tens digit picks the suffix in these rows: 2 gives "bis", 3 gives "ter" and 1 gives
    // nothing. The units digit drives Prefixe below, where 21 gives "P" and 20 gives nothing.
    QTest::newRow("Suffixe 21") << "Suffixe" << QVariantList{21} << QVariant(QStringLiteral("bis"));
    QTest::newRow("Suffixe 31") << "Suffixe" << QVariantList{31} << QVariant(QStringLiteral("ter"));
    QTest::newRow("Suffixe 10") << "Suffixe" << QVariantList{10} << QVariant(QString());
    QTest::newRow("SuffixeFacture 30")
        << "SuffixeFacture" << QVariantList{30.0} << QVariant(QStringLiteral("ter"));
    QTest::newRow("SuffixeFacture 20")
        << "SuffixeFacture" << QVariantList{20.0} << QVariant(QStringLiteral("bis"));
    QTest::newRow("Prefixe 21") << "Prefixe" << QVariantList{21} << QVariant(QStringLiteral("P"));
    QTest::newRow("Prefixe 20") << "Prefixe" << QVariantList{20} << QVariant(QString());
    // The expected text comes from the same money helpers the application uses, so the row holds
    // whatever currency symbol and separators they apply.
    QTest::newRow("Millier") << "Millier" << QVariantList{1234.5} << QVariant(MoneyText(1234.5));
    QTest::newRow("NumeralGroup") << "NumeralGroup" << QVariantList{1234.5}
                                  << QVariant(MoneyTextNoSymbol(1234.5));
    // 0.00004 is below half of the fourth decimal, so it must print exactly like 0.
    QTest::newRow("Millier rounds to 4 decimals")
        << "Millier" << QVariantList{0.00004} << QVariant(MoneyText(0));
}

void TestReportFunctions::plainFunctions()
{
    QFETCH(QString, function);
    QFETCH(QVariantList, args);
    QFETCH(QVariant, expected);
    const QVariant got = callFunction(function, args);
    // The type of the expected value picks the comparison. Doubles go through QCOMPARE's relative
    // tolerance, which results such as 1.4 need; anything else is compared as text, so an empty
    // expected string also matches a result that converts to nothing.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(got.toDouble(), expected.toDouble());
    else
        QCOMPARE(got.toString(), expected.toString());
}

void TestReportFunctions::companyOptions()
{
    CompanyTG = 0;
    // Sets bit 4 (16) in the first option word and bits 1 and 3 (2 + 8 = 10) in the last.
    // DisplayCustomerDebt must stay false, which shows that the other options do not leak into it.
    ExpandCompanyOptions(1 << 4, 0, 0, 0, (1 << 1) | (1 << 3));
    QCOMPARE(callFunction(QStringLiteral("MQX_BL"), {3.0}).toDouble(), 3.0);
    QCOMPARE(callFunction(QStringLiteral("DisplayActivity"), {}).toBool(), true);
    QCOMPARE(callFunction(QStringLiteral("DisplayCustomerDebt"), {}).toBool(), false);
    QCOMPARE(callFunction(QStringLiteral("DisplayQXKIT"), {}).toBool(), true);
    // Expanding zeros must clear what the call before switched on. MQX_BL then gives 1 instead of
    // its argument, a neutral factor.
    ExpandCompanyOptions(0, 0, 0, 0, 0);
    QCOMPARE(callFunction(QStringLiteral("MQX_BL"), {3.0}).toDouble(), 1.0);
    QCOMPARE(callFunction(QStringLiteral("DisplayActivity"), {}).toBool(), false);
}

// The third parties, accounts and payment modes named here by code are inserted by
// databaseFunctions() itself, so a code changed in one place must be changed in the other. The
// first column is the bank account picked for the report, 0 for none.
void TestReportFunctions::databaseFunctions_data()
{
    QTest::addColumn<int>("bankAccount");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("CustomerDebt") << 0 << "CustomerDebt" << QVariantList{5} << QVariant(250.0);
    // Third party 5 has a balance of 250, which reads as 250 for a customer and as -250 for a
    // supplier.
    QTest::newRow("SupplierDebt is the opposite")
        << 0 << "SupplierDebt" << QVariantList{5} << QVariant(-250.0);
    QTest::newRow("CustomerDebt unknown") << 0 << "CustomerDebt" << QVariantList{99} << QVariant(0.0);
    QTest::newRow("FJ") << 0 << "FJ" << QVariantList{5} << QVariant(QStringLiteral("SARL"));
    QTest::newRow("FJ2") << 0 << "FJ2" << QVariantList{5}
                         << QVariant(QStringLiteral("Société à responsabilité limitée"));
    // Third party 6 is inserted without a value in FJ, so the lookup has nothing to follow and
    // gives an empty text.
    QTest::newRow("FJ of a third party without one") << 0 << "FJ" << QVariantList{6} << QVariant(QString());
    // With no account picked, CB gives a bank reference that the inserts below do not contain, so
    // it comes from the data the fixture sets up. With account 3 picked, CB and CCP read that row
    // of CAISSES.
    QTest::newRow("CB none picked") << 0 << "CB" << QVariantList{} << QVariant(QStringLiteral("BNA 0001"));
    QTest::newRow("CCP none picked") << 0 << "CCP" << QVariantList{} << QVariant(QString());
    QTest::newRow("CB picked") << 3 << "CB" << QVariantList{} << QVariant(QStringLiteral("Banque du centre"));
    QTest::newRow("CCP picked") << 3 << "CCP" << QVariantList{} << QVariant(QStringLiteral("CCP 77"));
    QTest::newRow("GetCaisse") << 0 << "GetCaisse" << QVariantList{3}
                               << QVariant(QStringLiteral("Banque du centre"));
    QTest::newRow("CC") << 0 << "CC" << QVariantList{QStringLiteral("411000")}
                        << QVariant(QStringLiteral("Clients"));
    QTest::newRow("CC unknown") << 0 << "CC" << QVariantList{QStringLiteral("999")} << QVariant(QString());
    // Mode 102 has TIMBRE set to 1 and yields 250, which is 1 % of 25000. Mode 101 has it at 0 and
    // yields nothing for the same amount.
    QTest::newRow("Timbre mode with duty") << 0 << "Timbre" << QVariantList{25000.0, 102} << QVariant(250.0);
    QTest::newRow("Timbre mode without") << 0 << "Timbre" << QVariantList{25000.0, 101} << QVariant(0.0);
    QTest::newRow("TAP") << 0 << "TAP" << QVariantList{} << QVariant(2.0);
    QTest::newRow("TAP2") << 0 << "TAP2" << QVariantList{} << QVariant(1.4);
    // Balance before a date: the opening balance of 10 January counts from the 11th on.
    QTest::newRow("SOLDETX before the opening balance")
        << 0 << "SOLDETX" << QVariantList{6, QDate(2025, 1, 10)} << QVariant(0.0);
    QTest::newRow("SOLDETX") << 0 << "SOLDETX" << QVariantList{6, QDate(2025, 1, 11)} << QVariant(100.0);
    // Stock at a place at the end of the day before the report's day: the transfer of 3 March shows
    // from the 4th on.
    QTest::newRow("Stock_Dotations on the transfer day")
        << 0 << "Stock_Dotations" << QVariantList{7, 10, 0, QDate(2025, 3, 3)} << QVariant(20.0);
    // The opening 20 plus the transfer of 2 packs of 5 makes 30. The date is passed as day-first
    // text here and as a QDate in the row before, and both forms must work.
    QTest::newRow("Stock_Dotations the day after")
        << 0 << "Stock_Dotations" << QVariantList{7, 10, 0, QStringLiteral("04/03/2025")} << QVariant(30.0);
}

void TestReportFunctions::databaseFunctions()
{
    QFETCH(int, bankAccount);
    QFETCH(QString, function);
    QFETCH(QVariantList, args);
    QFETCH(QVariant, expected);
    // Each row gets a fresh fixture, so the fixed codes inserted below cannot collide with those
    // of the row before.
    ReportFixture fx;
    QVERIFY(fx.ok);
    fx.folder.exec(QStringLiteral(
        "INSERT INTO FJ (CODE, REF, LIBELLE) VALUES (4, 'SARL', 'Société à responsabilité limitée')"));
    fx.folder.exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, MOUVEMENT, FJ) "
                                  "VALUES (5, 1, 'C005', 'Ali', 250, 4)"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM, MOUVEMENT) VALUES (6, 1, 'C006', 'Lina', 0)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE, CCP) VALUES (3, 'Banque du centre', 'CCP 77')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO COMPTES (CODE, COMPTE, LIBELLE) VALUES (1, '411000', 'Clients')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT, TIMBRE) VALUES (101, 'Virement test', 0)"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT, TIMBRE) VALUES (102, 'Espèces test', 1)"));
    fx.folder.exec(QStringLiteral("INSERT INTO ANCIEN_SOLDE (NL, TIERS, NATURE, OPDATE, MONTANT) "
                                  "VALUES (1, 6, 0, '2025-01-10 09:00', 100)"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO PRODUITS (CODE, REF, D, NATURE, TVA) VALUES (10, 'CAFE', 'Café', 1, 10)"));
    fx.folder.exec(QStringLiteral(
        "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (7, 3, 'CAVE', 'Cave')"));
    fx.folder.exec(
        QStringLiteral("INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, QTEINIT) VALUES (10, 0, 7, 20)"));
    // A transfer from place 0 to place 7, the place whose stock is asked for; its single line
    // follows.
    fx.folder.exec(QStringLiteral("INSERT INTO DOTATIONS (CODE, NUMERO, OPDATE, ORIGINE, DESTINATION) "
                                  "VALUES (1, 1, '2025-03-03 09:00', 0, 7)"));
    // QTE 2 times MQX 5 moves 10 units. Stock that ignored the pack size would come to 22 instead
    // of 30.
    fx.folder.exec(QStringLiteral("INSERT INTO DETAILSDOTATION (DOTATION, LINE, PRODUIT, LOT, QTE, MQX) "
                                  "VALUES (1, 1, 10, 0, 2, 5)"));
    fx.dm->Entreprise->Close();
    fx.dm->Entreprise->Open();
    fx.dm->Caisses->Open(); // open from the sign-in on
    ReportBankAccount = bankAccount;
    const QVariant got = callFunction(function, args);
    // Put back before the comparisons, because a failing QCOMPARE leaves the function at once and
    // the picked account would stay set for the next row.
    ReportBankAccount = 0;
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(got.toDouble(), expected.toDouble());
    else
        QCOMPARE(got.toString(), expected.toString());
}

void TestReportFunctions::declarationsAndHelp()
{
    const QStringList declarations = ReportScriptDeclarations();
    // A new script function changes this number, the category count below and the number of help
    // lines together. The first and last declarations pin the order as well.
    QCOMPARE(declarations.size(), 64);
    QCOMPARE(declarations.first(), QStringLiteral("function Facture(I: Integer): string"));
    QCOMPARE(declarations.last(), QStringLiteral("function GetCaisse(Caisse: Integer): String"));
    QVERIFY(declarations.contains(QStringLiteral("function NumeroBCC(BCC: Integer): String")));
    QCOMPARE(ReportFunctions::global().inCategory(ReportScriptCategory).size(), 64);

    const QStringList help = ReportScriptHelpLines();
    QCOMPARE(help.size(), 67); // banner, category, 65 hints (DisplayActivity twice)
    QCOMPARE(help[2], QStringLiteral("SoftwareVersion=Affiche la version du logiciel"));
    QCOMPARE(help.last(),
             QStringLiteral("PMPPRODUIT=Affiche le PMP du produit et du lot en question à une date donnée"));
    // The help text is one string with CRLF between lines, so the category heading is looked for
    // at the start of a line.
    QVERIFY(ReportScriptHelpText().contains(QStringLiteral("\r\nctqolma")));
    // The hints say what each function gives: the currency with Millier, none with NumeralGroup.
    QVERIFY(
        ReportFunctions::global().find(QStringLiteral("Millier"))->help.contains(QStringLiteral("monnaie")));
    QVERIFY(!ReportFunctions::global()
                 .find(QStringLiteral("NumeralGroup"))
                 ->help.contains(QStringLiteral("monnaie")));
    QCOMPARE(ReportFunctions::global().find(QStringLiteral("Facture"))->help,
             QStringLiteral("Affiche le n° de la facture I"));
    // Every declared function answers.
    for (const ReportFunction &f : ReportFunctions::global().inCategory(ReportScriptCategory))
        QVERIFY2(f.call, qPrintable(f.name));
}

// Generates main(). The .moc include after it supplies the meta-object code for the test class
// declared in this file.
QTEST_MAIN(TestReportFunctions)
#include "tst_reportfunctions.moc"
