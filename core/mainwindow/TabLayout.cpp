/*
 * Compares, at each layout request a tab widget receives, its own size and its tab row's with
 * those of the previous request, and swallows the request when neither moved. The filter belongs
 * to the widget it watches and goes with it.
 */
#include "core/mainwindow/TabLayout.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

namespace
{
class StillTabs : public QObject
{
public:
    explicit StillTabs(QTabWidget *Tabs) : QObject(Tabs) {}

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::LayoutRequest)
            return false;
        auto *tabs = static_cast<QTabWidget *>(Watched);
        const QSize size = tabs->size();
        // A hidden tab row counts as an invalid size, so showing or hiding it reads as a change.
        const QSize bar = tabs->tabBar()->isVisibleTo(tabs) ? tabs->tabBar()->sizeHint() : QSize();
        const bool still = m_known && size == m_size && bar == m_bar;
        // What the pages ask of the widgets around: each request passed on lays out every
        // layout up to the main window.
        const QSize hint = tabs->sizeHint(), minimum = tabs->minimumSizeHint();
        const bool asksOtherwise = !m_known || hint != m_hint || minimum != m_minimum;
        // Recorded before the decision, so a request let through is also what the next one is
        // compared with; the first finds nothing known and goes through.
        m_known = true;
        m_size = size;
        m_bar = bar;
        m_hint = hint;
        m_minimum = minimum;
        if (!still)
            return false;
        if (asksOtherwise)
            tabs->updateGeometry();
        return true;
    }

private:
    bool m_known = false;
    QSize m_size, m_bar, m_hint, m_minimum;
};
} // namespace

void KeepTabLayoutStill(QTabWidget *Tabs)
{
    if (Tabs)
        Tabs->installEventFilter(new StillTabs(Tabs));
}
