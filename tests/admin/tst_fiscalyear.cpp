/*
 * Checks how a fiscal year is offered, opened and created. FiscalYearItems turns the first record
 * date, the last year and the right to create into a list of years; TOpenExe shows that list
 * through Fill, and OKExercice opens the selected one, asking first if it is new. The pure list is
 * compared first and then the dialog filled from the same values. The last two tests go on to a
 * real database, where FIN of the company and COURANT of the user must follow the choice.
 */
#include "admin/TOpenExe.h"
#include "core/session/OptionNames.h"
#include "core/session/Rights.h"
#include "platform/data/ClientDataSet.h"
#include "tests/admin/tst_folders_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>

class TestFiscalYear : public QObject
{
    Q_OBJECT
private slots:
    void items_data();
    void items();
    void createYear_data();
    void createYear();
    void openExistingYear();
};

// The list runs from the year of the first date, or from 2000 when there is none, up to the last
// year. The right adds one more: 2022 to 2024 becomes 2022 to 2025.
void TestFiscalYear::items_data()
{
    QTest::addColumn<QDate>("debut");
    QTest::addColumn<int>("fin");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<int>("newYear"); // 0: none offered

    QTest::newRow("records since 2022, no right")
        << QDate(2022, 3, 15) << 2024 << false << QList<int>{2022, 2023, 2024} << 0;
    QTest::newRow("records since 2022, right")
        << QDate(2022, 3, 15) << 2024 << true << QList<int>{2022, 2023, 2024, 2025} << 2025;
    QTest::newRow("no first day: from 2000") << QDate() << 2002 << false << QList<int>{2000, 2001, 2002} << 0;
    QTest::newRow("no first day, right") << QDate() << 2000 << true << QList<int>{2000, 2001} << 2001;
    // With the last year before the first, the range is empty and the new year is the first year
    // itself, 2023, not 2020 + 1. Without the right nothing is left, and "Ouvrir" is disabled.
    QTest::newRow("last year below the first, right")
        << QDate(2023, 1, 1) << 2020 << true << QList<int>{2023} << 2023;
    QTest::newRow("last year below the first, no right")
        << QDate(2023, 1, 1) << 0 << false << QList<int>{} << 0;
    QTest::newRow("one year") << QDate(2024, 12, 31) << 2024 << false << QList<int>{2024} << 0;
}

void TestFiscalYear::items()
{
    QFETCH(QDate, debut);
    QFETCH(int, fin);
    QFETCH(bool, right);
    QFETCH(QList<int>, years);
    QFETCH(int, newYear);
    const QList<TFiscalYearItem> items = FiscalYearItems(debut, fin, right);
    QList<int> got;
    for (const auto &i : items)
        got << i.Year;
    QCOMPARE(got, years);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A new year can only be the last item; its caption then has three lines instead of the
        // bare number.
        const bool isNew = newYear != 0 && i == items.size() - 1;
        QCOMPARE(items[i].IsNew, isNew);
        QCOMPARE(items[i].Caption,
                 isNew ? QString::number(newYear) + "\nNouvel\nexercice" : QString::number(items[i].Year));
    }
    // The dialog preselects the last item; "Ouvrir" follows the selection.
    FolderWorkstation ws;
    TOpenExe dlg;
    dlg.Fill(debut, fin, right);
    QCOMPARE(dlg.Exercices->count(), int(years.size()));
    QCOMPARE(dlg.OK->isEnabled(), !years.isEmpty());
    if (!years.isEmpty())
        QCOMPARE(dlg.Exercices->currentRow(), int(years.size()) - 1);
    // Limited to one row because the picture has a fixed file name and later rows would overwrite
    // it.
    if (!qEnvironmentVariableIsEmpty("VORNA_SCREENS") &&
        QTest::currentDataTag() == QLatin1String("records since 2022, right")) {
        dlg.show();
        QTest::qWait(200);
        dlg.grab().save(qEnvironmentVariable("VORNA_SCREENS") + QStringLiteral("/fiscalyear.png"));
    }
}

// Answers 6 and 7 stand for Oui and Non. The company starts with 2026 as its last year, so 2027 is
// the one offered.
void TestFiscalYear::createYear_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("right201");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("fin");     // ENTREPRISE.FIN afterwards
    QTest::addColumn<int>("courant"); // COURANT of the user afterwards (0: unchanged)
    QTest::newRow("administrator, Oui") << 1 << false << 6 << 2027 << 2027;
    QTest::newRow("administrator, Non") << 1 << false << 7 << 2026 << 0;
    QTest::newRow("right 201, Oui") << 2 << true << 6 << 2027 << 2027;
    // Without the right the preselected item is the existing year 2026: no question is asked, FIN
    // stays and the user moves to 2026.
    QTest::newRow("no right: the last item is FIN") << 2 << false << 6 << 2026 << 2026;
}

void TestFiscalYear::createYear()
{
    QFETCH(int, user);
    QFETCH(bool, right201);
    QFETCH(int, answer);
    QFETCH(int, fin);
    QFETCH(int, courant);
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    FolderWorkstation::addCompany(f);
    // Both users start at 2024, a year no row expects as a result, so an unchanged COURANT can be
    // told from a written one.
    f.exec(QStringLiteral("UPDATE COMMERCIAUX SET COURANT=2024 WHERE CODE=1"));
    f.exec(QStringLiteral(
               "INSERT INTO COMMERCIAUX (CODE, COMMERCIAL, NATURE, MOTDEPASSE, P2, CAISSE, MP, V2, COURANT) "
               "VALUES (2, 'Karim', 0, '', 0, 1, 1, %1, 2024)")
               .arg(right201 ? 1 : 0));
    ws.useFolder(f);
    ws.signIn(user);
    // User 1 holds the right without any entry for it; user 2 gets it from the 1 stored in V2.
    QCOMPARE(HasRight(Rights::NewFiscalYear), user == 1 || right201);
    ws.answers << answer;

    TOpenExe dlg;
    dlg.Fill(ws.dm->Entreprise->FieldByName("DEBUT")->AsDateTime().date(),
             ws.dm->Entreprise->FieldByName("FIN")->AsInteger(), HasRight(Rights::NewFiscalYear));
    // Nothing is selected by hand, so this acts on the last item, which Fill preselects.
    dlg.OKExercice();
    const bool asked = user == 1 || right201;
    QCOMPARE(ws.messages.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(ws.messages.first(),
                 QStringLiteral("Vous êtes sur le point de créer un nouvel exercice.\rConfirmer la "
                                "création de l'année 2027?"));
    // Read over the test's own connection, which shows what reached the database and not just what
    // the program's data sets hold.
    QSqlDatabase db = f.open();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT FIN FROM ENTREPRISE")) && q.next());
    QCOMPARE(q.value(0).toInt(), fin);
    QVERIFY(q.exec(QStringLiteral("SELECT COURANT FROM COMMERCIAUX WHERE CODE=%1").arg(user)) && q.next());
    QCOMPARE(q.value(0).toInt(), courant ? courant : 2024);
    if (courant) {
        QCOMPARE(CurrentYear, courant);
        QCOMPARE(ws.dm->Exercices->FieldByName("EXERCICE")->AsInteger(), courant);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    } else {
        // After Non nothing is written and the dialog is not accepted, so another year can still
        // be chosen.
        QCOMPARE(dlg.result(), 0); // the dialog stays open
    }
}

// Opening a year that exists asks nothing, even for a user who may create one. The list starts at
// 2020, so row 1 is 2021.
void TestFiscalYear::openExistingYear()
{
    FolderWorkstation ws;
    TestFolder f;
    QVERIFY(f.isValid());
    ws.openCompany(f, 1);
    TOpenExe dlg;
    dlg.Fill(QDate(2020, 1, 1), 2026, true);
    dlg.Exercices->setCurrentRow(1); // 2021
    dlg.OKExercice();
    QVERIFY(ws.messages.isEmpty());
    QCOMPARE(CurrentYear, 2021);
    QSqlDatabase db = f.open();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT COURANT FROM COMMERCIAUX WHERE CODE=1")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2021);
}

QTEST_MAIN(TestFiscalYear)
#include "tst_fiscalyear.moc"
