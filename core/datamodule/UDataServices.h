#pragma once

#include <QString>

// Numbered messages, random record keys and guarded arithmetic of the unit UData.
// (The lookup and label routines of the same unit live in their own files.)

// The text of message N of the catalogue `MessagesFile`, read afresh at every call.
// Lines are joined with "\r", as the program stores its messages. A catalogue that is not
// UTF-8 is read in the Windows code page. The messages the program needs (1 to 3) fall back
// on their built-in text when the catalogue is missing, unreadable or lacks them; any other
// message is empty when the catalogue holds no message N, and a catalogue that cannot be
// read throws `Exception`.
QString NumberedMessageText(int N);
// The same from a given catalogue file.
QString NumberedMessageText(const QString &FileName, int N);

// The built-in French text of message N (empty for a message the program does not need).
QString BuiltInNumberedMessage(int N);

// Raises an `Exception` whose message is the text of message N.
[[noreturn]] void RaiseNumberedMessage(int N);
// Tells the operator the text of message N (TSessionStatus::notice: the main window shows it).
void ShowNumberedMessage(int N);

// A random record key in -2147483646..-2 or 2..2147483646. The database is not
// consulted: a clash is repaired when the row is posted.
int RandomKey();
// A random record key in 2..2147483646.
int RandomPositiveKey();

// Step multiplied by the smallest whole number not below Value / Step (Step 6, Value 13
// gives 18); Value itself when Step is 0. Computed in floating point, so quotients beyond
// the 32-bit range give the true multiple instead of a wrapped one.
double RoundUpToMultiple(int Step, double Value);

// A / B; 0 when B is 0.
double SafeDivide(double A, double B);
