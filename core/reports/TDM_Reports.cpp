// The report-criteria record of the data module: each report run writes it as a row of
// EVENTS, which its queries and views read back by CODE.

#include "core/datamodule/TDM.h"

#include "components/qoDataSet.h"
#include "platform/data/ClientDataSet.h"

#include <QRandomGenerator>

void TDM::AppendEvent()
{
    if (!Events || !A)
        throw Exception(QStringLiteral("Les critères de l'état ne sont pas disponibles."));
    if (!Events->Active())
        Events->CreateDataSet();
    if (Events->State() == dsBrowse) {
        if (Events->IsEmpty())
            Events->Append();
        else
            Events->Edit();
    }
    for (TField *f : Events->Fields()) {
        if (f->FieldKind() == fkData && f->IsNull() && !f->DefaultExpression().trimmed().isEmpty())
            f->setValue(f->DefaultValue());
    }
    const auto copyField = [this](const char *from, const char *to) {
        TField *s = Events->FindField(QString::fromLatin1(from));
        TField *d = Events->FindField(QString::fromLatin1(to));
        if (s && d)
            d->setValue(s->Value());
    };
    copyField("DEBUT", "DATEDEBUT");
    copyField("FIN", "DATEFIN");

    if (!A->Active())
        A->Open();
    A->Append();
    try {
        const QList<TField *> &fields = A->Fields();
        for (int i = 1; i < fields.size(); ++i) {
            if (fields[i]->FieldKind() != fkData)
                continue;
            if (TField *src = Events->FindField(fields[i]->FieldName()))
                fields[i]->setValue(src->Value());
        }
        // The row carries its key from the start: a key left to the column's default
        // would reach the table unknown to the cache, and the run could then neither
        // name its views nor delete its row. A clash is repaired by A's posting handlers.
        if (!fields.isEmpty())
            fields[0]->setAsInteger(int(QRandomGenerator::global()->bounded(1, 50000)));
        A->Post();
    } catch (...) {
        if (A->State() == dsInsert)
            A->Cancel();
        throw;
    }
    // Without posting handlers the change would wait in the cache: the row must reach the
    // database now, since the run's queries read it from there.
    if (A->ChangeCount() > 0 && !A->AfterPost) {
        if (A->ApplyUpdates(0) > 0 || A->ChangeCount() > 0) {
            A->CancelUpdates();
            throw Exception(QStringLiteral("Les critères de l'état n'ont pas pu être enregistrés."));
        }
    }
    if (TField *code = Events->FindField(QStringLiteral("CODE")))
        code->setValue(A->Fields().first()->Value());
    Events->Post();
}
