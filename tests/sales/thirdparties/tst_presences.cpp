// The attendance of delegates, opened from the home screen.

#include "tests/core/tst_posting_fixture.h"

#include "components/qoButton.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "sales/SalesModule.h"
#include "sales/thirdparties/Presences.h"
#include "tests/support/TestMainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "tests/sales/SalesWindowTest.h"

#include <QtTest>

class TestPresences : public SalesWindowTest
{
    Q_OBJECT

private slots:
    void markingADay()
    {
        PostingFixture f;
        for (int c : {601, 602})
            QVERIFY(f.otherExec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES "
                                               "(%1, 6, 'D%1', 'Delegue %1')")
                                    .arg(c)));
        auto *home = MenuFrame->findChild<TqoButton *>(QStringLiteral("Presences"));
        QVERIFY(home);
        QTest::mouseClick(home, Qt::LeftButton);
        auto *w = qobject_cast<TFPresences *>(CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Saisie des présences"));
        QCOMPARE(w->DateJour->minimumDate(), QDate(2024, 1, 1));
        QCOMPARE(w->DateJour->maximumDate(), QDate(2024, 12, 31));
        w->DateJour->setDate(QDate(2024, 3, 4));
        QVERIFY(w->Presences->IsEmpty());

        // Loading the delegates twice lists each once.
        w->Button1->click();
        w->Button1->click();
        QCOMPARE(w->Presences->RecordCount(), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRESENCES")), 2);
        QVERIFY(w->Presences->Locate(QStringLiteral("DELEGUE"), 602));
        QCOMPARE(w->Presences->FieldByName(QStringLiteral("NomPrenom"))->AsString(),
                 QStringLiteral("Delegue 602"));
        QCOMPARE(w->Presences->FieldByName(QStringLiteral("eEtat"))->AsString(),
                 QStringLiteral("Ne pas comptabiliser"));

        // The state picker stores at once.
        w->eEtat->setCurrentIndex(1);
        emit w->eEtat->activated(1);
        QCOMPARE(f.value(QStringLiteral("SELECT ETAT FROM PRESENCES WHERE DELEGUE=602")).toInt(), 1);

        // The navigator adds no line; a deletion is stored at once.
        w->Navigator->ChData(dxInsert);
        QCOMPARE(w->Presences->RecordCount(), 2);
        QVERIFY(w->Presences->Locate(QStringLiteral("DELEGUE"), 601));
        w->Presences->Delete();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRESENCES")), 1);

        // Outside the fiscal year nothing is loaded nor run.
        w->DateJourChange(QDate(2023, 12, 31));
        QCOMPARE(w->Presences->RecordCount(), 1);
        w->DateJour->setMinimumDate(QDate(2020, 1, 1));
        w->DateJour->setDate(QDate(2023, 12, 31));
        w->Button1->click();
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM PRESENCES WHERE OPDATE < '2024-01-01'")), 0);
        MF->CloseAllWindows();
    }
};

QTEST_MAIN(TestPresences)
#include "tst_presences.moc"
