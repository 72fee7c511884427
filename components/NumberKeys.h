#pragma once

class QChar;
class QKeyEvent;
class QLineEdit;

// The keys of a box where an operator types a number: digits, the minus sign and the decimal
// separator; a point typed on the numeric pad or the keyboard is the decimal separator (the
// comma), as the operator means it; a letter or any other sign is refused.

// The character a number box takes for C (the comma for a point), or a null QChar when it
// refuses it.
QChar NumberBoxChar(QChar C);
// Applies the rule to a key pressed in Edit: inserts the separator for a point and answers
// true when the key was handled (taken or refused) and must go no further.
bool FilterNumberKey(QLineEdit *Edit, QKeyEvent *Event);
// The rule for an ordinary edit of the entry rows.
void TypeNumbers(QLineEdit *Edit);
