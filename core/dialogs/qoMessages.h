#pragma once

#include <QLabel>
#include <QString>

#include <functional>

// Every message box and simple input box of the program.

// Button set of MsgDlg: bit i stands for button i, in their left-to-right order.
enum TMsgDlgBtn {
    mbYes = 0x1,        // "&Oui" (6)
    mbNo = 0x2,         // "&Non" (7)
    mbOK = 0x4,         // "&OK" (1)
    mbCancel = 0x8,     // "&Annuler" (2)
    mbAbort = 0x10,     // "A&bandonner" (3)
    mbRetry = 0x20,     // "&Réessayer" (4)
    mbIgnore = 0x40,    // "I&gnorer" (5)
    mbAll = 0x80,       // "&Tous" (12)
    mbNoToAll = 0x100,  // "Non pour tous" (13)
    mbYesToAll = 0x200, // "Oui pour tous" (14)
    mbHelp = 0x400,     // "Aide" (does not close)
    mbClose = 0x800     // "Fermer" (8)
};
// The button that Enter presses, when it is not the usual one ("&OK", else "&Oui", else
// "&Réessayer"): added to a button set, e.g. mbYes | mbNo | mbDefault(mbNo) for a question
// whose safe answer is Non. It uses the set's high bits, which name no button.
constexpr int mbDefault(int button)
{
    for (int bit = 0; bit < 12; ++bit)
        if (button == (1 << bit))
            return (bit + 1) << 12;
    return 0;
}
// Message kinds.
enum TMsgDlgKind { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Shows Text with the icon of Kind and the buttons of the set; returns the modal result
// of the button pressed (2 when the window is closed otherwise). The default button has
// the focus and is the only one drawn in blue, so that what the eye takes for the default
// is what Enter presses.
int MsgDlg(const QString &Text, int Kind, int Buttons);
// A plain message with the application's icon and "&OK".
void ShowMsg(const QString &Text);
// An input box; true with Value holding the edited text when closed with "&OK".
bool AskText(const QString &Prompt, QString &Value);

// Points the controls' question hook at MsgDlg (and their exception hook at an error
// MsgDlg when nothing else handles it); called once at start-up.
void InstallMessageHooks();

// The text of a message or input box: a click copies the whole text to the clipboard.
class TMessageLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TMessageLabel(QWidget *parent = nullptr);
    void ClickNow();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class QDialog;
// Builds the input box of AskText (not shown).
QDialog *AskTextDlg(const QString &Prompt, const QString &Value);
