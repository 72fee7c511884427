#include "documents/lineentry/KeysHeld.h"

#include "platform/ServerLoss.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <utility>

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

namespace
{
// A key typed within this many milliseconds of the one before belongs to the same run of typing.
constexpr quint64 TypingRun = 300;
} // namespace

TTypedAhead::TTypedAhead(quint64 KeyTime) : m_lastKey(KeyTime)
{
    QWidget *focus = QApplication::focusWidget();
    m_window = focus ? focus->window() : nullptr;
    if (!m_window)
        return;
    qApp->installEventFilter(this);
    m_holding = true;
}

void TTypedAhead::Gather()
{
    if (!m_holding || m_asking)
        return;
    // What is on its way to the window: queued by the program or still held by the desktop.
    QCoreApplication::processEvents();
    m_asking = true;
}

void TTypedAhead::stop()
{
    if (std::exchange(m_holding, false))
        qApp->removeEventFilter(this);
}

TTypedAhead::~TTypedAhead()
{
    stop();
    if (m_held.isEmpty())
        return;
    QMetaObject::invokeMethod(
        qApp,
        [held = m_held, window = m_window] {
            // The work ended on a lost server, told meanwhile: what was typed on is not its
            // sequel (a scanner's next codes would run on into the entry).
            if (ServerLossPending())
                return;
            for (const Held &h : held) {
                const bool key = h.Event->type() == QEvent::KeyPress || h.Event->type() == QEvent::KeyRelease;
                // the keys to the window they were typed in, where it has them now
                QObject *to = key ? (window ? window->focusWidget() : nullptr) : h.To.data();
                if (!to)
                    continue;
                const std::unique_ptr<QEvent> copy(h.Event->clone());
                QApplication::sendEvent(to, copy.get());
            }
        },
        Qt::QueuedConnection);
}

// A key that reaches the question in the run of typing that was going on when it came up.
bool TTypedAhead::typedOn(const QEvent *Event)
{
    // a key sent by the program itself has no time: never taken for one typed on
    const quint64 at = static_cast<const QKeyEvent *>(Event)->timestamp();
    if (at == 0 || m_lastKey == 0 || at < m_lastKey || at - m_lastKey > TypingRun)
        return false;
    m_lastKey = at;
    return true;
}

bool TTypedAhead::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *w = Watched->isWidgetType() ? static_cast<QWidget *>(Watched) : nullptr;
    if (!w)
        return QObject::eventFilter(Watched, Event);
    const QEvent::Type type = Event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (w->window() != m_window) {
        // the question's keys: those still typed on are the window's, the first after a pause
        // answers it and ends the holding
        if (!m_asking || !key)
            return QObject::eventFilter(Watched, Event);
        if (!typedOn(Event)) {
            stop();
            return QObject::eventFilter(Watched, Event);
        }
        m_held << Held{nullptr, std::shared_ptr<QEvent>(Event->clone())};
        return true;
    }
    switch (type) {
    case QEvent::ShortcutOverride:
        // a shortcut's key waits with the others instead of running now
        Event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (const quint64 at = static_cast<QKeyEvent *>(Event)->timestamp(); at > m_lastKey)
            m_lastKey = at;
        m_held << Held{nullptr, std::shared_ptr<QEvent>(Event->clone())};
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_held << Held{Watched, std::shared_ptr<QEvent>(Event->clone())};
        return true;
    default:
        return QObject::eventFilter(Watched, Event);
    }
}
