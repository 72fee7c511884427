#pragma once

#include <QString>

class QToolButton;

// The ribbon's pages as the rights see them: the rights show and hide pages by name without
// knowing the main window that holds them.
class IRibbonPages
{
public:
    virtual ~IRibbonPages() = default;
    // -1 when the ribbon has no page of that name.
    virtual int PageIndex(const QString &name) const = 0;
    virtual void SetPageVisible(const QString &name, bool visible) = 0;
    virtual bool IsPageVisible(const QString &name) const = 0;
    // The button that unfolds the ribbon (nullptr when none).
    virtual QToolButton *ExpandButton() const = 0;
};
