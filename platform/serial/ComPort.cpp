/*
 * Holds the settings of a serial device in Config, moves them between the registry, a dialog and
 * the port, and writes texts to the open device. LoadSettings or SetupDialog fills Config, Open
 * applies it to m_port, and WriteStr then sends through that port. A change made to Config while
 * the port is open has no effect on the device until Close and a new Open. The tables at the top
 * pair Qt's constants with the words kept in the registry, so that loading, storing and the dialog
 * share one vocabulary.
 */
#include "platform/serial/ComPort.h"

#include "platform/Registry.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSerialPortInfo>

namespace
{
template <typename E> QString enumText(E v, const QList<QPair<E, const char *>> &names)
{
    for (const auto &n : names)
        if (n.first == v)
            return QString::fromLatin1(n.second);
    return QString();
}
// The reverse of enumText, ignoring case: "even" and "Even" both give EvenParity, and a word the
// table lacks gives def. LoadSettings passes the present setting as def, so an unknown word leaves
// that setting as it was.
template <typename E> E enumValue(const QString &t, const QList<QPair<E, const char *>> &names, E def)
{
    for (const auto &n : names)
        if (t.compare(QString::fromLatin1(n.second), Qt::CaseInsensitive) == 0)
            return n.first;
    return def;
}
// The words of these tables are what the registry holds. Changing one makes a value already stored
// unknown to enumValue, which then falls back to its default.
const QList<QPair<QSerialPort::DataBits, const char *>> &dataBitsNames()
{
    static const QList<QPair<QSerialPort::DataBits, const char *>> n = {{QSerialPort::Data5, "5"},
                                                                        {QSerialPort::Data6, "6"},
                                                                        {QSerialPort::Data7, "7"},
                                                                        {QSerialPort::Data8, "8"}};
    return n;
}
const QList<QPair<QSerialPort::Parity, const char *>> &parityNames()
{
    static const QList<QPair<QSerialPort::Parity, const char *>> n = {{QSerialPort::NoParity, "None"},
                                                                      {QSerialPort::OddParity, "Odd"},
                                                                      {QSerialPort::EvenParity, "Even"},
                                                                      {QSerialPort::MarkParity, "Mark"},
                                                                      {QSerialPort::SpaceParity, "Space"}};
    return n;
}
const QList<QPair<QSerialPort::StopBits, const char *>> &stopBitsNames()
{
    static const QList<QPair<QSerialPort::StopBits, const char *>> n = {
        {QSerialPort::OneStop, "1"}, {QSerialPort::OneAndHalfStop, "1.5"}, {QSerialPort::TwoStop, "2"}};
    return n;
}
// SetupDialog translates these words by looking them up as they are written here, so a word
// changed here or in parityNames must change in its French table too.
const QList<QPair<QSerialPort::FlowControl, const char *>> &flowNames()
{
    static const QList<QPair<QSerialPort::FlowControl, const char *>> n = {
        {QSerialPort::NoFlowControl, "None"},
        {QSerialPort::HardwareControl, "Hardware"},
        {QSerialPort::SoftwareControl, "XON/XOFF"}};
    return n;
}
// Decides whether a rate needs the extra "CustomBaudRate" value. The list is Qt's and depends on
// the platform.
bool isStandardRate(qint32 rate)
{
    return QSerialPortInfo::standardBaudRates().contains(rate);
}
} // namespace

TComPort::TComPort(QObject *parent) : QObject(parent) {}

TComPort::~TComPort()
{
    Close();
}

// With no port detected the answer is ttyS0, so that Open still has a name to try and can report a
// failure.
QString TComPort::DefaultPortName()
{
    const auto ports = QSerialPortInfo::availablePorts();
    return ports.isEmpty() ? QStringLiteral("ttyS0") : ports.first().portName();
}

void TComPort::LoadSettings(const QString &KeyPath)
{
    Registry reg;
    // When the key does not open, Config keeps its present values, which on a new object are the
    // defaults of Settings.
    if (!reg.OpenKey(KeyPath, false))
        return;
    const QString port = reg.ReadString(QStringLiteral("Port"));
    // "COM1" is the original's default: it stands for the system's first port here.
    Config.Port = port.compare(QLatin1String("COM1"), Qt::CaseInsensitive) == 0 ? QString() : port;
    bool ok = false;
    // Text that is not a number gives ok = false; in that case, or with a rate of zero or less,
    // the present rate stays.
    const qint32 rate = reg.ReadString(QStringLiteral("BaudRate")).toInt(&ok);
    if (ok && rate > 0)
        Config.BaudRate = rate;
    // Read after "BaudRate" so that it wins when both exist.
    if (reg.ValueExists(QStringLiteral("CustomBaudRate")))
        Config.BaudRate = reg.ReadInteger(QStringLiteral("CustomBaudRate"), Config.BaudRate);
    Config.DataBits = enumValue(reg.ReadString(QStringLiteral("DataBits")), dataBitsNames(), Config.DataBits);
    Config.Parity = enumValue(reg.ReadString(QStringLiteral("Parity")), parityNames(), Config.Parity);
    Config.StopBits = enumValue(reg.ReadString(QStringLiteral("StopBits")), stopBitsNames(), Config.StopBits);
    Config.FlowControl =
        enumValue(reg.ReadString(QStringLiteral("FlowControl")), flowNames(), Config.FlowControl);
}

void TComPort::StoreSettings(const QString &KeyPath) const
{
    Registry reg;
    reg.OpenKey(KeyPath, true);
    // An empty port is written as COM1, which LoadSettings turns back into an empty one, so the
    // choice of the system's first port survives the round trip.
    reg.WriteString(QStringLiteral("Port"), Config.Port.isEmpty() ? QStringLiteral("COM1") : Config.Port);
    reg.WriteString(QStringLiteral("BaudRate"), QString::number(Config.BaudRate));
    // Deleting matters when a custom rate gives way to a standard one: a leftover 12345 would
    // override the new 9600 at the next LoadSettings.
    if (isStandardRate(Config.BaudRate))
        reg.DeleteValue(QStringLiteral("CustomBaudRate"));
    else
        reg.WriteInteger(QStringLiteral("CustomBaudRate"), Config.BaudRate);
    reg.WriteString(QStringLiteral("StopBits"), enumText(Config.StopBits, stopBitsNames()));
    reg.WriteString(QStringLiteral("DataBits"), enumText(Config.DataBits, dataBitsNames()));
    reg.WriteString(QStringLiteral("Parity"), enumText(Config.Parity, parityNames()));
    reg.WriteString(QStringLiteral("FlowControl"), enumText(Config.FlowControl, flowNames()));
}

QString TComPort::PortName() const
{
    // Worked out at each call and not stored, so the first port is the one the system lists at
    // that moment.
    return Config.Port.isEmpty() ? DefaultPortName() : Config.Port;
}

bool TComPort::Open()
{
    if (m_port.isOpen())
        return true;
    m_port.setPortName(PortName());
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    m_port.setBaudRate(Config.BaudRate);
    m_port.setDataBits(Config.DataBits);
    m_port.setParity(Config.Parity);
    m_port.setStopBits(Config.StopBits);
    m_port.setFlowControl(Config.FlowControl);
    // Qt can drive the control lines only on an open port, hence after open().
    m_port.setDataTerminalReady(true);
    // Under hardware flow control RTS belongs to the driver, and Qt refuses to set it by hand.
    if (Config.FlowControl != QSerialPort::HardwareControl)
        m_port.setRequestToSend(false);
    return true;
}

void TComPort::Close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool TComPort::Connected() const
{
    return m_port.isOpen();
}

QString TComPort::ErrorString() const
{
    return m_port.errorString();
}

QByteArray TComPort::Bytes(const QString &Text)
{
    QByteArray bytes;
    bytes.reserve(Text.size());
    // One byte per UTF-16 unit, with the high byte dropped: é (U+00E9) becomes E9, while €
    // (U+20AC) becomes AC.
    for (QChar c : Text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

bool TComPort::WriteStr(const QString &Text)
{
    if (!m_port.isOpen() || Text.isEmpty())
        return false;
    const QByteArray bytes = Bytes(Text);
    if (m_port.write(bytes) != bytes.size())
        return false;
    // write() has only queued the bytes; this wait pushes them out without needing the event loop,
    // for at most 200 ms. Its result is not used, so a slow device still gives true.
    m_port.waitForBytesWritten(200);
    return true;
}

// Changes Config and nothing else: storing it and reopening the port are left to the caller.
// Cancel returns before the first assignment, so Config is then untouched.
bool TComPort::SetupDialog(QWidget *Parent)
{
    QDialog dlg(Parent);
    dlg.setWindowTitle(QStringLiteral("Paramètres du port"));
    dlg.setMinimumWidth(420);
    auto *form = new QFormLayout(&dlg);
    auto *port = new QComboBox(&dlg);
    port->setEditable(true);
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        port->addItem(p.portName());
    port->setCurrentText(PortName());
    auto *rate = new QComboBox(&dlg);
    // Editable for rates outside the standard list, which StoreSettings keeps under
    // "CustomBaudRate".
    rate->setEditable(true);
    for (qint32 r : QSerialPortInfo::standardBaudRates())
        rate->addItem(QString::number(r));
    rate->setCurrentText(QString::number(Config.BaudRate));
    // The registry keeps the library's wording; the operator reads French.
    const QHash<QString, QString> french = {
        {QStringLiteral("None"), QStringLiteral("Aucun(e)")},
        {QStringLiteral("Odd"), QStringLiteral("Impaire")},
        {QStringLiteral("Even"), QStringLiteral("Paire")},
        {QStringLiteral("Mark"), QStringLiteral("Marque")},
        {QStringLiteral("Space"), QStringLiteral("Espace")},
        {QStringLiteral("Hardware"), QStringLiteral("Matériel (RTS/CTS)")},
        {QStringLiteral("XON/XOFF"), QStringLiteral("Logiciel (XON/XOFF)")}};
    // Builds a box from one of the tables. It shows the French word, or the table's own where
    // there is no translation (the digits of the data and stop bits), and carries the Qt constant
    // as item data. Reading the choice back from that data keeps the translated words out of
    // Config.
    const auto combo = [&dlg, &french](const auto &names, auto current) {
        auto *c = new QComboBox(&dlg);
        for (const auto &n : names) {
            const QString name = QString::fromLatin1(n.second);
            c->addItem(french.value(name, name), int(n.first));
        }
        c->setCurrentIndex(c->findData(int(current)));
        return c;
    };
    auto *data = combo(dataBitsNames(), Config.DataBits);
    auto *parity = combo(parityNames(), Config.Parity);
    auto *stop = combo(stopBitsNames(), Config.StopBits);
    auto *flow = combo(flowNames(), Config.FlowControl);
    form->addRow(QStringLiteral("Port :"), port);
    form->addRow(QStringLiteral("Vitesse :"), rate);
    form->addRow(QStringLiteral("Bits de données :"), data);
    form->addRow(QStringLiteral("Parité :"), parity);
    form->addRow(QStringLiteral("Bits d'arrêt :"), stop);
    form->addRow(QStringLiteral("Contrôle de flux :"), flow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // An emptied box gives an empty port, which means the system's first port again.
    Config.Port = port->currentText().trimmed();
    bool ok = false;
    const qint32 r = rate->currentText().toInt(&ok);
    // A rate that is not a number, or not above zero, is dropped and the former one kept.
    if (ok && r > 0)
        Config.BaudRate = r;
    Config.DataBits = QSerialPort::DataBits(data->currentData().toInt());
    Config.Parity = QSerialPort::Parity(parity->currentData().toInt());
    Config.StopBits = QSerialPort::StopBits(stop->currentData().toInt());
    Config.FlowControl = QSerialPort::FlowControl(flow->currentData().toInt());
    return true;
}
