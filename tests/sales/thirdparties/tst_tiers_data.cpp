// The data of the third-party windows on a real folder: the checks and codes of a save,
// automatic codes under two workstations, opening balances and special prices.

#include "tests/core/tst_posting_fixture.h"

#include "components/qoDataSet.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QtTest>

namespace
{
// Exercises TData_Tiers without a window: the module is built for one kind of third party, opened,
// and driven through its datasets, whose save steps fill in codes, defaults and balances. Each
// test first builds a TiersFixture, whose columns and values choose between automatic text codes,
// numbers and hand-typed codes. Results are read back by SQL rather than from the module alone,
// and otherExec writes rows past the module, as another workstation would. The helper below reads
// a literal as UTF-8, which the accented messages need to compare equal.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// Inherits the constructors of PostingFixture, so a test passes its columns and values straight
// through.
struct TiersFixture : PostingFixture {
    using PostingFixture::PostingFixture;
    // Sets the name alone: key and code must come from the module's own save. The new card stays
    // the current row, which later steps rely on when they read its CODE or open its prices.
    void addCustomer(TData_Tiers &d, const QString &name)
    {
        d.Tiers->Append();
        d.Tiers->FieldByName(QStringLiteral("RSOUNOM"))->setAsString(name);
        d.Tiers->Post();
    }
    QString codeOf(const QString &name)
    {
        return value(QStringLiteral("SELECT PRINCIPAL FROM CLIENTS WHERE RSOUNOM='%1'").arg(name)).toString();
    }
};
} // namespace

class TestTiersData : public QObject
{
    Q_OBJECT
private slots:
    // The codes are listed in the order in which the names are saved, and that order matters
    // because each code depends on the cards already stored.
    void automaticCodes_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("codes");
        // Alpha and Algeco share the letters AL and so count 0001, 0002; Beta starts a count of
        // its own at BE0001.
        QTest::newRow("two letters four digits")
            << "FORMAT_TIERS"
            << "204" << QStringList{"Alpha", "Algeco", "Beta"} << QStringList{"AL0001", "AL0002", "BE0001"};
        // Numbers ignore the name: three customers in a row get 1, 2, 3.
        QTest::newRow("numeric mode counts per kind")
            << "NCLIENT"
            << "0" << QStringList{"Alpha", "Algeco", "Beta"} << QStringList{"1", "2", "3"};
    }
    void automaticCodes()
    {
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(QStringList, names);
        QFETCH(QStringList, codes);
        TiersFixture f(columns, values);
        TData_Tiers d(0, nullptr);
        d.OpenTiers();
        // The mode decides which column carries the code: NUMCLIENT for numbers, PRINCIPAL for
        // text.
        const bool numeric = columns == QLatin1String("NCLIENT");
        for (int i = 0; i < names.size(); ++i) {
            f.addCustomer(d, names[i]);
            const QString column = numeric ? QStringLiteral("NUMCLIENT") : QStringLiteral("PRINCIPAL");
            QCOMPARE(
                f.value(QStringLiteral("SELECT %1 FROM CLIENTS WHERE RSOUNOM='%2'").arg(column, names[i]))
                    .toString(),
                codes[i]);
        }
        QCOMPARE(d.Tiers->Tag(), 0);
        if (numeric) {
            // Numbered customers carry no text code: the rule of the folder is on the number.
            QCOMPARE(
                f.count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE FRCLT=1 AND PRINCIPAL IS NULL")),
                3);
            // Number 2 already belongs to Algeco. The insert goes straight to the database, which
            // must refuse it by itself with a text, whatever the module checks.
            QVERIFY(!f.refusal(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, NUMCLIENT, RSOUNOM) "
                                              "VALUES (900, 1, 2, 'Twin')"))
                         .isEmpty());
            // With 1 to 3 stored, MaxCODE answers one past the highest, 3 + 1 = 4.
            QCOMPARE(d.MaxCODE(), 4);
        }
    }

    // One row is one save. The kind goes to the module's constructor: 0 is stored as FRCLT 1,
    // while 2 keeps its own value. An empty refusal means that the save must succeed, and an empty
    // check means that no stored value is compared.
    void beforePostSteps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("fields");      // required fields (the option is on when not 0)
        QTest::addColumn<QString>("setup");   // field=value;... on the new row
        QTest::addColumn<bool>("taken");      // the name is another card's (the window asks)
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<QString>("check");   // SQL giving "expected" for the stored row (CODE 4242)
        QTest::addColumn<QString>("expected");
        // Compared whole with the raised text, so the carriage return between the two sentences
        // counts.
        const QString typed = S("Le programme ne peut pas affecter un code automatique à ce tiers\r"
                                "La création du tiers est abandonnée");
        // A name in use is reported by NameTaken but does not stop the save: two cards named
        // Dupont exist afterwards.
        QTest::newRow("duplicate name stored") << 0 << "FORMAT_TIERS"
                                               << "204" << 0 << "RSOUNOM=Dupont" << true << ""
                                               << "SELECT COUNT(*) FROM CLIENTS WHERE RSOUNOM='Dupont'"
                                               << "2";
        QTest::newRow("prospect checked against customers") << 5 << "FORMAT_TIERS"
                                                            << "204" << 0 << "RSOUNOM=Dupont" << true << ""
                                                            << ""
                                                            << "";
        // The same name on a card of kind 2 is not reported, although customer Dupont is stored.
        QTest::newRow("unit not checked against customers") << 2 << "FORMAT_TIERS"
                                                            << "204" << 0 << "RSOUNOM=Dupont" << false << ""
                                                            << "SELECT FRCLT FROM CLIENTS WHERE CODE=4242"
                                                            << "2";
        // Bit 8 of the mask (256) asks for the region, which the setup leaves empty.
        QTest::newRow("required region named") << 0 << "FORMAT_TIERS"
                                               << "204" << (1 << 8) << "RSOUNOM=Martin" << false
                                               << S("Le champ \"Région\" doit avoir une valeur") << ""
                                               << "";
        // Bits 8 and 2 together (256 + 4 = 260) with both fields empty: only one message is
        // raised, and the address comes before the region.
        QTest::newRow("required address named first")
            << 0 << "FORMAT_TIERS"
            << "204" << ((1 << 8) | (1 << 2)) << "RSOUNOM=Martin" << false
            << S("Le champ \"Adresse\" doit avoir une valeur") << ""
            << "";
        // The same mask as for the customer above, yet the card is saved and coded, MA for Martin
        // and 0001.
        QTest::newRow("required region ignored for units")
            << 2 << "FORMAT_TIERS"
            << "204" << (1 << 8) << "RSOUNOM=Martin" << false << ""
            << "SELECT PRINCIPAL FROM CLIENTS WHERE CODE=4242"
            << "MA0001";
        QTest::newRow("credit limit defaults to -1") << 0 << "FORMAT_TIERS"
                                                     << "204" << 0 << "RSOUNOM=Martin" << false << ""
                                                     << "SELECT SOLDEMAX FROM CLIENTS WHERE CODE=4242"
                                                     << "-1";
        // CREANCEMAX of the folder replaces the -1 of the row above as the limit given to a new
        // customer.
        QTest::newRow("credit limit from the company") << 0 << "FORMAT_TIERS, CREANCEMAX"
                                                       << "204, 5000" << 0 << "RSOUNOM=Martin" << false << ""
                                                       << "SELECT SOLDEMAX FROM CLIENTS WHERE CODE=4242"
                                                       << "5000";
        QTest::newRow("negative coefficient becomes 0")
            << 0 << "FORMAT_TIERS"
            << "204" << 0 << "RSOUNOM=Martin;COEFFICIENT=-3" << false << ""
            << "SELECT COEFFICIENT FROM CLIENTS WHERE CODE=4242"
            << "0";
        // The text is not empty as a string, but its markup holds nothing except blanks. COALESCE
        // turns the stored NULL into the word null, which can then be compared as text.
        QTest::newRow("blank notes stored null")
            << 0 << "FORMAT_TIERS"
            << "204" << 0 << "RSOUNOM=Martin;INFOS=<p>  </p>" << false << ""
            << "SELECT COALESCE(INFOS, 'null') FROM CLIENTS WHERE CODE=4242"
            << "null";
        // FORMAT_TIERS at 0 leaves the code to the operator, so a card without one is refused; the
        // next row types M-01 and keeps it.
        QTest::newRow("hand-typed code left blank") << 0 << "FORMAT_TIERS"
                                                    << "0" << 0 << "RSOUNOM=Martin" << false << typed << ""
                                                    << "";
        QTest::newRow("hand-typed code kept") << 0 << "FORMAT_TIERS"
                                              << "0" << 0 << "RSOUNOM=Martin;PRINCIPAL=M-01" << false << ""
                                              << "SELECT PRINCIPAL FROM CLIENTS WHERE CODE=4242"
                                              << "M-01";
    }
    void beforePostSteps()
    {
        QFETCH(int, kind);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(int, fields);
        QFETCH(QString, setup);
        QFETCH(bool, taken);
        QFETCH(QString, refusal);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TiersFixture f(columns, values);
        // Bit 28 of the first word switches the required-field check on, and the second word says
        // which fields. Both stay at 0 when the row asks for none.
        ExpandCompanyOptions(fields ? 1 << 28 : 0, fields, 0, 0, 0);
        // The stored customer against which the name Dupont is tested; its FRCLT is 1.
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (100, 1, 'DU0001', 'Dupont')")));
        TData_Tiers d(kind, nullptr);
        d.OpenTiers();
        d.Tiers->Append();
        // A key set by hand lets the check queries find the row as CODE 4242 without knowing which
        // key the module would have given.
        d.Tiers->FieldByName(QStringLiteral("CODE"))->setAsInteger(4242);
        // Splits the setup into pairs, then each pair at its first equals sign.
        // RSOUNOM=Martin;COEFFICIENT=-3 sets two fields. A value may hold another equals sign, but
        // not a semicolon.
        for (const QString &pair : setup.split(QLatin1Char(';'))) {
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            d.Tiers->FieldByName(pair.left(eq))->setAsString(pair.mid(eq + 1));
        }
        // Asked before the save, while row 100 is the only Dupont in the table.
        QCOMPARE(d.NameTaken(), taken);
        const QString raised = raisedText([&] { d.Tiers->Post(); });
        QCOMPARE(raised, refusal.isEmpty() ? QStringLiteral("<none>") : refusal);
        if (!refusal.isEmpty())
            QCOMPARE(d.Tiers->State(), dsInsert); // the typed card stays for correction
        if (!check.isEmpty())
            QCOMPARE(f.value(check).toString(), expected);
        // The options outlive this test, so they are put back to zero and later saves ask for no
        // extra field.
        ExpandCompanyOptions(0, 0, 0, 0, 0);
    }

    // Moving a card from kind 5 to customer draws a new code only where codes are automatic.
    // Prisme begins with PR and PR0001 belongs to Prime, so it becomes PR0002; a hand-typed X-7
    // stays.
    void changeOfKindRecodes_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("code");
        QTest::newRow("automatic text codes") << "FORMAT_TIERS"
                                              << "204"
                                              << "PR0002";
        QTest::newRow("hand-typed codes unchanged") << "FORMAT_TIERS"
                                                    << "0"
                                                    << "X-7";
    }
    void changeOfKindRecodes()
    {
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(QString, code);
        TiersFixture f(columns, values);
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (100, 1, 'PR0001', 'Prime')")));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (101, 5, 'X-7', 'Prisme')")));
        // Opened for kind 5, so that card 101 is in the list; its FRCLT is then changed on the
        // open row and saved as an ordinary edit.
        TData_Tiers d(5, nullptr);
        d.OpenTiers();
        QVERIFY(d.Tiers->Locate(QStringLiteral("CODE"), 101));
        d.Tiers->Edit();
        d.Tiers->FieldByName(QStringLiteral("FRCLT"))->setAsInteger(1);
        d.Tiers->Post();
        QCOMPARE(f.value(QStringLiteral("SELECT FRCLT || ' ' || PRINCIPAL FROM CLIENTS WHERE CODE=101"))
                     .toString(),
                 QStringLiteral("1 ") + code);
    }

    // Both queries list the codes of the two Alpha cards in order, so a repeated code, a gap or a
    // lost card changes the text.
    void twoWorkstationsDrawTheSameCode_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("codes");
        QTest::newRow("text codes") << "FORMAT_TIERS"
                                    << "204"
                                    << "SELECT LIST(PRINCIPAL, ',') FROM (SELECT PRINCIPAL FROM CLIENTS "
                                       "WHERE RSOUNOM STARTING 'Alpha' ORDER BY PRINCIPAL)"
                                    << "AL0001,AL0002";
        QTest::newRow("numbers") << "NCLIENT"
                                 << "0"
                                 << "SELECT LIST(NUMCLIENT, ',') FROM (SELECT NUMCLIENT FROM CLIENTS "
                                    "WHERE RSOUNOM STARTING 'Alpha' ORDER BY NUMCLIENT)"
                                 << "1,2";
    }
    // Forces a clash: this card draws a code, another row takes that code before the write, and
    // the save must end with the next code, without asking the operator.
    void twoWorkstationsDrawTheSameCode()
    {
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QFETCH(QString, query);
        QFETCH(QString, codes);
        TiersFixture f(columns, values);
        TData_Tiers d(0, nullptr);
        d.OpenTiers();
        // The other workstation stores its customer between this one's code and its apply.
        d.Tiers->BeforePost = [&](TDataSet *D) {
            // Assigning BeforePost replaces the handler, so the module's own step is called by
            // hand, and first: it draws AL0001 or number 1, and only then does the insert below
            // take the same one.
            d.TiersBeforePost(D);
            QVERIFY(f.otherExec(columns == QLatin1String("NCLIENT")
                                    ? QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, NUMCLIENT, RSOUNOM) "
                                                     "VALUES (77, 1, 1, 'Alpha B')")
                                    : QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                                     "VALUES (77, 1, 'AL0001', 'Alpha B')")));
        };
        f.addCustomer(d, QStringLiteral("Alpha A"));
        QCOMPARE(f.value(query).toString(), codes);
        // The clash is settled silently. The count that follows shows that the second try did not
        // store the card twice.
        QVERIFY(f.prompts.isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE RSOUNOM='Alpha A'")), 1);
    }

    // Opening lines are entered for two customers in turn, and each balance must reflect that
    // customer's lines only.
    void openingBalanceFollowsTheLines()
    {
        TiersFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        TData_Tiers d(0, nullptr);
        d.OpenTiers();
        f.addCustomer(d, QStringLiteral("Alpha"));
        f.addCustomer(d, QStringLiteral("Beta"));
        const int alpha = f.value(QStringLiteral("SELECT CODE FROM CLIENTS WHERE RSOUNOM='Alpha'")).toInt();
        const int beta = f.value(QStringLiteral("SELECT CODE FROM CLIENTS WHERE RSOUNOM='Beta'")).toInt();
        // Each customer's first line proposes key 1: the second one is given another key.
        for (int code : {alpha, beta}) {
            // The customer has to be the current row before its lines are opened, because NewSolde
            // is read from the current row of Tiers after the line is posted.
            QVERIFY(d.Tiers->Locate(QStringLiteral("CODE"), code));
            d.OpenSolde(code);
            d.AncienSolde->Append();
            d.AncienSolde->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(code == alpha ? 1500 : 250);
            d.AncienSolde->Post();
            QCOMPARE(d.Tiers->FieldByName(QStringLiteral("NewSolde"))->AsFloat(),
                     code == alpha ? 1500.0 : 250.0);
        }
        // Both lines are there, so the second customer's did not overwrite the first or get lost
        // over its key.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ANCIEN_SOLDE WHERE NATURE=1")), 2);
        // The card stored in the database holds Beta's own 250, not the 1500 + 250 = 1750 of both
        // customers.
        QCOMPARE(f.value(QStringLiteral("SELECT MOUVEMENT FROM CLIENTS WHERE CODE=%1").arg(beta)).toDouble(),
                 250.0);
    }

    // Walks one customer's prices through entry, erasing and change, then copies them to a second
    // customer and, last, to one that the database refuses. The steps build on each other, so
    // their order cannot be changed freely.
    void specialPrices()
    {
        TiersFixture f(QStringLiteral("FORMAT_TIERS"), QStringLiteral("204"));
        // 501 has an average cost of 12 and no reference price, 502 a reference price of 8 and no
        // cost given: one product for each source of DPA.
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, CMUP) VALUES (501, 'P1', 'Café', 1, 12)")));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, PRIX_REF) VALUES (502, 'P2', 'Thé', 1, 8)")));
        // The database refuses prices for one customer.
        QVERIFY(f.otherExec(QStringLiteral("CREATE EXCEPTION E_NOCOPY 'copie refusée'")));
        // The trigger looks the name up at the moment of each write, so it can be created now,
        // before any customer called Gamma exists.
        QVERIFY(f.otherExec(QStringLiteral(
            "CREATE TRIGGER NOCOPY FOR PRIXCLIENTS BEFORE INSERT OR UPDATE AS BEGIN IF (EXISTS(SELECT 1 FROM "
            "CLIENTS WHERE CODE=NEW.CLIENT AND RSOUNOM='Gamma')) THEN EXCEPTION E_NOCOPY; END")));
        TData_Tiers d(0, nullptr);
        d.OpenTiers();
        f.addCustomer(d, QStringLiteral("Alpha"));
        const int alpha = d.Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
        d.OpenPC();
        // Nothing has been copied yet, so pasting must be refused with a message.
        QCOMPARE(raisedText([&] { d.PastePrices(); }), S("Rien à coller"));
        // Enters a price as an operator would. The row is found for a product that has no price
        // yet, so Prix is not limited to priced products. The price is passed as text so that it
        // can also be blank. The lambda must return void, since QVERIFY leaves it with a bare
        // return.
        const auto type = [&](int product, const QString &price) {
            QVERIFY(d.Prix->Locate(QStringLiteral("PRODUIT"), product));
            d.Prix->Edit();
            d.Prix->FieldByName(QStringLiteral("PRIXHT"))->setAsString(price);
            d.Prix->Post();
        };
        type(501, QStringLiteral("150"));
        type(502, QStringLiteral("90"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRIXCLIENTS WHERE CLIENT=%1").arg(alpha)), 2);
        type(502, QString()); // erasing deletes
        // Only 501 is left: the row of 502 is gone, not kept with an empty price.
        QCOMPARE(f.value(QStringLiteral("SELECT LIST(PRODUIT) FROM PRIXCLIENTS WHERE CLIENT=%1").arg(alpha))
                     .toString(),
                 QStringLiteral("501"));
        type(501, QStringLiteral("140"));
        QCOMPARE(
            f.value(QStringLiteral("SELECT PRIXHT FROM PRIXCLIENTS WHERE CLIENT=%1").arg(alpha)).toDouble(),
            140.0);
        // Opened again so that DPA is checked on freshly loaded rows. 502 shows its reference
        // price although its special price was erased.
        d.OpenPC();
        QVERIFY(d.Prix->Locate(QStringLiteral("PRODUIT"), 501));
        QCOMPARE(d.Prix->FieldByName(QStringLiteral("DPA"))->AsFloat(),
                 12.0); // no reference price: average cost
        QVERIFY(d.Prix->Locate(QStringLiteral("PRODUIT"), 502));
        QCOMPARE(d.Prix->FieldByName(QStringLiteral("DPA"))->AsFloat(), 8.0);

        // The current customer, Alpha, becomes the source. Pasting while Alpha is still current is
        // refused, as source and target are the same.
        d.CopyPrices();
        QCOMPARE(raisedText([&] { d.PastePrices(); }), S("Source et destination identiques"));
        // The new card becomes the current row, which makes Beta the target of the paste without
        // any other call.
        f.addCustomer(d, QStringLiteral("Beta"));
        const int beta = d.Tiers->FieldByName(QStringLiteral("CODE"))->AsInteger();
        QCOMPARE(raisedText([&] { d.PastePrices(); }), QStringLiteral("<none>"));
        // Beta receives 140, the price in force when the copy was made, not the 150 entered first.
        QCOMPARE(
            f.value(QStringLiteral("SELECT PRIXHT FROM PRIXCLIENTS WHERE CLIENT=%1").arg(beta)).toDouble(),
            140.0);
        // A refused copy says why instead of nothing.
        f.addCustomer(d, QStringLiteral("Gamma"));
        // The copy of Alpha is still held, so only the trigger stands in the way. The text is
        // searched for the trigger's own words rather than compared whole, which leaves room for
        // what surrounds them.
        const QString refused = raisedText([&] { d.PastePrices(); });
        QVERIFY2(refused.contains(QStringLiteral("copie refusée")), qPrintable(refused));
    }
};

QTEST_MAIN(TestTiersData)
#include "tst_tiers_data.moc"
