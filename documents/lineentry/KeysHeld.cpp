#include "documents/lineentry/KeysHeld.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace
{
bool takesKeys(const QWidget *W)
{
    return W && W->isVisible() && W->isEnabled() && W->focusPolicy() != Qt::NoFocus;
}
} // namespace

TKeysHeld::TKeysHeld()
{
    m_from = QApplication::focusWidget();
    m_window = m_from ? m_from->window() : nullptr;
    if (m_window)
        qApp->installEventFilter(this);
}

TKeysHeld::~TKeysHeld()
{
    qApp->removeEventFilter(this);
    if (m_standIn && m_standIn->hasFocus()) {
        QWidget *to = takesKeys(m_from) ? m_from.data() : nullptr;
        for (QWidget *w = m_standIn->parentWidget(); !to && w && w != m_window; w = w->parentWidget())
            if (takesKeys(w))
                to = w;
        if (to)
            to->setFocus(Qt::OtherFocusReason);
    }
    delete m_standIn;
    if (m_typed.isEmpty())
        return;
    // Once the window has placed the keys (the row it shows next), as if typed there.
    QMetaObject::invokeMethod(
        qApp,
        [typed = m_typed] {
            for (const std::shared_ptr<QKeyEvent> &e : typed)
                if (QWidget *f = QApplication::focusWidget()) {
                    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                                   ushort(e->count()));
                    QApplication::sendEvent(f, &copy);
                }
        },
        Qt::QueuedConnection);
}

void TKeysHeld::standIn(QWidget *Beside)
{
    QPointer<QWidget> old = m_standIn;
    m_standIn = new QWidget(Beside);
    m_standIn->setObjectName(QStringLiteral("KeysHeld"));
    m_standIn->setFocusPolicy(Qt::NoFocus);
    m_standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_standIn->setGeometry(0, 0, 0, 0);
    m_standIn->show();
    m_standIn->setFocus(Qt::OtherFocusReason);
    delete old;
}

bool TKeysHeld::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::Hide: {
        // A control hidden on purpose (not one going with its page or its window) that has the
        // keys, or holds the control that has them.
        if (Event->spontaneous() || !Watched->isWidgetType())
            break;
        auto *w = static_cast<QWidget *>(Watched);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || w->isWindow() || !w->isHidden() || w->window() != m_window || !w->parentWidget() ||
            (w != focus && !w->isAncestorOf(focus)))
            break;
        standIn(w->parentWidget());
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_standIn && Watched == m_standIn) {
            auto *k = static_cast<QKeyEvent *>(Event);
            m_typed << std::make_shared<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->text(),
                                                   k->isAutoRepeat(), ushort(k->count()));
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
