#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QKeyEvent;
class QWidget;

// While a line is written, the entry row's controls hide and show again under the keys. A
// control that hides with the keys hands them to the next one along its window's chain, and on
// through the header's edits and buttons (each one's leaving has effects of its own: a number
// edit that then keeps them, an edit left with its text selected), so that the row no longer
// finds them where the operator typed. While a TKeysHeld lives, a control of its window that
// hides with the keys hands them instead to a stand-in beside it, which takes no part in the
// chain. When it goes, keys that nobody took meanwhile go back to the control they were in if
// it takes keys again, else to the nearest control around the stand-in that does (the line
// grid); what was typed in between follows them.
class TKeysHeld : public QObject
{
public:
    TKeysHeld();
    ~TKeysHeld() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void standIn(QWidget *Beside);

    QPointer<QWidget> m_from;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_standIn;
    QList<std::shared_ptr<QKeyEvent>> m_typed;
};

// What the operator types on while the program works on what he typed last (a code looked up
// before a line is rung): were those keys left to go their way, the program could start on them
// before it has finished (the window's own work lets waiting events run), and a question it
// asks meanwhile would take them (an Enter is its default button) or lose them (the window is
// blocked under it). While a TTypedAhead lives, keys and clicks for the window that had the keys
// are taken aside. Gather, before a question, takes what is still on its way; the keys that then
// reach the question in the same run of typing (each within a moment of the one before, the
// first within a moment of the key that set the work off, at KeyTime) were typed before the
// operator could read it and are taken aside too; the first key after a pause answers it. When
// it goes, what it holds follows in order, once the window has placed its keys: the keys to the
// control that has them then, the clicks to where they were aimed.
class TTypedAhead : public QObject
{
public:
    explicit TTypedAhead(quint64 KeyTime = 0);
    ~TTypedAhead() override;
    void Gather();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void stop();
    bool typedOn(const QEvent *Event);
    struct Held {
        QPointer<QObject> To; // a click's receiver; none for a key
        std::shared_ptr<QEvent> Event;
    };
    QPointer<QWidget> m_window;
    QList<Held> m_held;
    bool m_holding = false;
    bool m_asking = false; // Gather done: a question has the keys typed after a pause
    quint64 m_lastKey = 0; // when the last key of the run was typed (0: unknown)
};
