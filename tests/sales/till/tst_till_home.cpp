// The home screen's till button opens the real till in a tab of the main window.

#include "TillFixture.h"

#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "sales/SalesModule.h"
#include "tests/support/TestMainWindow.h"

class TstTillHome : public QObject
{
    Q_OBJECT

private slots:
    void tillButtonOpensTheTill()
    {
        TillFixture fx;
        QVERIFY(fx.ok);
        registerSalesModule();
        QVERIFY(FormRegistry::instance().isRegistered(QStringLiteral("TVAC")));
        StartTestMainWindow(fx.work.filePath(QStringLiteral("registry.ini")));
        QVERIFY(MenuFrame);
        MF->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MF));
        QVERIFY(fx.signIn(1));

        MenuFrame->qoCartClick();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.join(QLatin1Char('|'))));
        QVERIFY(CurrentSheet);
        auto *till = qobject_cast<TVAC *>(CurrentSheet->Fenetre);
        QVERIFY(till);
        QCOMPARE(till->windowTitle(), QStringLiteral("Salle"));
        QCOMPARE(till->eKitchenList->count(), 2);    // the kitchens read when the tab became active
        QCOMPARE(till->Data->VC->State(), dsInsert); // the counter's new ticket
        QTRY_VERIFY(till->eCB->hasFocus());

        // Asking again brings the same tab back.
        QVERIFY(MF->InsertW(QStringLiteral("TVAC"), 0));
        QCOMPARE(CurrentSheet->Fenetre, till);
        MF->CloseAllWindows();
        delete MF;
    }
};

QTEST_MAIN(TstTillHome)
#include "tst_till_home.moc"
