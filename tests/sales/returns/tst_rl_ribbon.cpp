// The ribbon's "Retours clients" and "Avoirs clients" open the real editors, each under its
// own right.

#include "tests/sales/documents/DocumentFixture.h"

#include "core/contracts/FormRegistry.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "sales/returns/TRC.h"
#include "tests/sales/SalesWindowTest.h"

#include <QToolButton>
#include <QtTest>

// Each data row finds a ribbon button by its command, checks its caption and right number, then
// runs the command and examines the window that lands in the current sheet.
class TestRLRibbon : public SalesWindowTest
{
    Q_OBJECT

private slots:
    void ribbonOpensTheEditors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("title");
        // The caption holds a carriage return where the button's text has a line feed; the test
        // converts it before comparing.
        QTest::newRow("returns") << QStringLiteral("RLClick") << QStringLiteral("Retours\rclients") << 508
                                 << QStringLiteral("Bon de réintégration");
        QTest::newRow("credit notes")
            << QStringLiteral("AvoirProduitsClick") << QStringLiteral("Avoirs\rclients") << 518
            << QStringLiteral("Facture d'avoir");
    }
    void ribbonOpensTheEditors()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(int, right);
        QFETCH(QString, title);
        DocumentFixture f;
        QVERIFY(f.ok);
        QToolButton *button = nullptr;
        // The search leaves button null when no command matches, which the check below turns into
        // a failure.
        for (QToolButton *b : MF->RibbonButtons())
            if (b->property("Command").toString() == command)
                button = b;
        QVERIFY(button);
        QCOMPARE(button->text(), QString(caption).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QCOMPARE(button->property("Tag").toInt(), right);
        MF->RunCommand(command, button);
        QVERIFY(CurrentSheet && CurrentSheet->Fenetre);
        // Both editors derive from TRC, so the cast accepts either one and the window title tells
        // them apart.
        auto *w = qobject_cast<TRC *>(CurrentSheet->Fenetre.data());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(FormRegistry::instance().formIsOfClass(CurrentSheet->Classe, w, "TRC"));
        // Closing here removes the editor while f is still alive and before the next row opens its
        // own.
        MF->CloseAllWindows();
    }
};

QTEST_MAIN(TestRLRibbon)
#include "tst_rl_ribbon.moc"
