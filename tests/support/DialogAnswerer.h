#pragma once

// Answers the program's questions as an operator does, for the tests that run parts of the
// program without the operator harness: when a message box ("MsgDlg"), a text question
// ("AskTextDlg") or, while the test waits for questions, the duplicate-line dialog ("DlgF")
// opens modally, the answerer reads what it shows, checks it against what the test expects
// and presses the button named (or types the answer, then "OK"). The program is not told it is
// being tested: the dialogs are the real ones, built and shown.
//
//   DialogAnswerer dialogs;
//   dialogs.Expect("Voulez-vous supprimer", 6);                  // "Oui"
//   dialogs.ExpectText("nouveau numéro", "12");                  // typed, then "OK"
//   frame.Renumber();
//   QVERIFY2(dialogs.Done(), qPrintable(dialogs.Pending()));
//
// A question nobody expected fails the running test, names the text, and is closed with its
// safe answer ("Annuler", else "Non", else "OK"); an expected question that never came fails
// it when the answerer goes (or at Done). A fixture that lets every message through gives its
// answer with OnMessage/OnTextQuestion instead; expectations queued still come first.
//
// Of the answerers alive, the one made last that has something to say answers: expectations
// queued, or a fixture's answer to that kind of question (a test's own answerer over its
// fixture's).
// Other modal dialogs (the test's own drivers, windows of the program) are left alone unless
// a test expects them by name (ExpectDialog).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDialog;

// A question as the operator saw it.
struct TShownDialog {
    QPointer<QWidget> Dialog;
    QString Name;          // the dialog's object name: "MsgDlg", "AskTextDlg", "DlgF"
    QString Text;          // its message or prompt, lines joined by '\r' as the program writes them
    int Kind = -1;         // a message box's kind (mtWarning ... mtCustom, by its icon); -1 otherwise
    int Buttons = 0;       // a message box's button set (mbYes | mbNo ..., with mbDefault of the
                           // default when it is not the usual one); the captions of another dialog
    QStringList Captions;  // the captions of its buttons, left to right, without "&"
    QString Value;         // a text question's text before it is answered
    int DefaultResult = 0; // the modal result of the button Enter presses

    bool IsMessage() const { return Name == QLatin1String("MsgDlg"); }
    bool IsTextQuestion() const { return Name == QLatin1String("AskTextDlg"); }
    // The message box has the button of this modal result (6 Oui, 7 Non, 1 OK, 2 Annuler ...).
    bool Has(int Result) const;
    // Result when the message box offers it, else what Enter presses (a fixture answering "Oui"
    // to every question lets a plain message go with "OK").
    int Either(int Result) const { return Has(Result) ? Result : DefaultResult; }
};

class DialogAnswerer : public QObject
{
    Q_OBJECT
public:
    DialogAnswerer();
    // Fails the running test when an expected question never came.
    ~DialogAnswerer() override;

    // ---- What the test expects, in order -----------------------------------------------
    // A message box whose text contains Text (line breaks \r or \n alike), answered with the
    // button of modal result Result.
    DialogAnswerer &Expect(const QString &Text, int Result);
    // A text question whose prompt contains Prompt: Answer typed over the proposed text, "OK".
    DialogAnswerer &ExpectText(const QString &Prompt, const QString &Answer);
    // A text question whose prompt contains Prompt, closed with "Annuler".
    DialogAnswerer &ExpectTextCancelled(const QString &Prompt);
    // The dialog of object name Name whose text contains Text: its button Caption pressed.
    DialogAnswerer &ExpectButton(const QString &Name, const QString &Text, const QString &Caption);
    // The dialog of object name Name (a choice, a name to give): Act answers it as the operator
    // does, filling its controls and pressing a button with Press; it must close it.
    DialogAnswerer &ExpectDialog(const QString &Name, std::function<void(QDialog *)> Act);

    // ---- A fixture's answer to everything not expected ------------------------------------
    // Answers a message box: the modal result of the button to press.
    void OnMessage(std::function<int(const TShownDialog &)> Answer);
    // Answers a text question: true with Value typed and "OK", false for "Annuler". Value holds
    // the proposed text when called.
    void OnTextQuestion(std::function<bool(const TShownDialog &, QString &Value)> Answer);

    // Every question shown since the start or the last Clear: its text (as Text above).
    QStringList Shown() const;
    const QList<TShownDialog> &Seen() const { return m_seen; }
    void Clear();
    // True when every expected question came and nothing went wrong; else Pending says why.
    bool Done() const;
    QString Pending() const;

    // Reads a question as it shows (for a test driving a dialog of its own).
    static TShownDialog Read(QWidget *Dialog);
    // Clicks the visible button of Dialog captioned Caption ("&" and case aside); false when
    // there is none.
    static bool Press(QWidget *Dialog, const QString &Caption);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct Expected {
        QString Name;
        QString Text;
        int Result = 0;  // a message box's button, 1 or 2 for a text question
        QString Answer;  // typed into a text question
        QString Caption; // pressed in another dialog
        std::function<void(QDialog *)> Act;
    };
    void Answer(QWidget *Dialog);
    void Wrong(const QString &Why, const TShownDialog &Shown);

    QList<Expected> m_expected;
    std::function<int(const TShownDialog &)> m_onMessage;
    std::function<bool(const TShownDialog &, QString &)> m_onText;
    QList<TShownDialog> m_seen;
    QStringList m_wrong;
    QList<QPointer<QWidget>> m_taken;
};
