// The attendance of delegates: a day outside the fiscal year, which the date picker does not
// offer (marking a day through the program: operator.tst_thirdparty_windows).

#include "tests/core/tst_posting_fixture.h"

#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Presences.h"
#include "tests/support/TestMainWindow.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

class TestPresences : public SalesWindowTest
{
    Q_OBJECT

private slots:
    // Outside the fiscal year (2024 here) the day's list is left as it was and the database
    // adds no line.
    void outsideTheFiscalYearNothingRuns()
    {
        PostingFixture f;
        QVERIFY(f.otherExec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES "
                                           "(601, 6, 'D601', 'Delegue 601')")));
        MF->OpenWindow(QStringLiteral("TFPresences"));
        auto *w = qobject_cast<TFPresences *>(CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr);
        QVERIFY(w);
        w->DateJour->setDate(QDate(2024, 3, 4));
        w->Button1Click();
        QCOMPARE(w->Presences->RecordCount(), 1);

        w->DateJourChange(QDate(2023, 12, 31));
        QCOMPARE(w->Presences->RecordCount(), 1);
        w->DateJour->setMinimumDate(QDate(2020, 1, 1));
        w->DateJour->setDate(QDate(2023, 12, 31));
        w->Button1Click();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRESENCES WHERE OPDATE < '2024-01-01'")), 0);
        MF->CloseAllWindows();
    }
};

QTEST_MAIN(TestPresences)
#include "tst_presences.moc"
