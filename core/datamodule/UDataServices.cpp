#include "core/datamodule/UDataServices.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SessionStatus.h"
#include "platform/Exceptions.h"

#include <QFile>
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

QString BuiltInNumberedMessage(int N)
{
    switch (N) {
    case 1:
        return QStringLiteral(
            "Attention : l'année de la date du jour ne correspond pas à l'exercice ouvert.\r"
            "Vérifiez l'exercice de travail avant de saisir ou d'imprimer vos documents.");
    case 2:
        return QStringLiteral(
            "La structure de ce dossier est trop ancienne, ou une partie de ses données ne peut "
            "pas être lue par cette version du programme.\rUtilisez le bouton « Mettre à jour "
            "... » de l'écran d'accueil pour mettre le dossier à jour, puis ouvrez-le de "
            "nouveau.");
    case 3:
        return QStringLiteral(
            "Ce dossier a été mis à jour par une version plus récente du programme.\rCette "
            "version ne peut pas l'ouvrir : veuillez installer la dernière version de VORNA - "
            "Café, Restaurant.");
    default:
        return QString();
    }
}

namespace
{

// A message someone can read: no control character but the line breaks, nothing that
// failed to decode.
bool readable(const QString &message)
{
    if (message.trimmed().isEmpty())
        return false;
    for (const QChar c : message)
        if ((c.unicode() < 0x20 && c != u'\r' && c != u'\t') || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

} // namespace

QString NumberedMessageText(const QString &FileName, int N)
{
    const QString builtIn = BuiltInNumberedMessage(N);
    QString text;
    try {
        text = ReadTextFile(FileName);
    } catch (const Exception &) {
        if (builtIn.isEmpty())
            throw;
        return builtIn;
    }
    if (text.contains(QChar::ReplacementCharacter)) {
        // Not UTF-8: a catalogue kept in the Windows code page.
        QFile file(FileName);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromLatin1(file.readAll());
    }
    const QStringList lines = SplitTextLines(text);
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
    // The messages the program cannot do without never come out empty or unreadable.
    if (!builtIn.isEmpty() && !readable(message))
        return builtIn;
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
    emit TSessionStatus::instance().notice(NumberedMessageText(N));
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
