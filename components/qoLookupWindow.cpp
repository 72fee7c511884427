/*
 * Builds a borderless, focus-less grid window that reports the end of a choice through OnCloseUp.
 * A left click released in the list calls DoCloseUp(true); nothing here hides the window
 * afterwards, so that is left to the handler.
 */
#include "components/qoLookupWindow.h"

#include <QMouseEvent>

TqoLookupWindow::TqoLookupWindow(QWidget *Editor) : TProGrid(Editor), FEditor(Editor)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setRowSelect(true);
    setShowTitle(false);
    setShowIndicator(false);
    hide();
    OnMouseUp = [this](QObject *, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        // A button released outside the viewport, after dragging out of the list, accepts nothing.
        if (Button == Qt::LeftButton && viewport()->rect().contains(X, Y))
            DoCloseUp(true);
    };
}

TqoLookupWindow::~TqoLookupWindow() = default;

void TqoLookupWindow::DoCloseUp(bool Accept)
{
    if (OnCloseUp)
        OnCloseUp(this, Accept);
}

void TqoLookupWindow::Show(const QPoint &Origin)
{
    move(Origin);
    show();
    raise();
    viewport()->repaint();
}
