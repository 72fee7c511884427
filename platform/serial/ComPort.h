#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

class QWidget;

// A serial device of the workstation (the till's pole display and cash drawer): its
// settings kept under a registry key, opened and written synchronously. Texts are sent one
// byte per character, the low 8 bits of its code (the Latin-1 code of French letters), as
// the devices expect.
class TComPort : public QObject
{
    Q_OBJECT
public:
    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override;

    struct Settings {
        QString Port; // empty: the system's first serial port
        qint32 BaudRate = 19200;
        QSerialPort::DataBits DataBits = QSerialPort::Data8;
        QSerialPort::Parity Parity = QSerialPort::NoParity;
        QSerialPort::StopBits StopBits = QSerialPort::OneStop;
        QSerialPort::FlowControl FlowControl = QSerialPort::NoFlowControl;
    };
    Settings Config;

    // The port a device uses when none is set: the system's first serial port.
    static QString DefaultPortName();
    // The values "Port", "BaudRate", "StopBits", "DataBits", "Parity", "FlowControl" and,
    // for a baud rate that is not a standard one, "CustomBaudRate".
    void LoadSettings(const QString &KeyPath);
    void StoreSettings(const QString &KeyPath) const;

    // Opens the port with the settings (DTR on, RTS off); false with ErrorString on failure.
    // Opening an open port changes nothing.
    bool Open();
    void Close();
    bool Connected() const;
    QString ErrorString() const;
    QString PortName() const;
    // Writes the text when the port is connected; errors are ignored. False when nothing
    // was written.
    bool WriteStr(const QString &Text);
    static QByteArray Bytes(const QString &Text);

    // The settings dialog; true when confirmed.
    bool SetupDialog(QWidget *Parent);

private:
    QSerialPort m_port;
};
