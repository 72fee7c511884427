#pragma once

#include <QSize>
#include <QTabWidget>

// A tab widget that lays itself out again only when its tab bar or its pages move. Qt's lays
// itself out and repaints whole at every layout request, and a label of a page whose text
// changes (a document's totals) sends one up through every tab widget around it: at each
// line typed into a document, the whole window was painted again.
class TSteadyTabWidget : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;

protected:
    bool event(QEvent *e) override;

private:
    QSize m_hint, m_minimum;
};
