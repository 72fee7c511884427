// The label routines over the shared datasets and the document references read from the
// database, on a signed-in embedded folder.

#include "SignInFixture.h"

#include "core/datamodule/TDataG.h"
#include "platform/data/ClientDataSet.h"

#include <QLabel>
#include <QLocale>

// Checks the routines that turn a code into a name, a reference or a number, against the datasets
// opened at sign-in and rows written by SQL. init() runs before every test and every data row: it
// inserts dining table 10 and product 500, then signs in, so the lists already hold them.
// cleanup() drops that fixture, which leaves a test free to close, filter or refresh the shared
// datasets. A row written after the sign-in is not in the lists until a refresh, made by the test
// or by the routine's own retry.
class TestDataG : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<SignInFixture>();
        QVERIFY2(f->folder.isValid(), qPrintable(f->folder.errorString()));
        // The name is stored with three trailing spaces on purpose: diningTable() expects it back
        // with exactly one.
        QVERIFY(f->folder.exec("INSERT INTO TABLES (CODE, LIBELLE, SALLE) VALUES (10, 'Terrasse   ', 1)"));
        QVERIFY(f->folder.exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, JUMELABLE, LOT) "
                               "VALUES (500, 'CAF', 'Café serré', 1, 1, 0)"));
        // Comes after the inserts, so that the lists read at sign-in contain both rows.
        f->signInDirectly(1);
        QVERIFY(DataSetsOpen);
    }
    void cleanup()
    {
        f.reset();
        // documentReferences() changes the default locale of the whole process, so it is put back
        // to C after each test.
        QLocale::setDefault(QLocale::c());
    }

    void diningTable()
    {
        QCOMPARE(DiningTableName(10), QStringLiteral("Terrasse "));
        f->dm->Tables->Close();
        QCOMPARE(DiningTableName(0), QString());
        QVERIFY(!f->dm->Tables->Active());                          // code 0: nothing opened
        QCOMPARE(DiningTableName(10), QStringLiteral("Terrasse ")); // opened on demand
        // An unknown code gives an empty name and no error.
        QCOMPARE(DiningTableName(12345), QString());
    }

    // A row added by another workstation after the sign-in is found on the retry, and a
    // filter on the shared list does not hide it.
    void retryFindsARowAddedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("current record") << "current";
        QTest::newRow("found at once") << "locate";
        QTest::newRow("found after the refresh") << "retry";
    }
    void retryFindsARowAddedElsewhere()
    {
        QFETCH(QString, how);
        TClientDataSet *p = f->dm->Produits;
        int code = 500;
        if (how == "current") {
            // Places the cursor on the product beforehand, so the routine finds it as the current
            // record.
            QVERIFY(p->Locate("CODE", 500));
        } else if (how == "locate") {
            p->First();
        } else {
            code = 501;
            QVERIFY(f->folder.exec("INSERT INTO PRODUITS (CODE, REF, D, NATURE, JUMELABLE, LOT) "
                                   "VALUES (501, 'THE', 'Thé à la menthe', 1, 1, 0)"));
            // This filter would hide product 501 even once the list has been read again, so the
            // retry can only succeed if it drops the filter.
            p->setFilter("CODE=500");
            p->setFiltered(true);
        }
        QVERIFY(IsMergeable(code));
        QCOMPARE(p->FieldByName("CODE")->AsInteger(), code); // left on the record found
        QCOMPARE(ProductRef(code), how == "retry" ? QStringLiteral("THE") : QStringLiteral("CAF"));
        // The filter does not come back after the retry: whoever had set one on the shared list
        // must set it again.
        if (how == "retry")
            QVERIFY(p->Filter().isEmpty());
    }

    void noneValues()
    {
        QVERIFY(IsProspect(0));
        f->dm->TX->Close();
        QVERIFY_THROWS_EXCEPTION(Exception, IsProspect(987654)); // TX is opened on demand, not here
        // Refreshing a closed dataset also opens it, which is why the same unknown code now gives
        // an answer.
        TDM::RefreshDataSet(f->dm->TX);
        QVERIFY(IsProspect(987654)); // unknown: a prospect
        // Code 0 is treated differently by two close routines: the name is empty, while the code
        // is looked up and gives STOCK.
        QCOMPARE(ThirdPartyName(0), QString());
        // 2147483647, the largest 32-bit integer, is the code of DIVERS among third parties. As a
        // product or a depot it gives an empty text.
        QCOMPARE(ThirdPartyCode(2147483647), QStringLiteral("DIVERS"));
        QCOMPARE(ThirdPartyCode(0), QStringLiteral("STOCK")); // looked up, not "none"
        QCOMPARE(ProductRef(2147483647), QString());
        QVERIFY(!IsKit(0));
        // An unknown invoice gives number 0, not an exception.
        QCOMPARE(InvoiceNumber(424242), 0);
        QCOMPARE(SupplierPaymentDocRef(8, 1), QString());
        QCOMPARE(DepotName(0), QString());
        QCOMPARE(DepotName(2147483647), QString());
    }

    void lotsFollowTheCompanyOption()
    {
        QVERIFY(f->folder.exec(
            "INSERT INTO LOTS (LOT, PRODUIT, NUMERO, NATURE) VALUES (7, 500, 'L-2024-07', 0)"));
        // With every option off the lot number stays empty, although the lot is in the table.
        ExpandCompanyOptions(0, 0, 0, 0, 0);
        QCOMPARE(LotNumber(500, 7), QString());
        // Bit 9 of the fourth option word, value 512, switches the lot lookup on.
        ExpandCompanyOptions(0, 0, 0, 1 << 9, 0);
        QCOMPARE(LotNumber(500, 7), QStringLiteral("L-2024-07")); // after one refresh
        QCOMPARE(LotNumber(500, 8), QString());
    }

    void accounts()
    {
        QVERIFY(f->folder.exec("UPDATE CCE SET COMPTE='411000' WHERE CX=1"));
        // The SQL update goes past the dataset, so it must be read again before the account is
        // asked for.
        TDM::RefreshDataSet(f->dm->CCE);
        QCOMPARE(CustomerAccount(), QStringLiteral("411000"));
        QVERIFY(f->folder.exec("DELETE FROM CCE WHERE CX=1"));
        TDM::RefreshDataSet(f->dm->CCE);
        // With no row left for CX 1 the account is empty, not the earlier 411000.
        QCOMPARE(CustomerAccount(), QString());
    }

    void refreshDropsFilterAndPendingInsert()
    {
        TClientDataSet *t = f->dm->Tables;
        // Counted before the filter and the insert, for comparison once both are gone.
        const int before = t->RecordCount();
        t->setFilter("CODE=10");
        t->setFiltered(true);
        t->Append();
        t->FieldByName("CODE")->setAsInteger(11);
        TDM::RefreshDataSet(t);
        QCOMPARE(t->State(), dsBrowse);
        QVERIFY(t->Filter().isEmpty());
        // The pending row 11 was thrown away by the refresh, not posted.
        QVERIFY(!t->Locate("CODE", 11));
        t->setFiltered(false);
        QCOMPARE(t->RecordCount(), before);
    }

    void formLook()
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        UIFontSize = 10;
        QWidget form;
        auto *small = new QLabel("petit", &form);
        QFont f8 = small->font();
        f8.setPointSize(8);
        small->setFont(f8);
        auto *big = new QLabel("grand", &form);
        QFont f12 = big->font();
        f12.setPointSize(12);
        big->setFont(f12);
        // The font family is applied throughout, but the size only as a minimum: with 10 asked
        // for, the label at 8 grows to 10 and the one at 12 keeps its size.
        TDM::ApplyFormLook(&form);
        QCOMPARE(small->font().pointSize(), 10);
        QCOMPARE(big->font().pointSize(), 12);
        QCOMPARE(big->font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(form.font().pointSize(), 10);
        // Both settings are global, so they are emptied for the tests that follow.
        UIFontName.clear();
        UIFontSize = 0;
    }

    void complementSuffix_data()
    {
        QTest::addColumn<int>("complement");
        QTest::addColumn<QString>("suffix");
        // The tens alone don't decide: 20 and 21 give "bis", but 22 gives nothing.
        QTest::newRow("20") << 20 << "bis";
        QTest::newRow("21") << 21 << "bis";
        QTest::newRow("22") << 22 << "";
        QTest::newRow("30") << 30 << "ter";
        QTest::newRow("31") << 31 << "ter";
        QTest::newRow("3") << 3 << "";
    }
    void complementSuffix()
    {
        QFETCH(int, complement);
        QFETCH(QString, suffix);
        QCOMPARE(ComplementSuffix(complement), suffix);
    }

    void documentReferences()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QVERIFY(f->folder.exec("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, OPDATE, DETAIL, CLIENT) "
                               "VALUES (77, 1234, 20, '2024-03-05', 0, 2147483647)"));
        QVERIFY(f->folder.exec("INSERT INTO BL (CODE, NUMERO, COMPLEMENT, OPDATE, DETAIL, CLIENT) "
                               "VALUES (78, 1235, 3, '2024-03-06', 0, 2147483647)"));
        // The separator is asked of the locale, because the character used for French differs
        // between Qt releases.
        const QString sep = QLocale().groupSeparator();
        // Number 1234 with complement 20 and a date in 2024 reads as 1 234bis/2024. The year comes
        // from OPDATE.
        QCOMPARE(BLRef(77), "1" + sep + "234bis/2024");
        QCOMPARE(BLRef(78), "1" + sep + "235/2024");
        QCOMPARE(BLRef(0), QString());
        // A code without a row gives an empty reference, as code 0 does.
        QCOMPARE(BLRef(999), QString());
        QVERIFY(f->folder.exec("INSERT INTO BCC (CODE, NUMERO, OPDATE, REFBON, CLIENT) "
                               "VALUES (90, 5, '2024-04-01', 'CMD-12', 2147483647)"));
        // For this document the REFBON text follows the number and year after a dash.
        QCOMPARE(BCCRef(90), QStringLiteral("5/2024 - CMD-12"));
        QCOMPARE(BCCDate(90).date(), QDate(2024, 4, 1));
        QVERIFY(!BCCDate(0).isValid());
    }
};

QTEST_MAIN(TestDataG)
#include "tst_datag.moc"
