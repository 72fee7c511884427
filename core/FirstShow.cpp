/*
 * Runs a piece of work once, at a window's first Show event, through an event filter that the
 * window owns; if the window is never shown, the work never runs.
 */
#include "core/FirstShow.h"

#include "components/qoHooks.h"

#include <QEvent>

namespace
{
class FirstShowFilter : public QObject
{
public:
    FirstShowFilter(QWidget *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // The filter is already removed, so a show caused by the work cannot start it again.
            // The work is held in a local because it may delete the window, and this filter with
            // it.
            auto work = std::move(m_work);
            deleteLater();
            RunGuarded(work);
        }
        return false;
    }

private:
    std::function<void()> m_work;
};
} // namespace

void RunOnFirstShow(QWidget *Window, std::function<void()> Work)
{
    new FirstShowFilter(Window, std::move(Work));
}
