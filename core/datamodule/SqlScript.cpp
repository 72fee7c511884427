#include "core/datamodule/SqlScript.h"

#include "core/datamodule/Connection.h"
#include "core/datamodule/Globals.h"
#include "platform/Exceptions.h"
#include "platform/UserFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace
{

// The number after "BOF:"; -1 (no numbered block) when it is not an integer.
int blockNumber(const QString &rest)
{
    const QString s = rest.trimmed();
    bool ok = false;
    int n = -1;
    if (s.startsWith(QLatin1Char('$')))
        n = s.mid(1).toInt(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = s.mid(2).toInt(&ok, 16);
    else
        n = s.toInt(&ok, 10);
    return ok ? n : -1;
}

bool blank(const QString &statement)
{
    for (const QChar c : statement)
        if (!c.isSpace())
            return false;
    return true;
}

QString decodeScript(const QByteArray &bytes)
{
    QString text;
    if (DecodeUserText(bytes, text))
        return text;
    // Script files written on Windows are in the ANSI code page.
    return QString::fromLatin1(bytes);
}

QString serverText(const QSqlError &e)
{
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

void pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QList<ScriptStatement> PlanSqlScript(const QString &Text, int DbVersion)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break that ends the last line opens no new one

    QList<ScriptStatement> plan;
    QString statement;
    int block = -1; // -1: no numbered block; -2: the block ends on this line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int previous = block;
        QString line = lines[i].trimmed();
        if (line.left(4).toUpper() == QLatin1String("BOF:")) {
            block = blockNumber(line.mid(4));
            line.clear();
        }
        if (line.left(4).toUpper() == QLatin1String("EOF:")) {
            block = -2;
            line.clear();
        }
        if (line.startsWith(QLatin1String(">>")) || (line.isEmpty() && block == -2)) {
            // The statement ends here and runs under the rule of the block it was in: at an
            // "EOF:" line that block is already closed, so a block without a number does
            // not run the statement its "EOF:" ends.
            if (!statement.isEmpty() && !blank(statement))
                plan << ScriptStatement{statement, previous, previous > DbVersion || block == -1,
                                        static_cast<int>(i + 1)};
            statement = line.mid(2);
        } else {
            statement += QLatin1Char('\r') + line;
        }
        if (block == -2)
            block = -1;
    }
    return plan;
}

bool IsLoggableScriptError(const QString &Message)
{
    return !Message.contains(QLatin1String("already exists")) &&
           !Message.contains(QLatin1String("XXEXECUTE")) &&
           !Message.contains(QLatin1String("attempt to store duplicate value"));
}

ScriptRunResult RunSqlScript(QLabel *Control, const QSqlDatabase &Connection, const QString &FileName,
                             const QString &LogFile)
{
    if (Control)
        Control->setText(QStringLiteral("Traitement en cours ..."));
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossible de lire le script %1 :\r%2")
                            .arg(QDir::toNativeSeparators(FileName), file.errorString()));
    const QList<ScriptStatement> plan = PlanSqlScript(decodeScript(file.readAll()), DBVersion);
    file.close();

    ScriptRunResult result;
    QStringList log;
    const QString name = QStringLiteral("SqlScript-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString refused;
    {
        // A connection of the script's own: the main one keeps serving the open windows,
        // and a refused statement never leaves them a broken transaction.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Connection, name);
        for (const ScriptStatement &st : plan) {
            if (!st.Runs)
                continue;
            if (Control)
                Control->setText(st.Text.trimmed());
            pump();
            if (!db.isOpen() && !db.open()) {
                refused = serverText(db.lastError());
                break;
            }
            QSqlQuery q(db);
            if (q.exec(st.Text)) {
                ++result.Executed;
                continue;
            }
            const QString message = serverText(q.lastError());
            q.finish();
            if (IsLoggableScriptError(message)) {
                ++result.Failed;
                log << QString::number(result.Failed) << st.Text.trimmed() << message;
            }
            // The next statement starts on a fresh attachment, as a refused one may leave
            // the server's side of this one in any state.
            db.close();
        }
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);

    if (!LogFile.trimmed().isEmpty()) {
        QSaveFile out(LogFile);
        if (out.open(QIODevice::WriteOnly)) {
            QString text;
            for (QString entry : std::as_const(log)) {
                entry.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                text += entry + QLatin1Char('\n');
            }
            out.write(text.toUtf8());
            out.commit();
        }
    }
    if (!refused.isEmpty())
        throw Exception(
            QStringLiteral("Le script n'a pas pu être exécuté : la connexion à la base de données a "
                           "été refusée.\r") +
            refused);
    return result;
}

QString ScriptRunMessage(const ScriptRunResult &Result, const QString &LogFile)
{
    QString text = QStringLiteral("Exécution du script terminée.");
    if (Result.Failed == 1)
        text += QStringLiteral("\r1 instruction a échoué");
    else if (Result.Failed > 1)
        text += QStringLiteral("\r%1 instructions ont échoué").arg(Result.Failed);
    if (Result.Failed > 0)
        text += LogFile.trimmed().isEmpty()
                    ? QStringLiteral(".")
                    : QStringLiteral(" : voir le journal %1").arg(QDir::toNativeSeparators(LogFile));
    return text;
}

QString ScriptLogFile()
{
    const QString folder = LocalAppDataFolder() + QStringLiteral("QOLMA/Temp/");
    QDir().mkpath(folder);
    return folder + QStringLiteral("script.txt");
}
