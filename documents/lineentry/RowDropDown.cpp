#include "documents/lineentry/RowDropDown.h"

#include "platform/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

void PlaceUnderRow(QWidget *Floating, QWidget *Viewport, const QRect &Row)
{
    QPoint below = Viewport->mapToGlobal(Row.bottomLeft() + QPoint(0, 1));
    const QScreen *screen = Viewport->screen() ? Viewport->screen() : QGuiApplication::primaryScreen();
    if (screen && below.y() + Floating->height() > screen->availableGeometry().bottom())
        below = Viewport->mapToGlobal(Row.topLeft()) - QPoint(0, Floating->height() + 1);
    Floating->move(below);
}

TRowDropDown::TRowDropDown(QWidget *Owner, const QString &Name, TDataSource *Source,
                           const QList<QWidget *> &Editors)
    : TqoLookupWindow(Owner)
{
    setObjectName(Name);
    setDataSource(Source);
    setShowTitle(true);
    resize(560, 220);
    for (QWidget *e : Editors)
        m_editors << e;
    OnCloseUp = [this](QObject *, bool Accept) {
        hide();
        if (Accept && OnChoose)
            Guarded([this] { OnChoose(); });
    };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) {
        // No focus at all is the window losing activation (the list itself appearing, on some
        // platforms), not the operator leaving the searches.
        if (!isVisible() || !Now)
            return;
        for (const QPointer<QWidget> &e : std::as_const(m_editors))
            if (e && e == Now)
                return;
        hide();
    });
}

void TRowDropDown::AddColumn(const QString &Field, const QString &Title, int Width)
{
    TFieldColumn *c = TProGrid::AddColumn();
    c->setFieldName(Field);
    c->Title()->setCaption(Title);
    c->setWidth(Width);
    // As wide as its columns, with room for the scroll bar and the frame.
    int total = 0;
    for (int i = 0; i < Columns().Count(); ++i)
        total += Columns().GetItem(i)->Width();
    resize(total + 24 + 2 * frameWidth(), height());
}

void TRowDropDown::Popup(QWidget *Viewport, const QRect &Row)
{
    if (Row.isEmpty()) {
        hide();
        return;
    }
    PlaceUnderRow(this, Viewport, Row);
    m_typing = QApplication::focusWidget();
    if (!isVisible())
        Show(pos());
}

bool TRowDropDown::event(QEvent *Event)
{
    // Some window systems activate a new tool window whatever its flags: the operator is still
    // typing in the search edit, so the activation goes back to it.
    if (Event->type() == QEvent::WindowActivate && m_typing) {
        QWidget *editor = m_typing;
        editor->window()->activateWindow();
        editor->setFocus(Qt::OtherFocusReason);
    }
    return TqoLookupWindow::event(Event);
}
