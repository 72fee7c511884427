#pragma once

#include "components/qoLookupWindow.h"

#include <QList>
#include <QPointer>

#include <functional>

class TDataSource;

// Puts a floating window just under Row (in Viewport's coordinates), or just above it when it
// would pass the bottom of the screen.
void PlaceUnderRow(QWidget *Floating, QWidget *Viewport, const QRect &Row);

// The list that drops down under the current row of a line grid while one of the row's search
// edits is used. It never takes the focus, so the operator keeps typing in the edit; it hides
// as soon as the focus leaves the edits it serves; a click in it chooses its current row.
class TRowDropDown : public TqoLookupWindow
{
    Q_OBJECT
public:
    TRowDropDown(QWidget *Owner, const QString &Name, TDataSource *Source, const QList<QWidget *> &Editors);

    void AddColumn(const QString &Field, const QString &Title, int Width);
    // Shown under Row of Viewport (nothing when the row is out of view).
    void Popup(QWidget *Viewport, const QRect &Row);

    // The clicked row, already current in the list's dataset; the list is hidden first.
    std::function<void()> OnChoose;

protected:
    bool event(QEvent *Event) override;

private:
    QList<QPointer<QWidget>> m_editors;
    QPointer<QWidget> m_typing; // the search edit the list was shown for
};
