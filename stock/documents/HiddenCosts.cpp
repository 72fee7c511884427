/*
 * Strips a built window of its costs once, according to the user's right.
 */
#include "stock/documents/HiddenCosts.h"

#include "components/ProGrid.h"
#include "core/session/Rights.h"

#include <QWidget>

void HideCosts(QWidget *Window, const QStringList &Fields, const QList<QWidget *> &Edits)
{
    if (CanSeeCosts())
        return;
    // The search is recursive but finds only grids that already exist: one created later keeps its
    // columns.
    for (TProGrid *grid : Window->findChildren<TProGrid *>())
        for (const QString &field : Fields)
            grid->DeleteColumn(field);
    // Null entries are allowed and skipped.
    for (QWidget *edit : Edits)
        if (edit)
            edit->hide();
}
