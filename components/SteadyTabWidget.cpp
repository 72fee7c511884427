/*
 * Drops a layout request when the tab bar and the page stack already stand where the style would
 * put them, and leaves other events to QTabWidget.
 */
#include "components/SteadyTabWidget.h"

#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

bool TSteadyTabWidget::event(QEvent *e)
{
    if (e->type() != QEvent::LayoutRequest)
        return QTabWidget::event(e);
    auto *stack =
        findChild<QStackedWidget *>(QStringLiteral("qt_tabwidget_stackedwidget"), Qt::FindDirectChildrenOnly);
    // Corner widgets are left to the full pass, and an empty hint means that no full pass has
    // recorded one yet.
    if (stack && isVisible() && !m_hint.isEmpty() && !cornerWidget(Qt::TopLeftCorner) &&
        !cornerWidget(Qt::TopRightCorner)) {
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        if (tabBar()->geometry() == style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this) &&
            stack->geometry() == style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this)) {
            // Nothing of its own moves; what it asks of the widgets around it may have changed.
            if (sizeHint() != m_hint || minimumSizeHint() != m_minimum) {
                // The layout around this widget still has to hear of a changed size hint.
                m_hint = sizeHint();
                m_minimum = minimumSizeHint();
                updateGeometry();
            }
            return true;
        }
    }
    const bool handled = QTabWidget::event(e);
    m_hint = sizeHint();
    m_minimum = minimumSizeHint();
    return handled;
}
