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
