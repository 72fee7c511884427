// The ribbon's commands of import files, disbursement notes, supplier credit notes and returns open the
// real windows.

#include "tests/purchasing/documents/BEFixture.h"

#include "core/datamodule/DataSetAccess.h"
#include "core/datamodule/DataSetAccessImpl.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "platform/Registry.h"
#include "purchasing/PurchasingModule.h"
#include "tests/support/TestMainWindow.h"

#include <QTemporaryDir>

// Runs four ribbon commands by name against a test main window and checks which window each one
// opens. A data row gives the command, the expected class name and the expected title. The test
// body points the settings at a temporary file, signs in, starts the main window, installs the
// data adapters and registers the purchasing module, all before the command runs through MF. The
// result is then read from CurrentSheet, whose Fenetre holds the opened window.
class TestImportRibbon : public QObject
{
    Q_OBJECT
private slots:
    void commandsOpenTheWindows_data();
    void commandsOpenTheWindows();
};

void TestImportRibbon::commandsOpenTheWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");

    QTest::newRow("Dossiers d'importation") << "ImportationsClick"
                                            << "TBEI"
                                            << "Dossiers d'importation";
    QTest::newRow("Bons de débours") << "DeboursClick"
                                     << "TBED"
                                     << "Bon de débours";
    QTest::newRow("Avoirs fournisseurs") << "RFClick"
                                         << "TAvoirsFF"
                                         << "Facture d'avoir fournisseur";
    QTest::newRow("Retours fournisseurs") << "AdvGlowButton11Click"
                                          << "TretoursF"
                                          << "Bon de retour";
}

void TestImportRibbon::commandsOpenTheWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, title);

    // The row's own settings from its sign-in on: the fixture writes there as it signs in, and
    // the folder outlives it.
    QTemporaryDir settings;
    const QString registry = settings.filePath(QStringLiteral("registry.ini"));
    Registry::setFileName(registry);
    BEFixture fx;
    QVERIFY(fx.folder.isValid());
    fx.signInDirectly(1);
    StartTestMainWindow(registry);
    InstallDataSetAccess();
    InstallDataLinkAdapter();
    registerPurchasingModule();

    MF->RunCommand(command, nullptr);
    QVERIFY(CurrentSheet);
    QWidget *w = CurrentSheet->Fenetre.data();
    QVERIFY(w);
    // className() gives the run-time class, so another form opened by mistake fails the row even
    // if its title matches.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), window);
    QCOMPARE(w->windowTitle(), title);
    // Only texts containing this phrase count, so a command that merely announces an unavailable
    // feature fails while other recorded messages are let through.
    QVERIFY(fx.asked.filter(QStringLiteral("pas encore disponible")).isEmpty());
}

QTEST_MAIN(TestImportRibbon)
#include "tst_import_ribbon.moc"
