/*
 * Builds a till grid on its data source and adds the columns in the order they are listed.
 */
#include "sales/till/TillGrid.h"

#include "components/ProGrid.h"

TProGrid *MakeTillGrid(QWidget *Parent, const char *Name, TDataSource *Source, TillColumns Columns)
{
    auto *g = new TProGrid(Parent);
    g->setObjectName(QString::fromLatin1(Name));
    g->setDataSource(Source);
    AddTillColumns(g, Columns);
    return g;
}

void AddTillColumns(TProGrid *Grid, TillColumns Columns)
{
    for (const auto &[field, title, width] : Columns) {
        TFieldColumn *c = Grid->AddColumn();
        c->setFieldName(QString::fromLatin1(field));
        // Captions are decoded as UTF-8 so accents survive; field names are read as Latin-1.
        c->Title()->setCaption(QString::fromUtf8(title));
        c->setWidth(width);
    }
}
