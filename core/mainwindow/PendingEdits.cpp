#include "core/mainwindow/PendingEdits.h"

#include "core/contracts/BusinessForm.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace
{
// A memory table (criteria, pick lists) keeps nothing beyond the window: saving it would
// only raise its own checks against a window that is going.
bool WritesToTheDatabase(TDataSet *d)
{
    auto *c = qobject_cast<TClientDataSet *>(d);
    return !c || (c->Provider() && c->Provider()->DataSet());
}
} // namespace

void PostPendingEdits(QWidget *form)
{
    if (!form)
        return;
    // The window's own datasets in the order they were made (a master before its details),
    // then the shared ones its data sources show.
    QList<QPointer<TDataSet>> sets;
    const auto add = [&sets](TDataSet *d) {
        if (d && !sets.contains(d))
            sets.append(d);
    };
    for (TDataSet *d : form->findChildren<TDataSet *>())
        add(d);
    for (TDataSource *s : form->findChildren<TDataSource *>())
        add(s->DataSet());
    // A document's header is saved by the document's own rules (its number, its checks).
    if (IDocumentForm *doc = DocumentFormOf(form)) {
        TDataSet *header = doc->HeaderDataSet();
        if (header && (header->State() == dsEdit || header->State() == dsInsert)) {
            header->UpdateRecord();
            if (header->Modified())
                doc->PostHeader();
        }
    }
    // Some windows keep records of their own making (the till's ticket waiting for its
    // first line): they save by their own rules.
    if (IBusinessForm *b = BusinessFormOf(form); b && b->SavesByOwnRules()) {
        // Also when they close with their parent (a payment opened from a document).
        b->CanCloseTab();
        return;
    }
    for (const QPointer<TDataSet> &d : sets) {
        if (!d || !d->Active() || !WritesToTheDatabase(d))
            continue;
        const TDataSetState st = d->State();
        if (st == dsEdit || st == dsInsert)
            d->CheckBrowseMode();
    }
}
