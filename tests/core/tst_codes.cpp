// Automatic codes, barcodes, keys, prices, stamp duty, balances, date bounds and the data
// module's calculated fields, on a real folder.

#include "tst_posting_fixture.h"

#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/SimpleDataSet.h"

#include <QSignalSpy>

// Slots that need a folder build their own PostingFixture, insert rows with f.otherExec and then
// ask f.dm or a free function for the result, so each starts from its own rows. The pure
// calculations (check digit, number from code, stamp duty) run with no fixture. UserCode, RightsV2
// and the company options are shared between tests: a test that changes one sets it back before it
// ends. Where a slot has a _data partner, it runs once for each row and fetches the columns by
// name.
class TestCodes : public QObject
{
    Q_OBJECT

private slots:
    // The rows expect the lowest free counter in the smallest band of digits, not the highest code
    // plus one. With DUP0001 and DUP0100 taken the answer is DUP0002, where a plain maximum would
    // give DUP0101.
    void thirdPartyCodes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing"); // codes of customers; "S:" marks a supplier's
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 304 << "Dupont & fils" << QStringList{} << "DUP0001";
        QStringList nine;
        // Takes DUP0001 to DUP0009, so that the next code needs a second digit: DUP0010.
        for (int i = 1; i <= 9; ++i)
            nine << QStringLiteral("DUP000%1").arg(i);
        QTest::newRow("band 1 full") << 304 << "Dupont & fils" << nine << "DUP0010";
        QTest::newRow("lowest band first")
            << 304 << "Dupont" << QStringList{"DUP0001", "DUP0100"} << "DUP0002";
        // A name with too few usable letters keeps the total length of seven: "Té" gives one
        // letter and six digits instead of three and four. The accented letter doesn't enter the
        // code.
        QTest::newRow("short name") << 304 << "Té" << QStringList{} << "T000001";
        QTest::newRow("digits only") << 4 << "Dupont" << QStringList{"0001", "0002"} << "0003";
        QStringList full;
        // Pads to two digits, AB01 to AB99, which uses up each counter that two digits can hold
        // above zero. The expected result is then an empty code, not a longer one.
        for (int i = 1; i <= 99; ++i)
            full << QStringLiteral("AB%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("all bands full") << 202 << "Abel" << full << "";
        QTest::newRow("other kind ignored") << 304 << "Dupont" << QStringList{"S:DUP0001"} << "DUP0001";
        // The apostrophe is left out of the letters, D'A... becoming DAR, and the existing DAR0001
        // must still be found with such a name.
        QTest::newRow("quote in the name") << 304 << "D'Artagnan" << QStringList{"DAR0001"} << "DAR0002";
        // DUP000X shares the letters and the length but doesn't end in a number, so it must
        // neither count as taken nor stop the search.
        QTest::newRow("not a counter") << 304 << "Dupont" << QStringList{"DUP000X"} << "DUP0001";
    }
    void thirdPartyCodes()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        PostingFixture f(QStringLiteral("FORMAT_TIERS"), QString::number(format));
        int code = 100;
        // Taken by value because the marker is cut from the copy below; the sign of FRCLT then
        // tells a supplier (-1) from a customer (1).
        for (QString c : existing) {
            const int kind = c.startsWith(QLatin1String("S:")) ? -1 : 1;
            c.remove(QStringLiteral("S:"));
            QVERIFY(f.otherExec(
                QStringLiteral(
                    "INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, %2, '%3', 'x')")
                    .arg(code++)
                    .arg(kind)
                    .arg(c)));
        }
        TqoDataSet *tiers = f.dataset(QStringLiteral("SELECT CODE, FRCLT, PRINCIPAL, RSOUNOM FROM CLIENTS"),
                                      TDM::ppMasterData);
        // The record stays unposted: the generator works from a row still being entered, whose
        // kind and name are set here, and must find the taken codes among the rows already stored.
        tiers->Append();
        tiers->FieldByName(QStringLiteral("FRCLT"))->setValue(1);
        tiers->FieldByName(QStringLiteral("RSOUNOM"))->setValue(name);
        QCOMPARE(f.dm->CodeTiers(tiers), expected);
        // Groups and drivers follow the same format.
        tiers->Cancel();
    }

    void otherGenerators()
    {
        // Two formats at once show which one each generator follows: groups and drivers give two
        // letters and three digits (203), charges three letters and four digits (304).
        PostingFixture f(QStringLiteral("FORMAT_TIERS, FORMAT_CHARGE"), QStringLiteral("203, 304"));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO GROUPES (CODE, PRINCIPAL, RSOUNOM) VALUES (5, 'GR001', 'x')")));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (5, 'AL001', 'x')")));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (5, 'LOY0001', 'x', 10)")));
        // One record serves the three generators, since each finds its name in another field:
        // RSOUNOM for the group, NAME for the driver, D for the charge. It has no NATURE field, so
        // CodeCharge can't take the nature 10 of the stored row from it.
        TClientDataSet d;
        d.FieldDefs() = {TFieldDef(QStringLiteral("RSOUNOM"), ftString, 100),
                         TFieldDef(QStringLiteral("NAME"), ftString, 100),
                         TFieldDef(QStringLiteral("D"), ftString, 100)};
        d.CreateDataSet();
        d.Append();
        d.FieldByName(QStringLiteral("RSOUNOM"))->setValue(QStringLiteral("Groupe du sud"));
        d.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Ali"));
        d.FieldByName(QStringLiteral("D"))->setValue(QStringLiteral("Loyer"));
        QCOMPARE(f.dm->CodeGroupe(&d), QStringLiteral("GR002"));
        QCOMPARE(CodeChauffeur(&d), QStringLiteral("AL002"));
        QCOMPARE(CodeCharge(&d), QStringLiteral("LOY0002"));
    }

    // Unlike the codes of third parties, a product code keeps the letter case of the name, giving
    // Caf and not CAF. The search for taken codes ignores case, so a stored CAF0001 leads to
    // Caf0002.
    void productCodes_data()
    {
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("nature");
        QTest::addColumn<QStringList>("existing"); // REF, or "REF/nature"
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter case kept") << false << "Café" << 1 << QStringList{} << "Caf0001";
        QTest::newRow("search in small letters")
            << false << "Café" << 1 << QStringList{"CAF0001"} << "Caf0002";
        QTest::newRow("other nature ignored")
            << false << "Café" << 1 << QStringList{"Caf0001/0"} << "Caf0001";
        QTest::newRow("numeric first") << true << "Café" << 1 << QStringList{} << "1";
        QStringList nine;
        // Spreads 1 to 9 over the natures 1, 2 and 0. Only 1, 4 and 7 have the nature asked for,
        // so the expected 10 shows that numeric codes are unique over all natures, while lettered
        // codes are counted within one.
        for (int i = 1; i <= 9; ++i)
            nine << QString::number(i) + QStringLiteral("/") + QString::number(i % 3);
        QTest::newRow("numeric any nature") << true << "Café" << 1 << nine << "10";
    }
    void productCodes()
    {
        QFETCH(bool, numeric);
        QFETCH(QString, name);
        QFETCH(int, nature);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        PostingFixture f(QStringLiteral("FORMAT_PRODUIT"), QStringLiteral("304"));
        // The first option decides between plain numbers (2) and the lettered format (0). The
        // fixture still sets format 304 in both cases, so the numeric rows also show that this
        // option goes before the format.
        ExpandCompanyOptions(numeric ? 2 : 0, 0, 0, 0, 0);
        int code = 100;
        for (const QString &e : existing) {
            // An entry without a slash gets nature 1, the nature the rows ask for, so it counts as
            // a taken code of the same kind.
            const QStringList p = e.split(u'/');
            QVERIFY(f.otherExec(
                QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, NATURE) VALUES (%1, '%2', 'x', %3)")
                    .arg(code++)
                    .arg(p[0])
                    .arg(p.size() > 1 ? p[1].toInt() : 1)));
        }
        TClientDataSet d;
        d.FieldDefs() = {TFieldDef(QStringLiteral("D"), ftString, 100),
                         TFieldDef(QStringLiteral("NATURE"), ftSmallint)};
        d.CreateDataSet();
        d.Append();
        d.FieldByName(QStringLiteral("D"))->setValue(name);
        d.FieldByName(QStringLiteral("NATURE"))->setValue(nature);
        QCOMPARE(f.dm->CodeProduit(&d), expected);
        // Puts the options back to zero, so that the numeric choice doesn't carry over to the
        // tests that follow.
        ExpandCompanyOptions(0, 0, 0, 0, 0);
    }

    // The pattern fixes the length as well as the digits: 613 plus nine random digits plus the
    // check digit makes 13, and 61 plus five plus one makes 8. A prefix made of # signs counts as
    // none, and an unknown kind gives back the prefix alone with no check digit.
    void barcodes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // '?' for a random digit, 'c' for the check digit
        QTest::newRow("EAN-13 after 613") << "613" << 1 << "613?????????c";
        QTest::newRow("EAN-8") << "61" << 0 << "61?????c";
        QTest::newRow("no prefix") << "####################" << 1 << "????????????c";
        QTest::newRow("unknown kind") << "613" << 2 << "613";
    }
    void barcodes()
    {
        QFETCH(QString, prefix);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        PostingFixture f;
        QVERIFY(
            f.otherExec(QStringLiteral("UPDATE ENTREPRISE SET PREFIXE='%1', CB=%2").arg(prefix).arg(kind)));
        const QString code = f.dm->CodeABarres();
        // Comparing the sizes first keeps expected[i] within bounds in the loop below.
        QCOMPARE(code.size(), expected.size());
        for (int i = 0; i < code.size(); ++i) {
            // The random digits can't be foreseen, so they are only checked to be digits. The
            // check digit is worked out again from the characters before it, which ties it to
            // whatever digits were drawn.
            if (expected[i] == u'?')
                QVERIFY(code[i].isDigit());
            else if (expected[i] == u'c')
                QCOMPARE(code[i].digitValue(), EanCheckDigit(code.left(i)));
            else
                QCOMPARE(code[i], expected[i]);
        }
    }

    void eanCheckDigit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("check");
        // The digit completes the sum to the next multiple of ten. A sum of 30 is already complete
        // and must give 0, not 10; 31 needs 9.
        QTest::newRow("sum 30") << "39" << 0; // 9 x 3 + 3 x 1
        QTest::newRow("sum 31") << "49" << 9;
        // Weights 3 and 1 alternate from the right-hand digit, so one rule serves both lengths.
        // Here 23 x 3 + 20 x 1 = 89, which needs 1; for the EAN-8 below, 18 x 3 + 9 x 1 = 63 needs
        // 7.
        QTest::newRow("known EAN-13") << "400638133393" << 1;
        QTest::newRow("known EAN-8") << "7351353" << 7;
    }
    void eanCheckDigit()
    {
        QFETCH(QString, digits);
        QFETCH(int, check);
        QCOMPARE(EanCheckDigit(digits), check);
        // The length asked for is just one more than the digits given, so there is no room for
        // random digits and the result can be compared exactly.
        QCOMPARE(MakeBarcode(digits, digits.size() + 1), digits + QString::number(check));
    }

    // The last two digits of the code are dropped: 1234 gives 12, and anything below 100 gives 0.
    void numberFromCode()
    {
        QCOMPARE(NumberFromCode(1234), 12);
        QCOMPARE(NumberFromCode(99), 0);
        QCOMPARE(NumberFromCode(100), 1);
    }

    // The rate is a percentage: 1 on 25000 gives 250. The maximum cuts 3000 down to 2500 and the
    // minimum lifts 1 up to 5. A maximum of 0 means no limit, otherwise the 5 of the third row
    // would become 0.
    void stampDuty_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("duty");
        QTest::newRow("rate") << 25000.00 << 1.0 << 0.0 << 2500.0 << false << 250;
        QTest::newRow("maximum") << 300000.0 << 1.0 << 0.0 << 2500.0 << false << 2500;
        QTest::newRow("minimum") << 100.0 << 1.0 << 5.0 << 0.0 << false << 5;
        QTest::newRow("exact, rounded up") << 700.0 << 1.0 << 0.0 << 0.0 << true << 7;
        QTest::newRow("a cent more, rounded up") << 700.01 << 1.0 << 0.0 << 0.0 << true << 8;
        // In binary, 0.1 * 3 * 1000 comes out a hair above 300. Rounding up must not take that
        // noise for a real fraction and give 4, while the true extra cent of the row above does
        // add one.
        QTest::newRow("binary fraction") << 0.1 * 3 * 1000 << 1.0 << 0.0 << 0.0 << true << 3;
        QTest::newRow("rounded down") << 1999.99 << 1.0 << 0.0 << 0.0 << false << 19;
    }
    void stampDuty()
    {
        QFETCH(double, amount);
        QFETCH(double, rate);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(bool, up);
        QFETCH(int, duty);
        QCOMPARE(StampDuty(amount, rate, minimum, maximum, up), duty);
    }

    // The duty needs both the company's settings and the flag of the payment mode. With rounding
    // up on, 25000.5 at 1 percent is 250.005 and gives 251; a mode whose TIMBRE is 0, or a mode
    // that doesn't exist, gives 0 in spite of the minimum of 5.
    void stampDutyOfAPaymentMode()
    {
        PostingFixture f(QStringLiteral("TIMBRE, MINTIMBRE, MAXTIMBRE, MAJTIMBRE"),
                         QStringLiteral("1, 5, 2500, 1"));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT, TIMBRE) VALUES (7, 'Liquide', 1)")));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO MP (CODE, MPAIEMENT, TIMBRE) VALUES (8, 'Traite', 0)")));
        QCOMPARE(f.dm->Timbre(700, 7), 7);
        QCOMPARE(f.dm->Timbre(25000.5, 7), 251);
        QCOMPARE(f.dm->Timbre(25000.5, 8), 0);
        QCOMPARE(f.dm->Timbre(25000.5, 99), 0);
    }

    void keys()
    {
        PostingFixture f;
        const int a = f.dm->NextSequence(4);
        QCOMPARE(f.dm->NextSequence(4), a + 1);
        // Sets the counter to the largest 32-bit integer, so that adding one no longer fits and
        // the generator has to go on elsewhere.
        QVERIFY(f.otherExec(QStringLiteral("UPDATE COMPTEURS SET VALEUR=2147483647 WHERE NATURE=2")));
        const int forced = f.dm->NextSequence(2);
        // Besides the old value, -1, 0 and 1 are refused as keys.
        QVERIFY2(forced != 2147483647 && (forced < -1 || forced > 1), qPrintable(QString::number(forced)));
        QVERIFY(forced < 0); // the generator that stays in the 32-bit range started again below zero
    }

    void prices()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO PRODUITS (CODE, REF, D, NATURE, PRIX) VALUES (10, 'P10', 'Café', 1, 2)")));
        QVERIFY(f.otherExec(
            QStringLiteral("INSERT INTO PRIXPRODUITS (PRODUIT, TARIF, NATURE, VALEUR, REMISE, QX) "
                           "VALUES (10, 1, 1, 12.345, 1.005, 6)")));
        // The price comes from the PRIXPRODUITS row for tariff 1, not from the product's own PRIX
        // of 2. The stored 12.345 is given to two decimals as 12.35, without the REMISE being
        // taken off, and QX brings the quantity 6.
        PriceResult r;
        GetPrice(0, 10, 1, r);
        QCOMPARE(r.Prix, 12.35);
        QCOMPARE(r.QX, 6.0);
        // The same r is used again on purpose: it still holds 12.35 and 6, so the call has to
        // overwrite both.
        GetPrice(0, 999, 1, r); // unknown product: no price, one unit
        QCOMPARE(r.Prix, 0.0);
        QCOMPARE(r.QX, 1.0);
        QCOMPARE(LastSalePrice(0, 10), 0.0);
    }

    // The cost is looked up for the exact day. The next day has no row and gives 0; the cost of
    // the day before isn't carried forward.
    void averageCostOfADay()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO INPUTOUTPUT (PRODUIT, LOT, OPDATE, CMUP) VALUES (10, 3, '2024-05-02', 12.5)")));
        QCOMPARE(CmupAtDate(10, 3, QDate(2024, 5, 2)), 12.5);
        QCOMPARE(CmupAtDate(10, 3, QDate(2024, 5, 3)), 0.0);
    }

    void barcodeLookups()
    {
        PostingFixture f;
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('ABC1', 10)")));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CODEBARRE (CODEBARRE, PRODUIT) VALUES ('613001', 11)")));
        // A blank barcode gives the largest 32-bit integer, which a caller can tell from 0, the
        // answer for a barcode not found. Letter case is ignored but a leading space isn't, and
        // quotes are searched for as ordinary characters.
        QCOMPARE(ProductOfBarcode(QStringLiteral("  ")), 2147483647);
        QCOMPARE(ProductOfBarcode(QStringLiteral("abc1")), 10);
        QCOMPARE(ProductOfBarcode(QStringLiteral(" ABC1")), 0);
        QCOMPARE(ProductOfBarcode(QStringLiteral("X' OR '1'='1")), 0);

        TClientDataSet lines;
        lines.FieldDefs() = {TFieldDef(QStringLiteral("PRODUIT"), ftInteger)};
        lines.CreateDataSet();
        for (int p : {9, 10, 11})
            lines.AppendRecord({p});
        // Starts on product 9, so that finding 11 proves the cursor has moved.
        lines.First();
        // A barcode not found is told to the operator through the session's notices (the main
        // window shows them), never by a dialog of the data module's.
        QSignalSpy told(&TSessionStatus::instance(), &TSessionStatus::notice);
        QVERIFY(LocateByBarcode(&lines, QStringLiteral("PRODUIT"), QStringLiteral("613001")));
        QCOMPARE(lines.FieldByName(QStringLiteral("PRODUIT"))->AsInteger(), 11);
        // A blank search counts as a success and tells the operator nothing, unlike a barcode that
        // isn't found.
        QVERIFY(LocateByBarcode(&lines, QStringLiteral("PRODUIT"), QStringLiteral("   ")));
        QCOMPARE(told.size(), 0);
        QVERIFY(!LocateByBarcode(&lines, QStringLiteral("PRODUIT"), QStringLiteral("x' OR CODEBARRE<>'")));
        QCOMPARE(told.size(), 1);
        QCOMPARE(
            told.first().first().toString(),
            QStringLiteral("Le code à barres que vous recherchez ne figure pas dans la liste des articles"));
        // In edit mode the search is refused although ABC1 belongs to product 10, which is in the
        // list. The refusal is silent, so the count of notices stays at 1.
        lines.Edit();
        QVERIFY(!LocateByBarcode(&lines, QStringLiteral("PRODUIT"), QStringLiteral("ABC1")));
        QCOMPARE(told.size(), 1);
        QVERIFY(f.messages.isEmpty());
        lines.Cancel();
    }

    void balancesAndUsers()
    {
        PostingFixture f;
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM, MOUVEMENT, ETAT, PRIX) "
                                       "VALUES (50, -1, 'Fournisseur', -1500, 1, 0)")));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM, MOUVEMENT, ETAT, PRIX) "
                                       "VALUES (51, 1, 'Client', 20, 0, 3)")));
        QCOMPARE(ClientBalance(50), -1500.0);
        QCOMPARE(ClientBalance(999), 0.0);
        QVERIFY(IsClientBlocked(50));
        QVERIFY(!IsClientBlocked(51));
        QVERIFY(!IsClientBlocked(999));
        // A supplier's balance is stored negative when money is owed to him, and is shown with the
        // sign turned: -1500 reads as 1500. A customer's keeps its sign.
        QCOMPARE(SupplierBalanceText(50), FormatFloat(QStringLiteral(",0.00"), 1500));
        QCOMPARE(CustomerBalanceText(51), FormatFloat(QStringLiteral(",0.00"), 20));
        // For user 2, setting this entry of RightsV2 hides the balance: the text is empty rather
        // than zero. Both globals are put back just after, as later checks and tests rely on them.
        UserCode = 2;
        RightsV2[4] = true;
        QCOMPARE(SupplierBalanceText(50), QString());
        RightsV2[4] = false;
        UserCode = 1;
        // A stored price level of 0 and an unknown client both fall back to level 1.
        QCOMPARE(f.dm->PrixClient(50), 1);
        QCOMPARE(f.dm->PrixClient(51), 3);
        QCOMPARE(f.dm->PrixClient(999), 1);
        QVERIFY(!f.dm->NomDuCommercial(1).isEmpty());
        QCOMPARE(f.dm->NomDuCommercial(999), QString());
    }

    // The start of the year is the later of 1 January and the company's first day. The working
    // date is today's day and month moved into the chosen year, then raised to that start: 15
    // March 2026 in year 2025 becomes 15 March 2025, and so 1 June 2025. The 29th of February
    // falls back to the 28th in a year without one.
    void dateBounds_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("debut");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("working");
        QTest::newRow("first day later")
            << 2024 << QDate(2024, 3, 15) << QDate(2026, 2, 1) << QDate(2024, 3, 15) << QDate(2024, 3, 15);
        QTest::newRow("earlier first day")
            << 2024 << QDate(2023, 6, 1) << QDate(2026, 7, 9) << QDate(2024, 1, 1) << QDate(2024, 7, 9);
        QTest::newRow("29 February") << 2023 << QDate(2020, 1, 1) << QDate(2024, 2, 29) << QDate(2023, 1, 1)
                                     << QDate(2023, 2, 28);
        QTest::newRow("before the first day")
            << 2025 << QDate(2025, 6, 1) << QDate(2026, 3, 15) << QDate(2025, 6, 1) << QDate(2025, 6, 1);
    }
    void dateBounds()
    {
        QFETCH(int, year);
        QFETCH(QDate, debut);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, working);
        PostingFixture f;
        QVERIFY(
            f.otherExec(QStringLiteral("UPDATE ENTREPRISE SET DEBUT='%1'").arg(debut.toString(Qt::ISODate))));
        f.dm->Exercices->CreateDataSet(); // opened with the year 0, then the year is chosen
        QCOMPARE(f.dm->Exercices->FieldByName(QStringLiteral("EXERCICE"))->AsInteger(), 0);
        // The date functions take no year as argument, so the choice must be posted here before
        // they are called.
        f.dm->Exercices->Edit();
        f.dm->Exercices->FieldByName(QStringLiteral("EXERCICE"))->setValue(year);
        f.dm->Exercices->Post();
        QCOMPARE(FiscalYearStart(), start);
        QCOMPARE(FiscalYearEnd(), QDate(year, 12, 31));
        QCOMPARE(WorkingDate(today), working);
    }

    void calculatedFields()
    {
        // The value carries its own SQL quotes because it is text; the numeric settings of the
        // other tests are passed bare.
        PostingFixture f(QStringLiteral("MF"), QStringLiteral("'NIF-42'"));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE, REPORT, MOUVEMENT, SOLDEVISIBLE) "
                                       "VALUES (5, 'Coffre', 0.1, 0.2, 0)")));
        QVERIFY(
            f.otherExec(QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE, REPORT, MOUVEMENT, SOLDEVISIBLE) "
                                       "VALUES (6, 'Banque', 100, 50.25, 1)")));
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO CCE (CX, COMPTE) VALUES (5, '999')")));
        QVERIFY(f.otherExec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, FRCLT, RSOUNOM, MOUVEMENT) VALUES (50, -1, 'F', -1500)")));
        // Refreshes first, so that the calculated fields are worked out again for the current
        // user. A missing row gives a text instead of a null, so that it can't pass the isNull
        // checks below.
        const auto solde = [&](TDataSet *d, int code, const char *field) {
            TDM::RefreshDataSet(d);
            if (!d->Locate(QStringLiteral("CODE"), code))
                return QVariant(QStringLiteral("<absent>"));
            return d->FieldByName(QString::fromLatin1(field))->Value();
        };
        // The sum 0.1 + 0.2 isn't exactly 0.3 in binary, but QCOMPARE allows doubles a small
        // relative difference.
        QCOMPARE(solde(f.dm->Caisses, 5, "SOLDE").toDouble(), 0.3);
        QCOMPARE(solde(f.dm->CaissesBanques, 6, "Solde").toDouble(), 150.25);
        QCOMPARE(solde(f.dm->FX, 50, "SOLDE").toDouble(), 1500.0);
        // Another user doesn't see the balance of a cash desk whose SOLDEVISIBLE is 0: the field
        // is null, not zero. Desk 6, with the flag at 1, still shows its 150.25.
        UserCode = 2;
        QVERIFY(solde(f.dm->Caisses, 5, "SOLDE").isNull());
        QCOMPARE(solde(f.dm->Caisses, 6, "SOLDE").toDouble(), 150.25);
        RightsV2[4] = true;
        QVERIFY(solde(f.dm->FX, 50, "SOLDE").isNull());
        RightsV2[4] = false;
        UserCode = 1;

        TDM::RefreshDataSet(f.dm->CCE);
        QVERIFY(f.dm->CCE->Locate(QStringLiteral("CX"), 3));
        QCOMPARE(f.dm->CCE->FieldByName(QStringLiteral("Libellé"))->AsString(), QStringLiteral("Timbre"));
        // The label of CX 5 stays null even though cash desk 5 has the name Coffre: it isn't
        // looked up in CAISSES.
        QVERIFY(f.dm->CCE->Locate(QStringLiteral("CX"), 5));
        QVERIFY(f.dm->CCE->FieldByName(QStringLiteral("Libellé"))->IsNull());

        f.dm->Entreprise->Open();
        // These three fields all repeat the company's MF value set through the fixture.
        for (const char *n : {"NIF", "IF", "IFISC"})
            QCOMPARE(f.dm->Entreprise->FieldByName(QString::fromLatin1(n))->AsString(),
                     QStringLiteral("NIF-42"));
        QCOMPARE(f.dm->Entreprise->FieldByName(QStringLiteral("EXERCICE"))->AsInteger(), 2024);
        QVERIFY(!f.dm->Entreprise->FieldByName(QStringLiteral("Version"))->AsString().isEmpty());
    }

    void commissionStepDivisor()
    {
        PostingFixture f;
        TClientDataSet d;
        d.FieldDefs() = {TFieldDef(QStringLiteral("DIVISEUR"), ftFloat)};
        d.CreateDataSet();
        // The fixture is declared before the dataset, so the data module that the handler calls
        // outlives it.
        d.BeforePost = [&](TDataSet *x) { f.dm->PaliersBeforePost(x); };
        // Null, zero and negative divisors are replaced by 1 at posting, and 4 is kept. A null
        // QVariant converts to 0.0, so the one expression below covers all four cases.
        for (const QVariant &v : {QVariant(), QVariant(0.0), QVariant(-2.0), QVariant(4.0)}) {
            d.Append();
            d.FieldByName(QStringLiteral("DIVISEUR"))->setValue(v);
            d.Post();
            QCOMPARE(d.FieldByName(QStringLiteral("DIVISEUR"))->AsFloat(),
                     v.toDouble() > 0 ? v.toDouble() : 1.0);
        }
    }
};

QTEST_MAIN(TestCodes)
#include "tst_codes.moc"
