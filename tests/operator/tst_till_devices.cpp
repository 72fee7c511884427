#include "tests/support/Operator.h"

#include "components/qoButton.h"
#include "core/mainwindow/TMF.h"
#include "platform/Registry.h"
#include "platform/serial/ComPort.h"
#include "sales/till/VAC.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The till's pole display on a workstation whose port is missing: the cashier hears it once,
// in French and naming the port, when the till opens and when the port's settings are saved;
// the till goes on selling without the display.
class TestTillDevices : public QObject
{
    Q_OBJECT

    TVAC *till() const { return Operator::Active<TVAC>(); }

    static QString disabled(const QString &Port)
    {
        return QStringLiteral("Le port « %1 » est introuvable ou inutilisable : l'afficheur est désactivé.")
            .arg(Port);
    }

private slots:
    void initTestCase();
    void missingPortWhenTheTillOpens();
    void missingPortWhenTheSettingsAreSaved();
    void missingPortWhenSwitchedOn();
};

void TestTillDevices::initTestCase()
{
    QVERIFY(Operator::SignIn());
    QApplication::setActiveWindow(Operator::MainWindow());
    // The display was set up on a port this workstation no longer has.
    Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"), QStringLiteral("Port"),
                         QStringLiteral("ttyUSB9"));
    Registry reg;
    reg.OpenKey(TVAC::SettingsKey(), true);
    reg.WriteBool(QStringLiteral("cxAfficheur.Checked"), true);
}

void TestTillDevices::missingPortWhenTheTillOpens()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Salle")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TVAC")));
    Operator::Settle(200);
    QVERIFY(till());
    // Said once, although the home screen loads the till's settings a second time.
    QCOMPARE(Operator::Messages(), QStringList{disabled(QStringLiteral("ttyUSB9"))});
    QVERIFY(!till()->Afficheur->Connected());
    QVERIFY(till()->cxAfficheur->isChecked());

    // The till sells on.
    Operator::ClearMessages();
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(Operator::MainWindow());
    QVERIFY(Operator::FocusOn(till()->eCB));
    Operator::Enter(QStringLiteral("3760123450010"));
    Operator::Settle(50);
    QCOMPARE(Operator::Messages(), QStringList());
    QCOMPARE(till()->lTotal->text(), QStringLiteral("1,90"));
}

// "Paramètres" of the display, another missing port chosen, OK: the settings are kept and
// the cashier is told the display stays off.
void TestTillDevices::missingPortWhenTheSettingsAreSaved()
{
    QTabWidget *tabs = till()->SwitchBL;
    const int config = tabs->indexOf(till()->Configuration);
    Operator::Click(tabs->tabBar(), tabs->tabBar()->tabRect(config).center());
    Operator::Settle(50);
    QCOMPARE(tabs->currentWidget(), till()->Configuration);
    QVERIFY(till()->C_Afficheur->isEnabled());
    Operator::ClearMessages();
    QString title;
    Operator::OnDialog([&title](QWidget *d) {
        title = d->windowTitle();
        // The port is the dialog's first combo, typed into.
        auto *port = d->findChildren<QComboBox *>().value(0);
        if (!port || !port->isEditable())
            return false;
        port->setCurrentText(QStringLiteral("ttyUSB8"));
        return Operator::ClickButton(QStringLiteral("OK"), d);
    });
    Operator::Click(till()->C_Afficheur);
    Operator::Settle(100);
    QCOMPARE(title, QStringLiteral("Paramètres du port"));
    QCOMPARE(Operator::Messages(), QStringList{disabled(QStringLiteral("ttyUSB8"))});
    QCOMPARE(Registry::readValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"), QStringLiteral("Port")),
             QStringLiteral("ttyUSB8"));
    QVERIFY(!till()->Afficheur->Connected());
}

// "Activer l'afficheur" switched off and on again with the port still missing: the cashier is
// asked for the display's settings; the box stays ticked.
void TestTillDevices::missingPortWhenSwitchedOn()
{
    QCheckBox *box = till()->cxAfficheur;
    QVERIFY(box->isVisible());
    const QPoint square(8, box->height() / 2); // a box wider than its caption takes no click at its middle
    Operator::Click(box, square);
    QVERIFY(!box->isChecked());
    QVERIFY(!till()->C_Afficheur->isEnabled());
    Operator::ClearMessages();
    Operator::Click(box, square);
    // (The box shows the text's line break as a space.)
    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral(
                 "Impossible d'activer l'afficheur. Veuillez introduire les paramètres de l'afficheur")});
    QVERIFY(box->isChecked());
    QVERIFY(till()->C_Afficheur->isEnabled());
    QVERIFY(!till()->Afficheur->Connected());
}

OPERATOR_TEST_MAIN(TestTillDevices)
#include "tst_till_devices.moc"
