// Treasury on a real folder: keys of expenses, transfers and loans, expenses owned by documents,
// transfers outside the user's cash desks, the last cash desk, and the supplier payments list under
// the user's own supplier restrictions.

#include "tests/purchasing/treasury/TreasuryFolder.h"

#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/Exceptions.h"
#include "purchasing/treasury/PaymentsF.h"
#include "purchasing/treasury/Treasury.h"

#include <QSqlQuery>
#include <QtTest>

#include <climits>

// Drives the treasury windows without an operator, through their datasets and navigator commands.
// QtTest wraps every test, and every row of a data-driven one, in init and cleanup, so each starts
// from a newly opened folder. A test writes its rows and the user's rights by SQL, signs in, opens
// a window, works on its dataset X, then reads the tables back or checks the refusal. Expenses,
// transfers and loans share the TMovementsF interface, which lets one test body serve all three
// kinds. Rights are normally in place before sign-in; the transfer test alone adds one afterwards,
// on purpose.
class TestTreasury : public QObject, TreasuryFolder
{
    Q_OBJECT

    static std::unique_ptr<TMovementsF> movementWindow(const QString &kind)
    {
        if (kind == QLatin1String("expense"))
            return std::make_unique<TFExpense>();
        if (kind == QLatin1String("transfer"))
            return std::make_unique<TFoundsTransferAll>();
        // Every other string ends here, so a misspelt kind in a data row would quietly test loans.
        return std::make_unique<TMoneyLent>();
    }

private slots:
    void init()
    {
        openFolder();
        // A second desk beside desk 1, which the opened folder already holds. Transfers need it as
        // their destination, and lastCashDesk counts on exactly two.
        fx->folder.exec(QStringLiteral("INSERT INTO CAISSES (CODE, LIBELLE) VALUES (2, 'Banque')"));
    }
    // QtTest calls this after a failed test as well, so the next init never finds the previous
    // folder still open.
    void cleanup() { closeFolder(); }

    void keys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("expense after an import-file expense") << "expense" << 8 << 9;
        QTest::newRow("transfer") << "transfer" << 1 << 2;
        // Loan keys start at the bottom of the int range and count upward, so the second is
        // INT_MIN + 1.
        QTest::newRow("loan") << "loan" << INT_MIN << INT_MIN + 1;
    }
    void keys()
    {
        QFETCH(QString, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        // Key 7 is taken before the window opens, so the two expenses typed below must receive 8
        // and 9.
        if (kind == QLatin1String("expense"))
            fx->folder.exec(
                QStringLiteral("INSERT INTO DEPENSES (NL, OPDATE, MONTANT, ORIGINE, NATURE, DOCUMENT) "
                               "VALUES (7, '2024-02-01', 5, 1, 1, 12)"));
        // The third party that a loan refers to through TIERS = 10; the other kinds ignore it.
        fx->folder.exec(
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (10, 'C', 'C', 1)"));
        fx->signInDirectly(1);
        std::unique_ptr<TMovementsF> w = movementWindow(kind);
        w->OpenList();
        QList<int> keys;
        // Two insertions in the same open window: the second key shows that the first record was
        // counted.
        for (int i = 0; i < 2; ++i) {
            bool go = true;
            // The insert command leaves X on a new record, which is why the fields can be set with
            // no Append here.
            w->NavigatorExecute(nullptr, dxInsert, go);
            w->X->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(10);
            w->X->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(1);
            if (kind == QLatin1String("transfer"))
                w->X->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(2);
            if (kind == QLatin1String("loan"))
                w->X->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
            w->X->Post();
            // Read after Post, while the dataset still stands on the record just stored.
            keys << w->X->FieldByName(QStringLiteral("NL"))->AsInteger();
        }
        QCOMPARE(keys, (QList<int>{first, second}));
    }

    // A movement stored without one of its required values is refused, the refusal naming the value as the
    // operator knows it, not its column.
    void refusalNamesTheValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("named");
        QTest::newRow("expense without its cash desk") << "expense"
                                                       << "ORIGINE"
                                                       << "Caisse / Compte bancaire";
        QTest::newRow("expense without its amount") << "expense"
                                                    << "MONTANT"
                                                    << "Montant de l'opération";
        QTest::newRow("expense without its date") << "expense"
                                                  << "OPDATE"
                                                  << "Date de l'opération";
        QTest::newRow("transfer without where it goes") << "transfer"
                                                        << "DESTINATION"
                                                        << "Destination";
        QTest::newRow("loan without its third party") << "loan"
                                                      << "TIERS"
                                                      << "(Aucun tiers)";
        // The column is ORIGINE, as in the first expense row, but the expected wording differs:
        // the label depends on the kind of movement.
        QTest::newRow("loan without its cash desk") << "loan"
                                                    << "ORIGINE"
                                                    << "Caisse / Banque";
    }
    // Fills a record that would be accepted, then empties one value, so that the refusal can only
    // come from that one.
    void refusalNamesTheValue()
    {
        QFETCH(QString, kind);
        QFETCH(QString, missing);
        QFETCH(QString, named);
        fx->folder.exec(
            QStringLiteral("INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT) VALUES (10, 'C', 'C', 1)"));
        fx->signInDirectly(1);
        std::unique_ptr<TMovementsF> w = movementWindow(kind);
        w->OpenList();
        bool go = true;
        w->NavigatorExecute(nullptr, dxInsert, go);
        w->X->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(10);
        w->X->FieldByName(QStringLiteral("ORIGINE"))->setAsInteger(1);
        if (kind == QLatin1String("transfer"))
            w->X->FieldByName(QStringLiteral("DESTINATION"))->setAsInteger(2);
        if (kind == QLatin1String("loan"))
            w->X->FieldByName(QStringLiteral("TIERS"))->setAsInteger(10);
        // The date is not typed above. keys() posts without typing it either, so a new record
        // already has one for the date row to clear.
        w->X->FieldByName(missing)->Clear();
        // Stays empty if Post goes through, and the first check below then fails, so no separate
        // failure is needed in the try block.
        QString refusal;
        try {
            w->X->Post();
        } catch (const Exception &e) {
            refusal = e.Message;
        }
        QVERIFY2(refusal.contains(named), qPrintable(refusal));
        // Looks only for the column name in quotes, such as 'TIERS'; the bare word would not be
        // noticed.
        QVERIFY2(!refusal.contains(QLatin1Char('\'') + missing + QLatin1Char('\'')), qPrintable(refusal));
    }

    // Expense dates, entered or searched, stay within the open year; the other movements
    // take any date.
    void datesWithinTheYear_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<QDate>("held");
        // A date outside the year is moved to the nearest end of it, not refused: 20 December 2023
        // becomes 1 January 2024, and 1 February 2025 becomes 31 December 2024.
        QTest::newRow("expense, before the year") << "expense" << QDate(2023, 12, 20) << QDate(2024, 1, 1);
        QTest::newRow("expense, after the year") << "expense" << QDate(2025, 2, 1) << QDate(2024, 12, 31);
        QTest::newRow("expense, within") << "expense" << QDate(2024, 6, 3) << QDate(2024, 6, 3);
        QTest::newRow("transfer, before the year")
            << "transfer" << QDate(2023, 12, 20) << QDate(2023, 12, 20);
        QTest::newRow("loan, after the year") << "loan" << QDate(2025, 2, 1) << QDate(2025, 2, 1);
    }
    void datesWithinTheYear()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, typed);
        QFETCH(QDate, held);
        fx->signInDirectly(1);
        std::unique_ptr<TMovementsF> w = movementWindow(kind);
        w->OpenList();
        bool go = true;
        w->NavigatorExecute(nullptr, dxInsert, go);
        TField *date = w->X->FieldByName(QStringLiteral("OPDATE"));
        date->setAsDateTime(QDateTime(typed, QTime(0, 0)));
        // Checked before any Post: the date has to be adjusted as soon as it is assigned.
        QCOMPARE(date->AsDateTime().date(), held);
        // Drops the half-filled record, which has no amount or cash desk, before turning to the
        // search criteria.
        w->X->Cancel();
        // Both ends of the search period follow the same rule as the typed date, each edited and
        // posted on its own.
        for (const QString &name : {QStringLiteral("DEBUT"), QStringLiteral("FIN")}) {
            w->Criteria->Edit();
            w->Criteria->FieldByName(name)->setAsDateTime(QDateTime(typed, QTime(0, 0)));
            QCOMPARE(w->Criteria->FieldByName(name)->AsDateTime().date(), held);
            w->Criteria->Post();
        }
    }

    void documentExpensesStayWithTheirDocument()
    {
        fx->folder.exec(
            QStringLiteral("INSERT INTO DEPENSES (NL, OPDATE, MONTANT, ORIGINE, NATURE, DOCUMENT) "
                           "VALUES (7, '2024-02-01', 5, 1, 2, 12)"));
        fx->signInDirectly(1);
        TFExpense w;
        w.OpenList();
        QVERIFY(w.X->Locate(QStringLiteral("NL"), 7));
        w.X->Edit();
        w.X->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(9);
        QVERIFY_THROWS_EXCEPTION(Exception, w.X->Post());
        // Abandons the typed 9, so that the deletion is tried on the record as stored.
        w.X->Cancel();
        QVERIFY_THROWS_EXCEPTION(Exception, w.X->Delete());
        // Read from the table rather than the window. One check covers both refusals: neither a
        // changed amount nor a deleted row could give 5.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MONTANT FROM DEPENSES WHERE NL=7")).toDouble(),
            5.0);
    }

    // A restricted user may not undo a transfer that touches a cash desk not listed for him.
    void transferOutsideTheUsersCashDesks()
    {
        fx->folder.exec(QStringLiteral("INSERT INTO TI (NL, OPDATE, MONTANT, ORIGINE, DESTINATION) "
                                       "VALUES (1, '2024-02-01', 10, 1, 2)"));
        // CB=0 makes the CC rows count as the user's list of desks. With desk 1 alone listed, the
        // transfer from 1 to 2 is half outside it.
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET CB=0 WHERE CODE=2"));
        fx->folder.exec(QStringLiteral("INSERT INTO CC (UID, CAISSE) VALUES (2, 1)"));
        fx->signInDirectly(2);
        TFoundsTransferAll w;
        w.OpenList();
        // The transfer is still listed for him; what he is denied is its deletion.
        QCOMPARE(w.X->RecordCount(), 1);
        bool go = true;
        try {
            w.NavigatorExecute(nullptr, dxDelete, go);
            // QFAIL records the failure and returns instead of throwing an Exception, so the catch
            // below cannot hide it.
            QFAIL("the deletion was not refused");
        } catch (const Exception &e) {
            QCOMPARE(e.Message, QStringLiteral("Vous n'êtes pas autorisé(e) à supprimer cette opération"));
        }
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM TI")).toInt(), 1);
        // Both desks allowed: dialogs->Asked, then deleted, and the balances come back.
        fx->folder.exec(QStringLiteral("INSERT INTO CC (UID, CAISSE) VALUES (2, 2)"));
        // The window is still open and the user has not signed in again, so the new CC row must be
        // taken into account when the command runs. Here the command itself deletes, with no
        // X->Delete() after it.
        w.NavigatorExecute(nullptr, dxDelete, go);
        QCOMPARE(dialogs->Asked.last(),
                 QStringLiteral("Êtes vous sûr de vouloir supprimer cette opération ?"));
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM TI")).toInt(), 0);
        // Desk 2 had received the 10 of the transfer; with the transfer gone, its movement must be
        // back to 0.
        QCOMPARE(
            FolderValue(fx->folder, QStringLiteral("SELECT MOUVEMENT FROM CAISSES WHERE CODE=2")).toDouble(),
            0.0);
    }

    void lastCashDesk()
    {
        fx->signInDirectly(1);
        TCaissesF w;
        w.FormShow();
        QCOMPARE(w.X->RecordCount(), 2);
        // Cash desk 1 may go while another is left.
        QVERIFY(w.X->Locate(QStringLiteral("CODE"), 1));
        bool go = true;
        // For cash desks the command only checks that deletion is allowed, and X->Delete() removes
        // the row. If both deleted, the count below would not be 1.
        w.NavigatorExecute(nullptr, dxDelete, go);
        w.X->Delete();
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM CAISSES")).toInt(), 1);
        try {
            // With one desk left, the refusal must come from the command, before any deletion is
            // attempted.
            w.NavigatorExecute(nullptr, dxDelete, go);
            QFAIL("the last cash desk was not kept");
        } catch (const Exception &e) {
            QCOMPARE(
                e.Message,
                QStringLiteral("Impossible de supprimer.\rIl doit y avoir au moins une caisse ou banque."));
        }
    }

    // A desk that money went through keeps its movements: the database refuses its deletion.
    void cashDeskInUse()
    {
        fx->folder.exec(QStringLiteral(
            "INSERT INTO DEPENSES (NL, OPDATE, MONTANT, ORIGINE) VALUES (1, '2024-02-01', 5, 2)"));
        fx->signInDirectly(1);
        TCaissesF w;
        w.FormShow();
        QVERIFY(w.X->Locate(QStringLiteral("CODE"), 2));
        bool go = true;
        // Must pass without an exception: two desks exist, so the last-desk rule does not apply,
        // and the refusal is left to Delete().
        w.NavigatorExecute(nullptr, dxDelete, go);
        QVERIFY_THROWS_EXCEPTION(Exception, w.X->Delete());
        QCOMPARE(FolderValue(fx->folder, QStringLiteral("SELECT COUNT(*) FROM CAISSES WHERE CODE=2")).toInt(),
                 1);
        // The refused deletion must not drop the desk from the window's own rows either.
        QVERIFY(w.X->Locate(QStringLiteral("CODE"), 2));
    }

    void openingBalanceRight_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("v1");
        QTest::addColumn<bool>("readOnly");
        // V1 holds rights as bits; bit 25 set makes the opening balance, REPORT, read-only for an
        // ordinary user.
        QTest::newRow("restricted user") << 2 << (1 << 25) << true;
        QTest::newRow("user without the restriction") << 2 << 0 << false;
        QTest::newRow("administrator whatever the rights") << 1 << (1 << 25) << false;
    }
    void openingBalanceRight()
    {
        QFETCH(int, user);
        QFETCH(int, v1);
        QFETCH(bool, readOnly);
        // No WHERE clause: every user gets the value, so the administrator's row really does carry
        // the restriction that he must escape.
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET V1=%1").arg(v1));
        fx->signInDirectly(user);
        TCaissesF w;
        w.FormShow();
        QCOMPARE(w.X->FieldByName(QStringLiteral("REPORT"))->ReadOnly(), readOnly);
    }

    // The supplier list follows the user's own supplier restrictions, even with no customer ones.
    void supplierListRestrictions()
    {
        fx->folder.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, FAMILLE) VALUES (20, 'F1', 'F1', -1, 4)"));
        fx->folder.exec(QStringLiteral(
            "INSERT INTO CLIENTS (CODE, PRINCIPAL, RSOUNOM, FRCLT, FAMILLE) VALUES (21, 'F2', 'F2', -1, 5)"));
        fx->folder.exec(QStringLiteral("INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT, "
                                       "CAISSE) VALUES (31, 1, 20, '2024-02-01', 10, 1)"));
        fx->folder.exec(QStringLiteral("INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT, "
                                       "CAISSE) VALUES (32, 2, 21, '2024-02-02', 10, 1)"));
        // Supplier family 4 alone is allowed, and the customer restriction is left null. Payment
        // 31, to supplier 20 of family 4, stays in the list; payment 32, to supplier 21 of family
        // 5, must drop out.
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET FFX=4, FCX=NULL WHERE CODE=2"));
        fx->signInDirectly(2);
        TRGF list;
        list.PrepareData();
        QCOMPARE(list.RG->RecordCount(), 1);
        QCOMPARE(list.RG->FieldByName(QStringLiteral("TIERS"))->AsInteger(), 20);
    }
};

QTEST_MAIN(TestTreasury)
#include "tst_treasury.moc"
