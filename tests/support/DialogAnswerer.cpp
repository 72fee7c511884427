/*
 * Watches the application's events for modal dialogs being shown and answers them with simulated
 * clicks and keys, following a queue of expectations or a fixture's callbacks. Each living
 * answerer sits in one shared list; the newest reacts to the show event and queues a call, which
 * picks the answerer that will handle the dialog. That one takes a snapshot with Read, records it,
 * compares it with its first expectation and presses a button. Whatever does not fit goes to
 * Wrong, which notes the reason, fails the test and dismisses the dialog. Expectations must be
 * queued before the dialog opens, in the order the questions will come, because only the head of
 * the queue is compared.
 */
#include "tests/support/DialogAnswerer.h"

#include "components/qoButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QtTest>

#include <algorithm>

namespace
{

// The message box's buttons by modal result, with their bit in a button set, left to right.
struct ButtonBit {
    int result;
    int bit;
};
constexpr ButtonBit kBits[] = {{6, 0}, {7, 1},  {1, 2},  {2, 3},  {3, 4},  {4, 5},
                               {5, 6}, {12, 7}, {13, 8}, {14, 9}, {0, 10}, {8, 11}};

// The kinds as the message box names its icon for a screen reader.
const char *const kKinds[] = {"Avertissement", "Erreur", "Information", "Confirmation", "Message"};

// The answerers in order of construction, so last() is the newest. The event filter and the choice
// of who answers both depend on that order.
QList<DialogAnswerer *> &alive()
{
    static QList<DialogAnswerer *> answerers;
    return answerers;
}

QString lines(QString text)
{
    // The pair goes first: replacing the lone '\r' first would turn one "\r\n" into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString plainCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    return lines(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

bool isQuestion(const QString &name)
{
    return name == QLatin1String("MsgDlg") || name == QLatin1String("AskTextDlg");
}

// The edit a text question is answered in.
QLineEdit *answerEdit(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("Edit"));
}

// The buttons from left to right. isVisibleTo ignores whether the dialog itself is on screen yet,
// and the sort is needed because findChildren follows the object tree, not the layout.
QList<TqoCustomButton *> buttonsOf(QWidget *dialog)
{
    QList<TqoCustomButton *> buttons;
    for (TqoCustomButton *b : dialog->findChildren<TqoCustomButton *>())
        if (b->isVisibleTo(dialog))
            buttons << b;
    std::sort(buttons.begin(), buttons.end(),
              [](TqoCustomButton *a, TqoCustomButton *b) { return a->x() < b->x(); });
    return buttons;
}

// Types Text into Edit key by key, as a keyboard does (letters outside ASCII included).
void type(QWidget *edit, const QString &text)
{
    // The events go straight to the edit, whatever has the focus. The character travels in the
    // event's text, so the key code can stay unknown.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

// Presses a button with the mouse, as the operator does.
void press(TqoCustomButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// A desktop hands the activation back to the window a question came over once it closes; the
// offscreen platform leaves no window active when its next events run, and the keys a test
// types next would reach no window.
void handBack(const QPointer<QWidget> &before)
{
    QWidget *modal = QApplication::activeModalWidget();
    // Does nothing if the earlier window is gone or hidden, or if another modal dialog is open by
    // now, since that dialog must keep the keyboard.
    if (!before || !before->isVisible() || (modal && modal != before))
        return;
    // Asked of the platform, after the closing it has still to report.
    before->activateWindow();
    QApplication::setActiveWindow(before);
}

TqoCustomButton *buttonOfResult(QWidget *dialog, int result)
{
    for (TqoCustomButton *b : buttonsOf(dialog))
        if (b->ModalResult() == result)
            return b;
    return nullptr;
}

TqoCustomButton *buttonOfCaption(QWidget *dialog, const QString &caption)
{
    for (TqoCustomButton *b : buttonsOf(dialog))
        if (plainCaption(b->Caption()) == plainCaption(caption))
            return b;
    return nullptr;
}

void fail(const QString &why)
{
    // Outside a test function there is no test to fail, so the text is only logged. qFail records
    // the failure without leaving the caller, which is why callers return by themselves.
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(why));
}

QString describe(const TShownDialog &d)
{
    return QStringLiteral("%1 « %2 »").arg(d.Name, d.Text);
}

} // namespace

bool TShownDialog::Has(int Result) const
{
    // The pointer clears itself when the dialog is destroyed; from then on the answer is false,
    // and Either falls back to DefaultResult.
    return Dialog && buttonOfResult(Dialog, Result);
}

DialogAnswerer::DialogAnswerer()
{
    alive() << this;
    qApp->installEventFilter(this);
}

DialogAnswerer::~DialogAnswerer()
{
    // An answerer may outlive the application object, and qApp is null by then.
    if (qApp)
        qApp->removeEventFilter(this);
    alive().removeAll(this);
    for (const Expected &e : std::as_const(m_expected))
        fail(QStringLiteral("Question attendue jamais posée : %1 « %2 »").arg(e.Name, e.Text));
}

DialogAnswerer &DialogAnswerer::Expect(const QString &Text, int Result)
{
    m_expected << Expected{QStringLiteral("MsgDlg"), Text, Result, QString(), QString(), {}};
    return *this;
}

DialogAnswerer &DialogAnswerer::ExpectText(const QString &Prompt, const QString &Answer)
{
    // Result 1 makes Answer type the text before it presses the button; ExpectTextCancelled uses
    // 2, which skips the typing.
    m_expected << Expected{QStringLiteral("AskTextDlg"), Prompt, 1, Answer, QString(), {}};
    return *this;
}

DialogAnswerer &DialogAnswerer::ExpectTextCancelled(const QString &Prompt)
{
    m_expected << Expected{QStringLiteral("AskTextDlg"), Prompt, 2, QString(), QString(), {}};
    return *this;
}

DialogAnswerer &DialogAnswerer::ExpectButton(const QString &Name, const QString &Text, const QString &Caption)
{
    // The result stays 0 because a caption, when there is one, decides the button in Answer before
    // any result is looked up.
    m_expected << Expected{Name, Text, 0, QString(), Caption, {}};
    return *this;
}

DialogAnswerer &DialogAnswerer::ExpectDialog(const QString &Name, std::function<void(QDialog *)> Act)
{
    // With no text to look for, only the dialog's name has to match.
    m_expected << Expected{Name, QString(), 0, QString(), QString(), std::move(Act)};
    return *this;
}

bool DialogAnswerer::Press(QWidget *Dialog, const QString &Caption)
{
    if (TqoCustomButton *b = buttonOfCaption(Dialog, Caption)) {
        press(b);
        return true;
    }
    // Ordinary Qt buttons, which buttonOfCaption does not look at.
    for (QAbstractButton *b : Dialog->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(Dialog) &&
            plainCaption(b->text()).compare(plainCaption(Caption), Qt::CaseInsensitive) == 0) {
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
            return true;
        }
    return false;
}

void DialogAnswerer::OnMessage(std::function<int(const TShownDialog &)> Answer)
{
    m_onMessage = std::move(Answer);
}

void DialogAnswerer::OnTextQuestion(std::function<bool(const TShownDialog &, QString &)> Answer)
{
    m_onText = std::move(Answer);
}

QStringList DialogAnswerer::Shown() const
{
    QStringList texts;
    for (const TShownDialog &d : m_seen)
        texts << d.Text;
    return texts;
}

void DialogAnswerer::Clear()
{
    // Expectations still queued are kept, so Done stays false until they are met.
    m_seen.clear();
    m_wrong.clear();
}

bool DialogAnswerer::Done() const
{
    return m_expected.isEmpty() && m_wrong.isEmpty();
}

QString DialogAnswerer::Pending() const
{
    QStringList why = m_wrong;
    for (const Expected &e : m_expected)
        why << QStringLiteral("Question attendue jamais posée : %1 « %2 »").arg(e.Name, e.Text);
    return why.join(QLatin1Char('\n'));
}

TShownDialog DialogAnswerer::Read(QWidget *Dialog)
{
    TShownDialog d;
    d.Dialog = Dialog;
    d.Name = Dialog->objectName();
    // A label named Message wins over one named Prompt; without either, the text is made of the
    // visible, non-blank labels.
    if (auto *m = Dialog->findChild<QLabel *>(QStringLiteral("Message")))
        d.Text = m->text();
    else if (auto *p = Dialog->findChild<QLabel *>(QStringLiteral("Prompt")))
        d.Text = p->text();
    else {
        QStringList parts;
        for (QLabel *l : Dialog->findChildren<QLabel *>())
            if (l->isVisibleTo(Dialog) && !l->text().trimmed().isEmpty())
                parts << l->text();
        d.Text = parts.join(QLatin1Char('\n'));
    }
    // Line breaks as the program writes its texts.
    d.Text = lines(d.Text).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (QLineEdit *edit = answerEdit(Dialog))
        d.Value = edit->text();
    const QList<TqoCustomButton *> buttons = buttonsOf(Dialog);
    for (TqoCustomButton *b : buttons) {
        d.Captions << plainCaption(b->Caption());
        if (auto *tb = qobject_cast<TqoButton *>(b); tb && tb->Default())
            d.DefaultResult = b->ModalResult();
    }
    if (d.IsMessage()) {
        if (QWidget *header = Dialog->findChild<QWidget *>(QStringLiteral("Header")))
            for (int k = 0; k < int(std::size(kKinds)); ++k)
                if (header->accessibleName() == QLatin1String(kKinds[k]))
                    d.Kind = k;
        // The usual default: "OK", else "Oui", else "Réessayer"; another one is named in the
        // set's high bits, as the program asked for it.
        int defaultBit = -1, usualBit = -1;
        for (TqoCustomButton *b : buttons)
            for (const ButtonBit &bb : kBits)
                if (bb.result == b->ModalResult()) {
                    // Each button sets its own bit: results 6 and 7 set bits 0 and 1, so a box
                    // with just these two gives 1 | 2 = 3.
                    d.Buttons |= 1 << bb.bit;
                    if (auto *tb = qobject_cast<TqoButton *>(b); tb && tb->Default())
                        defaultBit = bb.bit;
                }
        // The first of these bits present in the set wins; with none of them, usualBit stays -1
        // and whatever default there is gets encoded.
        for (int bit : {2, 0, 5})
            if (usualBit < 0 && (d.Buttons & (1 << bit)))
                usualBit = bit;
        // Stored as bit + 1, so that zero can mean the usual default, and above bit 11, the
        // highest button bit. With results 6 and 7 and the default on 7, 3 becomes 3 | (2 << 12) =
        // 8195.
        if (defaultBit >= 0 && defaultBit != usualBit)
            d.Buttons |= (defaultBit + 1) << 12;
    }
    return d;
}

bool DialogAnswerer::eventFilter(QObject *Watched, QEvent *Event)
{
    // Every living answerer has its filter installed, but only the newest goes on, so one showing
    // does not queue several answers. False is returned throughout: the dialog still receives its
    // event.
    if (Event->type() != QEvent::Show || alive().isEmpty() || alive().last() != this)
        return false;
    auto *w = qobject_cast<QWidget *>(Watched);
    if (!w || !w->isWindow() || !qobject_cast<QDialog *>(w) || !w->testAttribute(Qt::WA_ShowModal))
        return false;
    // The duplicate-line dialog, like any other, is taken when a test waits for questions of its
    // own; a test that drives it itself keeps it.
    bool expected = false, waiting = false;
    // The expectations of all living answerers count here, not just this one's, because the queued
    // call may hand the dialog to an older one.
    for (DialogAnswerer *a : std::as_const(alive()))
        for (const Expected &e : std::as_const(a->m_expected)) {
            waiting = true;
            expected = expected || e.Name == w->objectName();
        }
    if (!isQuestion(w->objectName()) && !expected && !(waiting && w->objectName() == QLatin1String("DlgF")))
        return false;
    // A dialog shown again before its queued answer has run must not get a second one.
    for (const QPointer<QWidget> &t : std::as_const(m_taken))
        if (t == w)
            return false;
    m_taken.removeAll(nullptr);
    m_taken << w;
    // Answered from the dialog's own loop, once it runs, by the answerer alive last that has
    // something to say to it: an expectation, or a fixture's answer to its kind.
    QPointer<QWidget> before = QApplication::activeWindow();
    // Queued because the dialog is still being shown at this point. With this as context object,
    // Qt drops the call if the answerer is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, dialog = QPointer<QWidget>(w), before] {
            // Forgotten before answering, so that a dialog object that is reused counts as a new
            // question the next time it shows.
            m_taken.removeAll(dialog);
            if (!dialog || !dialog->isVisible())
                return;
            const QString name = dialog->objectName();
            // If no answerer has anything to say, this one takes the dialog and its Answer reports
            // it as unexpected.
            DialogAnswerer *taker = this;
            for (qsizetype i = alive().size() - 1; i >= 0; --i) {
                DialogAnswerer *a = alive().at(i);
                if (!a->m_expected.isEmpty() || (name == QLatin1String("MsgDlg") && a->m_onMessage) ||
                    (name == QLatin1String("AskTextDlg") && a->m_onText)) {
                    taker = a;
                    break;
                }
            }
            taker->Answer(dialog);
            // The press may have closed or even destroyed the dialog, hence the test on the
            // guarded pointer. A dialog still open keeps the activation.
            if (before && before != dialog && (!dialog || !dialog->isVisible()))
                handBack(before);
        },
        Qt::QueuedConnection);
    return false;
}

void DialogAnswerer::Answer(QWidget *Dialog)
{
    if (!Dialog || !Dialog->isVisible())
        return;
    const TShownDialog shown = Read(Dialog);
    m_seen << shown;

    int result = 0;
    QString typed, caption;
    if (!m_expected.isEmpty()) {
        const Expected e = m_expected.first();
        // The expected text may be any part of the shown one. On a mismatch the expectation stays
        // at the head of the queue, so the next question is compared with it again.
        if (e.Name != shown.Name || !lines(shown.Text).contains(lines(e.Text))) {
            Wrong(QStringLiteral("Question attendue : %1 « %2 » ; posée : %3")
                      .arg(e.Name, e.Text, describe(shown)),
                  shown);
            return;
        }
        // Removed before the dialog is acted on: the action may open another question, which must
        // meet the next expectation. The local copy stays valid after the removal.
        m_expected.removeFirst();
        if (e.Act) {
            e.Act(qobject_cast<QDialog *>(Dialog));
            if (Dialog->isVisible())
                Wrong(QStringLiteral("Le test a laissé ouvert %1").arg(describe(shown)), shown);
            return;
        }
        result = e.Result;
        typed = e.Answer;
        caption = e.Caption;
    } else if (shown.IsMessage() && m_onMessage) {
        result = m_onMessage(shown);
    } else if (shown.IsTextQuestion() && m_onText) {
        // The callback starts from the proposed text; if it returns true without changing it, the
        // same text is typed again.
        typed = shown.Value;
        result = m_onText(shown, typed) ? 1 : 2;
    } else {
        Wrong(QStringLiteral("Question que le test n'attendait pas : %1").arg(describe(shown)), shown);
        return;
    }

    if (!caption.isEmpty()) {
        TqoCustomButton *b = buttonOfCaption(Dialog, caption);
        if (!b) {
            Wrong(QStringLiteral("Pas de bouton « %1 » dans %2").arg(caption, describe(shown)), shown);
            return;
        }
        press(b);
        return;
    }
    if (shown.IsTextQuestion() && result == 1) {
        QLineEdit *edit = answerEdit(Dialog);
        edit->setFocus();
        // Selecting everything makes the first key replace the proposed text. An empty answer
        // sends no characters, so Backspace has to delete the selection instead.
        edit->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            type(edit, typed);
    }
    TqoCustomButton *b = buttonOfResult(Dialog, result);
    if (!b) {
        Wrong(QStringLiteral("Pas de bouton de résultat %1 dans %2 (boutons : %3)")
                  .arg(result)
                  .arg(describe(shown), shown.Captions.join(QStringLiteral(", "))),
              shown);
        return;
    }
    press(b);
}

void DialogAnswerer::Wrong(const QString &Why, const TShownDialog &Shown)
{
    // Kept as well as reported, so that Done and Pending still tell of it after the dialog has
    // gone.
    m_wrong << Why;
    fail(Why);
    // Closed with its safe answer, so that the test goes on to its end.
    for (int result : {2, 7, 1})
        if (TqoCustomButton *b = Shown.Dialog ? buttonOfResult(Shown.Dialog, result) : nullptr) {
            press(b);
            return;
        }
    // Reached when none of the three results has a visible button; a dialog already destroyed
    // gives null here and is left at that.
    if (auto *d = qobject_cast<QDialog *>(Shown.Dialog.data()))
        d->reject();
}
