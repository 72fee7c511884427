#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QLabel;

// SQL script files that bring a folder's structure up to date ("Scripts.sql",
// "Procédures.fr", ...). A file is cut into statements by lines beginning with ">>";
// statements between a line "BOF: n" and a line "EOF:" form block n, which runs only on a
// database whose version is below n. Lines are trimmed before they are looked at; the
// markers are read in any letter case. Statements are never cut at ";".

// One statement of a script, in file order.
struct ScriptStatement {
    QString Text;   // the lines joined by "\r", as sent to the server
    int Block = -1; // the block it belongs to, -1 outside a numbered block
    bool Runs = false;
    int Line = 0; // the line (from 1) that ends it: its ">>" or "EOF:" line
};

// The statements of a script and whether each runs against a database of version
// DbVersion. A statement that holds only blank lines is left out: there is nothing to run.
QList<ScriptStatement> PlanSqlScript(const QString &Text, int DbVersion);

// False for the server's refusals that only say the change is already there.
bool IsLoggableScriptError(const QString &Message);

struct ScriptRunResult {
    int Executed = 0; // statements the server accepted
    int Failed = 0;   // statements refused and written to the log
};

// Runs the file FileName against the database of Connection, on a connection of its own
// (Connection itself, and the datasets open on it, are left alone), with the version rule
// applied to the global DBVersion. A refused statement does not stop the run: it is
// numbered and written to LogFile with the server's message (unless it is not loggable).
// LogFile empty: no log; otherwise the log is written even when nothing failed. Control,
// when given, shows each statement as it runs. Raises when the file cannot be read or
// the database cannot be reached.
ScriptRunResult RunSqlScript(QLabel *Control, const QSqlDatabase &Connection, const QString &FileName,
                             const QString &LogFile);

// The message that ends an interactive run: "Exécution du script terminée." and, when
// statements failed, how many and where the log is.
QString ScriptRunMessage(const ScriptRunResult &Result, const QString &LogFile);

// The log of the script runs made from the main window: "script.txt" in the folder
// QOLMA/Temp of the user's local application data (created when missing).
QString ScriptLogFile();
