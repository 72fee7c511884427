/*
 * Carries window geometry, the focused control and grid column widths to and from registry values
 * under the caller's key. Restoring leaves the window or grid as it is when the key or its values
 * are absent, while storing may create the key. Controls and columns are found again by object
 * name and field name, so a stored entry that matches nothing is passed over.
 */
#include "core/mainwindow/WindowPlacement.h"

#include "components/ProGrid.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

void RestoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl)
{
    Registry r;
    if (!r.OpenKey(Key, false))
        return;
    if (Window->isWindow() && r.ValueExists(QStringLiteral("Width"))) {
        const QRect g(r.ReadInteger(QStringLiteral("Left")), r.ReadInteger(QStringLiteral("Top")),
                      r.ReadInteger(QStringLiteral("Width")), r.ReadInteger(QStringLiteral("Height")));
        // Both sides must pass, else the position is dropped with the size: 200 x 400 is refused,
        // 201 x 151 taken.
        if (g.width() > 200 && g.height() > 150)
            Window->setGeometry(g);
    }
    if (!ActiveControl || !r.ValueExists(QStringLiteral("ActiveControl")))
        return;
    const QString name = r.ReadString(QStringLiteral("ActiveControl"));
    // An empty name is not searched for, as findChild given a null name matches any child.
    if (QWidget *c = name.isEmpty() ? nullptr : Window->findChild<QWidget *>(name); c && c->isEnabled())
        c->setFocus();
}

void StoreWindowPlacement(QWidget *Window, const QString &Key, bool ActiveControl)
{
    // Store before the window is hidden: afterwards nothing is written and the earlier values
    // stay.
    if (!Window->isVisible())
        return;
    Registry r;
    if (!r.OpenKey(Key, true))
        return;
    if (Window->isWindow()) {
        const QRect g = Window->geometry();
        r.WriteInteger(QStringLiteral("Left"), g.x());
        r.WriteInteger(QStringLiteral("Top"), g.y());
        r.WriteInteger(QStringLiteral("Width"), g.width());
        r.WriteInteger(QStringLiteral("Height"), g.height());
    }
    if (ActiveControl) {
        QWidget *focus = QApplication::focusWidget();
        // Focus held outside the window is stored as an empty name, which restoring treats as no
        // control.
        r.WriteString(QStringLiteral("ActiveControl"),
                      focus && Window->isAncestorOf(focus) ? focus->objectName() : QString());
    }
}

void RestoreGridColumns(TProGrid *Grid, const QString &Key)
{
    Registry r;
    if (!r.OpenKey(Key, false) || !r.ValueExists(QStringLiteral("Columns")))
        return;
    const QStringList entries =
        r.ReadString(QStringLiteral("Columns")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &e : entries) {
        // The last "=" separates, so a field name holding one survives: "A=B=120" gives "A=B" and
        // 120.
        const int eq = e.lastIndexOf(QLatin1Char('='));
        bool ok = false;
        const int width = eq > 0 ? e.mid(eq + 1).toInt(&ok) : 0;
        const int i = eq > 0 ? Grid->ColumnIndex(e.left(eq)) : -1;
        if (ok && width > 0 && i >= 0)
            Grid->Columns().GetItem(i)->setWidth(width);
    }
}

void StoreGridColumns(const TProGrid *Grid, const QString &Key)
{
    Registry r;
    if (!r.OpenKey(Key, true))
        return;
    QStringList entries;
    for (int i = 0; i < Grid->Columns().Count(); ++i) {
        const TFieldColumn *c = Grid->Columns().GetItem(i);
        if (!c->FieldName().isEmpty())
            entries << c->FieldName() + QLatin1Char('=') + QString::number(c->Width());
    }
    r.WriteString(QStringLiteral("Columns"), entries.join(QLatin1Char(';')));
}
