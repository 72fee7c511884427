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
        const QSize bar = tabs->tabBar()->isVisibleTo(tabs) ? tabs->tabBar()->sizeHint() : QSize();
        const bool still = m_known && size == m_size && bar == m_bar;
        m_known = true;
        m_size = size;
        m_bar = bar;
        if (!still)
            return false;
        tabs->updateGeometry();
        return true;
    }

private:
    bool m_known = false;
    QSize m_size, m_bar;
};
} // namespace

void KeepTabLayoutStill(QTabWidget *Tabs)
{
    if (Tabs)
        Tabs->installEventFilter(new StillTabs(Tabs));
}
