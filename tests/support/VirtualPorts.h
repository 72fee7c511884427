#pragma once

// Two joined pseudo-terminals (socat): what the program writes on one end is read on the other,
// as a pole display or a cash drawer would receive it.

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTest>

struct PortPair {
    QProcess socat;
    QString programEnd, deviceEnd;
    // The two ends as links named Name-a (the program's) and Name-b (the device's) in Dir.
    bool start(const QString &Dir, const QString &Name)
    {
        programEnd = Dir + QLatin1Char('/') + Name + QStringLiteral("-a");
        deviceEnd = Dir + QLatin1Char('/') + Name + QStringLiteral("-b");
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + programEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + deviceEnd});
        if (!socat.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !(QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd)); ++i)
            QTest::qWait(50);
        if (!(QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd)))
            qWarning("socat: %s", socat.readAllStandardError().constData());
        return QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd);
    }
    ~PortPair()
    {
        socat.terminate();
        socat.waitForFinished(3000);
    }
};
