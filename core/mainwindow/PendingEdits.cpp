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

// The window's own datasets in the order they were made (a master before its details),
// then the shared ones its data sources show.
QList<QPointer<TDataSet>> DataSetsOf(QWidget *form)
{
    QList<QPointer<TDataSet>> sets;
    const auto add = [&sets](TDataSet *d) {
        if (d && !sets.contains(d))
            sets.append(d);
    };
    for (TDataSet *d : form->findChildren<TDataSet *>())
        add(d);
    for (TDataSource *s : form->findChildren<TDataSource *>())
        add(s->DataSet());
    return sets;
}

// A document's lines hold only placeholder rows (the row that waits for the next product, the
// comment row of the stock notes) until the first line is written.
bool HasLines(TDataSet *lines)
{
    if (!lines || !lines->Active() || lines->IsEmpty())
        return false;
    TField *product = lines->FindField(QStringLiteral("PRODUIT"));
    if (!product)
        return true;
    for (int row = 0; row < lines->RecordCount(); ++row)
        if (lines->valueAt(row, product).toInt() != 2147483647)
            return true;
    return false;
}

bool Editing(TDataSet *d)
{
    return d->State() == dsEdit || d->State() == dsInsert;
}

// Every writable dataset of the window leaves edit mode. A browsing one is asked too: a
// control that holds typing it has not written yet writes it then, and the record is posted.
void LeaveEditMode(const QList<QPointer<TDataSet>> &sets, const QList<TDataSet *> &skip)
{
    for (const QPointer<TDataSet> &d : sets)
        if (d && d->Active() && WritesToTheDatabase(d) && !skip.contains(d.data()))
            d->CheckBrowseMode();
}
} // namespace

void PostPendingEdits(QWidget *form)
{
    if (!form)
        return;
    IBusinessForm *b = BusinessFormOf(form);
    // Typing held by edits bound to no field (the till's price) goes in first.
    if (b)
        b->ApplyTypedValues();
    const QList<QPointer<TDataSet>> sets = DataSetsOf(form);
    // A document's header is saved by the document's own rules (its number, its checks).
    QList<TDataSet *> skip;
    if (IDocumentForm *doc = DocumentFormOf(form)) {
        TDataSet *header = doc->HeaderDataSet();
        TDataSet *lines = doc->LinesDataSet();
        if (header && header->State() == dsInsert && !HasLines(lines)) {
            // Never given a line: nothing of it is worth a stored, empty document.
            header->Cancel();
        } else if (header && Editing(header)) {
            header->UpdateRecord();
            if (header->Modified())
                doc->PostHeader();
        }
    }
    // Some windows keep records of their own making (the till's ticket waiting for its
    // first line): they save by their own rules.
    if (b && b->SavesByOwnRules())
        return;
    LeaveEditMode(sets, skip);
}

void PostOtherPendingEdits(QWidget *form, TDataSet *Moving)
{
    if (!form)
        return;
    IBusinessForm *b = BusinessFormOf(form);
    if (b && b->SavesByOwnRules())
        return;
    QList<TDataSet *> skip{Moving};
    if (IDocumentForm *doc = DocumentFormOf(form))
        skip << doc->HeaderDataSet();
    LeaveEditMode(DataSetsOf(form), skip);
}
