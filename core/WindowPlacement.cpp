/*
 * Keeps a top-level window's geometry, and optionally its focused control, under a registry key
 * between sessions. Both functions must be given the same key, and they share its value names;
 * embedded widgets are ignored.
 */
#include "core/WindowPlacement.h"

#include "platform/Registry.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

void RestoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl)
{
    if (!Window->isWindow())
        return;
    Registry r;
    // Width stands for the whole placement: without it nothing is restored, not even the focus.
    if (!r.OpenKey(Key, false) || !r.ValueExists(QStringLiteral("Width")))
        return;
    const QRect g(r.ReadInteger(QStringLiteral("Left")), r.ReadInteger(QStringLiteral("Top")),
                  r.ReadInteger(QStringLiteral("Width")), r.ReadInteger(QStringLiteral("Height")));
    // Both limits are exclusive: 200 x 150 is ignored, 201 x 151 is applied.
    if (g.width() > 200 && g.height() > 150)
        Window->setGeometry(g);
    if (!ActiveControl)
        return;
    const QString name = r.ReadString(QStringLiteral("ActiveControl"));
    if (QWidget *c = name.isEmpty() ? nullptr : Window->findChild<QWidget *>(name); c && c->isEnabled())
        c->setFocus();
}

void StoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl)
{
    if (!Window->isWindow() || !Window->isVisible())
        return;
    Registry r;
    if (!r.OpenKey(Key, true))
        return;
    const QRect g = Window->geometry();
    r.WriteInteger(QStringLiteral("Left"), g.x());
    r.WriteInteger(QStringLiteral("Top"), g.y());
    r.WriteInteger(QStringLiteral("Width"), g.width());
    r.WriteInteger(QStringLiteral("Height"), g.height());
    if (ActiveControl) {
        QWidget *focus = QApplication::focusWidget();
        // An empty name replaces the earlier one when the focus lies outside the window, so the
        // next restore sets no focus.
        r.WriteString(QStringLiteral("ActiveControl"),
                      focus && Window->isAncestorOf(focus) ? focus->objectName() : QString());
    }
}
