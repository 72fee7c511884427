#pragma once

#include "platform/data/DataSet.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QAbstractButton;
class QCheckBox;
class QDialog;
class QPushButton;
class QSpinBox;
class QLineEdit;
class QWidget;
class TRecherche;
class TqoDataSet;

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

// The criteria record of a document list: integer fields Integers and the dates DEBUT and
// FIN, owned by Owner.
TqoDataSet *NewListCriteria(QObject *Owner, std::initializer_list<const char *> Integers);
// Starts the criteria afresh on one record being appended: this user, both cash kinds, the
// fiscal year. The caller adds its own and posts it.
void StartListCriteria(TqoDataSet *Criteria);
// True once the criteria record is stored: before, the list is not selected.
bool ListCriteriaReady(const TqoDataSet *Criteria);

// The number typed in Number: a document being typed keeps it (false: the caller moves on);
// one being changed is stored first, through PostHeader, then Header goes to the document of
// that number. Nothing happens when the text is no number or the document is already shown;
// NotFound is the refusal when there is none.
bool GoToTypedNumber(TDataSet *Header, const QLineEdit *Number, const std::function<void()> &PostHeader,
                     const QString &NotFound);

// The product under the floating list's cursor copied to the reference and name editors,
// the list hidden; its code, 0 when the list is empty (nothing changed then).
int TakeListedProduct(const TDataSet *Products, TRecherche *Ref, TRecherche *Name, QWidget *List);

// A company option (a bit of ENTREPRISE.TYPEGEST) that follows a box of a window: when On
// differs from it, it changes for every workstation.
void KeepCompanyOption(int Bit, bool On);

// The "Convertir" and "&Annuler" row of a conversion dialog, added to Column: a number typed
// in Number ticks Forced, "Convertir" runs OnConvert guarded (the dialog stays open on a
// refusal). The look of the form is applied once its widgets are all there.
QPushButton *AddConvertButtons(QDialog *Dialog, QBoxLayout *Column, QSpinBox *Number, QAbstractButton *Forced,
                               std::function<void()> OnConvert);
