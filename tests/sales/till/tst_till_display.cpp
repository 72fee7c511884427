// The pole display and the cash drawer, read back through pairs of virtual serial ports.

#include "TillFixture.h"

#include "platform/serial/ComPort.h"
#include "tests/support/VirtualPorts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSerialPort>

namespace
{
// Collects until count bytes are in or timeoutMs has passed, then returns whatever came: fewer
// bytes on a timeout, more if a read brought extra, so a comparison with the exact bytes catches
// both. Asked for 1 byte with a short timeout, it proves silence by returning an empty array.
QByteArray readBytes(QSerialPort &port, int count, int timeoutMs = 3000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < timeoutMs) {
        // Bytes already buffered are taken at once, since waitForReadyRead waits for new ones. The
        // 100 ms slices let the loop look at the deadline again.
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(100))
            got += port.readAll();
    }
    return got;
}
} // namespace

class TstTillDisplay : public QObject
{
    Q_OBJECT

    QString m_skip;

private slots:
    void initTestCase()
    {
        // The reason is only noted here: a QSKIP in initTestCase would also skip
        // settingsRoundTrip, which needs no virtual ports.
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            m_skip = QStringLiteral("socat is not installed");
    }

    void displayAndDrawer()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        TillFixture fx;
        QVERIFY(fx.ok);
        PortPair display, drawer;
        QVERIFY(display.start(fx.work.path(), QStringLiteral("afficheur")));
        QVERIFY(drawer.start(fx.work.path(), QStringLiteral("tiroir")));
        // Each pair has two ends: the till is given programEnd through the settings, the test
        // listens on deviceEnd. The settings are written before openTill, as the display must be
        // connected as soon as the till is open.
        Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"), QStringLiteral("Port"),
                             display.programEnd);
        Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Tirroir"), QStringLiteral("Port"),
                             drawer.programEnd);
        Registry reg;
        reg.OpenKey(TVAC::SettingsKey(), true);
        reg.WriteBool(QStringLiteral("cxAfficheur.Checked"), true);
        reg.WriteBool(QStringLiteral("cxTirroir.Checked"), true);
        reg.WriteString(QStringLiteral("eCMD.Text"), QStringLiteral("OUVRE"));

        QSerialPort screen, box;
        screen.setPortName(display.deviceEnd);
        box.setPortName(drawer.deviceEnd);
        QVERIFY(screen.open(QIODevice::ReadOnly));
        QVERIFY(box.open(QIODevice::ReadOnly));

        auto till = openTill(fx, 1);
        QVERIFY(till);
        till->Timer1->stop(); // the test ticks the scroll itself
        QVERIFY(till->Afficheur->Connected());
        // Drops what the opening has already sent, so that the comparison below starts with the
        // first tick.
        screen.readAll();

        // The till greets; a new ticket greets with the company name and a total of 0.
        QCOMPARE(till->Data->Line1, QStringLiteral("BIENVENU(ES)        "));
        QCOMPARE(till->Data->Line2, QStringLiteral("Café des Arts       "));
        till->SelectTable(10);
        // 13 + 4 + 12 = 29 characters: a text wider than the 20 columns is kept whole, while a
        // shorter one is padded to 20.
        QCOMPARE(till->Data->Line1, QStringLiteral("Café des Arts    BIENVENU(ES)"));
        QCOMPARE(till->Data->Line2, QStringLiteral("TOTAL : 0.00        "));
        till->SetDisplay(QStringLiteral("BIENVENU(ES)"),
                         QStringLiteral("Café des Arts - Terrasse!")); // 12 and 25
        till->Timer1Timer();
        // One tick moves both lines one character to the left. Each goes out as 20 columns plus CR
        // LF, 22 bytes, so a tick sends 44; the é is the single byte E9.
        QByteArray expected =
            QByteArray("IENVENU(ES)         \r\n") + QByteArray("af\xE9 des Arts - Terra\r\n");
        QCOMPARE(readBytes(screen, int(expected.size())), expected);
        QCOMPARE(till->Data->TextPosition, 1);
        // The 12-character line scrolls over 25 positions, the 25-character one over 30.
        for (int i = 1; i < 25; ++i)
            till->Timer1Timer();
        // The first line is back at its start after 25 ticks, but the shared position runs on,
        // because the second line needs 30.
        QCOMPARE(till->Data->TextPosition, 25);
        for (int i = 25; i < 150; ++i)
            till->Timer1Timer();
        // 150 is the least common multiple of 25 and 30.
        QCOMPARE(till->Data->TextPosition, 0); // both lines back at their start together
        // The first of the 150 ticks was read above, which leaves 149 of 44 bytes. They are
        // drained so that the silence check at the end does not find them.
        readBytes(screen, 149 * 44, 5000);

        // A line rung up shows the total and the farewell.
        ring(*till, QStringLiteral("111"));
        QCOMPARE(till->Data->Line1, QStringLiteral("TOTAL :50.00        "));
        QCOMPARE(till->Data->Line2, QStringLiteral("MERCI DE VOTRE VISITE    Café des Arts"));

        // The drawer's command (F12 sending it: operator.tst_till_windows).
        till->OpenDrawer();
        QCOMPARE(readBytes(box, 5), QByteArray("OUVRE"));
        // An empty opening command sends nothing.
        till->eCMD->clear();
        till->OpenDrawer();
        // Also shows that no line ending trails the command sent before.
        QCOMPARE(readBytes(box, 1, 500), QByteArray());

        // The display switched off: nothing is sent and the scroll stands still.
        till->cxAfficheur->click();
        QVERIFY(!till->Afficheur->Connected());
        const int position = till->Data->TextPosition;
        till->Timer1Timer();
        QCOMPARE(till->Data->TextPosition, position);
        QCOMPARE(readBytes(screen, 1, 500), QByteArray());
    }

    // The settings keep their values between runs, "COM1" standing for the first port.
    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        Registry::setFileName(dir.filePath(QStringLiteral("r.ini")));
        TComPort a;
        a.Config.Port = QStringLiteral("/dev/ttyUSB3");
        a.Config.BaudRate = 9600;
        a.Config.Parity = QSerialPort::EvenParity;
        a.Config.StopBits = QSerialPort::TwoStop;
        a.Config.DataBits = QSerialPort::Data7;
        a.Config.FlowControl = QSerialPort::SoftwareControl;
        a.StoreSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
        TComPort b;
        b.LoadSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
        QCOMPARE(b.Config.Port, a.Config.Port);
        QCOMPARE(b.Config.BaudRate, 9600);
        QCOMPARE(b.Config.Parity, QSerialPort::EvenParity);
        QCOMPARE(b.Config.StopBits, QSerialPort::TwoStop);
        QCOMPARE(b.Config.DataBits, QSerialPort::Data7);
        QCOMPARE(b.Config.FlowControl, QSerialPort::SoftwareControl);
        // A rate outside the usual series is kept in its own value, CustomBaudRate, and loading
        // must bring it back over the 9600 that b still holds.
        a.Config.BaudRate = 12345;
        a.StoreSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
        QCOMPARE(Registry::readValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"),
                                     QStringLiteral("CustomBaudRate")),
                 QStringLiteral("12345"));
        b.LoadSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
        QCOMPARE(b.Config.BaudRate, 12345);
        Registry::writeValue(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"), QStringLiteral("Port"),
                             QStringLiteral("COM1"));
        b.LoadSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
        QCOMPARE(b.PortName(), TComPort::DefaultPortName());
        // é is U+00E9 and gives E9; € is U+20AC and gives AC.
        QCOMPARE(TComPort::Bytes(QStringLiteral("é€")), QByteArray("\xE9\xAC")); // low 8 bits, never "?"
    }
};

QTEST_MAIN(TstTillDisplay)
#include "tst_till_display.moc"
