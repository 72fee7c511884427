// Who reaches the mission invoice from the main window: the "TPM" page belongs to the transport
// profile of the company, its "Facture de vente" button to every user of that profile, and the
// invoice's "Règlements" item to the users with the customer-payments right.

#include "tests/sales/fleet/FleetFixture.h"

#include "core/datamodule/Globals.h"
#include "core/mainwindow/Ribbon.h"
#include "core/session/Rights.h"
#include "core/mainwindow/TMF.h"
#include "sales/fleet/FactureTPM.h"
#include "tests/sales/SalesWindowTest.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

class TestFleetCommands : public SalesWindowTest
{
    Q_OBJECT

private slots:
    void invoiceCommand_data();
    void invoiceCommand();
};

void TestFleetCommands::invoiceCommand_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("v4"); // the rights word of 401..432 (403: customer payments)
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("payments");
    QTest::newRow("transport profile, a user without rights") << 4 << 2 << 0 << true << false;
    QTest::newRow("transport profile, customer payments granted") << 4 << 2 << (1 << 2) << true << true;
    QTest::newRow("transport profile, supplier payments only") << 4 << 2 << (1 << 3) << true << false;
    QTest::newRow("transport profile, the administrator") << 4 << 1 << 0 << true << true;
    QTest::newRow("restaurant profile: no TPM page") << 0 << 1 << 0 << false << false;
}

void TestFleetCommands::invoiceCommand()
{
    QFETCH(int, profile);
    QFETCH(int, user);
    QFETCH(int, v4);
    QFETCH(bool, reached);
    QFETCH(bool, payments);
    FleetFixture f;
    QVERIFY(f.exec(QStringLiteral("UPDATE ENTREPRISE SET TG=%1").arg(profile)));
    QVERIFY(f.exec(QStringLiteral("UPDATE COMMERCIAUX SET V4=%1 WHERE CODE=%2").arg(v4).arg(user)));
    f.fx->signInDirectly(user);
    QToolButton *button = nullptr;
    for (QToolButton *b : MF->RibbonButtons())
        if (b->property("Command").toString() == QLatin1String("FC_TPMClick"))
            button = b;
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Facture\nde vente"));
    QCOMPARE(MF->MainTab->IsPageVisible(QStringLiteral("TTPM")), reached);
    if (!reached)
        return;
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY2(f.shown.isEmpty(), qPrintable(f.shown.join(QLatin1Char('\n'))));
    QVERIFY(CurrentSheet);
    auto *w = qobject_cast<TTPMF *>(CurrentSheet->Fenetre.data());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Facture TPM"));
    QCOMPARE(w->MenuReglements->isEnabled(), payments);
}

QTEST_MAIN(TestFleetCommands)
#include "tst_fleet_commands.moc"
