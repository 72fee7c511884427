#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

// What an entry row holds typed: the text of every edit, the item of every list and the control
// with the keys. Taken before a line is confirmed, so that a line the database refuses comes
// back on the row as the operator typed it.
struct TTypedRow {
    struct Typed {
        QPointer<QWidget> Control;
        QString Text;  // an edit's
        int Item = -1; // a list's
    };
    QList<Typed> Controls;
    QPointer<QWidget> Focus;

    // The edits' texts and the lists' items of Controls, and the focused control.
    static TTypedRow Take(const QList<QWidget *> &Controls);
    // Every control of Now holds what it held here.
    bool Holds(const TTypedRow &Now) const;
    // What Control held (empty when it was not taken).
    QString TextOf(const QWidget *Control) const;
    // Every control but Searches given back what it held; the keys back to the control they were
    // in when it is one of those and can take them, else to Otherwise.
    void Restore(const QList<QWidget *> &Searches, QWidget *Otherwise) const;
    // The keys back to the control they were in, when it can take them and they left it.
    void Refocus() const;
};
