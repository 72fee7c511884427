#include "core/UDataServices.h"

#include "core/Globals.h"
#include "core/Routines.h"
#include "core/qoMessages.h"
#include "platform/Exceptions.h"

#include <QRandomGenerator>

#include <cmath>

namespace
{

// The number of a start line ("12=..."): the text before the first "=", trimmed, read
// as a whole number. Anything else continues the message above it.
bool StartLineNumber(const QString &line, int &number)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    bool ok = false;
    number = line.left(eq).trimmed().toInt(&ok);
    return ok;
}

} // namespace

QString NumberedMessageText(const QString &FileName, int N)
{
    const QStringList lines = SplitTextLines(ReadTextFile(FileName));
    QString message;
    bool inside = false;
    for (const QString &line : lines) {
        int number = 0;
        const bool isStart = StartLineNumber(line, number);
        if (!inside) {
            if (isStart && number == N) {
                inside = true;
                message = line.mid(line.indexOf(u'=') + 1, 1000);
            }
            continue;
        }
        if (isStart && number != N)
            break;
        message += u'\r' + line;
    }
    return message;
}

QString NumberedMessageText(int N)
{
    return NumberedMessageText(MessagesFile, N);
}

void RaiseNumberedMessage(int N)
{
    throw Exception(NumberedMessageText(N));
}

void ShowNumberedMessage(int N)
{
    ShowMsg(NumberedMessageText(N));
}

int RandomKey()
{
    auto *generator = QRandomGenerator::global();
    for (;;) {
        int key = generator->bounded(0, 2147483647); // 0..2147483646
        if (generator->generateDouble() < 0.5)
            key = -key;
        if (key < -1 || key > 1)
            return key;
    }
}

int RandomPositiveKey()
{
    auto *generator = QRandomGenerator::global();
    for (;;) {
        const int key = generator->bounded(0, 2147483647);
        if (key >= 2)
            return key;
    }
}

double RoundUpToMultiple(int Step, double Value)
{
    if (Step == 0)
        return Value;
    // Long double keeps the quotient and the product exact well past the 32-bit range,
    // where the old integer arithmetic wrapped round.
    const long double step = Step;
    return static_cast<double>(std::ceil(static_cast<long double>(Value) / step) * step);
}

double SafeDivide(double A, double B)
{
    return B == 0 ? 0.0 : A / B;
}
