/*
 * Finds a form's navigator object and gives the bar a view it can drive, with one program-wide
 * adapter for objects that don't implement the view themselves.
 */
#include "core/mainwindow/NavigatorLink.h"

namespace
{
NavigatorAdapter &adapterSlot()
{
    static NavigatorAdapter adapter;
    return adapter;
}
} // namespace

void SetNavigatorAdapter(NavigatorAdapter adapter)
{
    adapterSlot() = std::move(adapter);
}

NavigatorLink *AsNavigatorLink(QObject *navigator)
{
    if (!navigator)
        return nullptr;
    if (auto *link = dynamic_cast<NavigatorLink *>(navigator))
        return link;
    if (adapterSlot())
        return adapterSlot()(navigator);
    return nullptr;
}

QObject *FormNavigator(QObject *form)
{
    if (!form)
        return nullptr;
    const QString name = QStringLiteral("Navigator");
    // A direct child wins over a navigator nested deeper, such as one inside an embedded panel.
    if (QObject *direct = form->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return direct;
    return form->findChild<QObject *>(name);
}
