#pragma once

#include "platform/data/DataSet.h"

#include <QString>

class QBoxLayout;
class QCheckBox;
class QWidget;

// Short hands the sales documents' frames, windows and pickers share: their fields and
// captions are written in UTF-8 ("Dénomination"), and a header is "being typed" in edit or
// insert alike. A file brings them in with `using namespace SalesPieces;`.
namespace SalesPieces
{
inline TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}
inline QString U8(const char *Text)
{
    return QString::fromUtf8(Text);
}
inline bool Editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}
} // namespace SalesPieces

// The checked box "Utiliser les multiplicateurs de quantités" of the windows that take lines
// from other documents, added to Row under the object name Name.
QCheckBox *AddMultipliersBox(QWidget *Parent, QBoxLayout *Row, const QString &Name);
