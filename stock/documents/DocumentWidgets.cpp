/*
 * Builds grid columns from a table of field names, titles and widths, and titled edits bound to a
 * header field, whose object name is the field name.
 */
#include "stock/documents/DocumentWidgets.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"

void AddGridColumns(TProGrid *Grid, std::initializer_list<GridColumn> Columns)
{
    for (const GridColumn &c : Columns) {
        TFieldColumn *col = Grid->AddColumn();
        col->setFieldName(QString::fromLatin1(c.Field));
        // Titles carry accents, hence UTF-8 where the field names take Latin-1.
        col->Title()->setCaption(QString::fromUtf8(c.Title));
        col->setWidth(c.Width);
    }
}

TqoDBEdit *HeaderEdit(QWidget *Parent, TDataSource *Source, const char *Field, const char *Caption,
                      int TitleWidth)
{
    auto *e = new TqoDBEdit(Parent);
    e->setObjectName(QString::fromLatin1(Field));
    e->setTitleCaption(QString::fromUtf8(Caption));
    e->setTitleWidth(TitleWidth);
    e->setDataSource(Source);
    e->setDataField(QString::fromLatin1(Field));
    return e;
}
