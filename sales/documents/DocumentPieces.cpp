/*
 * Small helpers shared by the document windows, their lists and the conversion dialogs. Three of
 * them follow the life of a criteria record: NewListCriteria defines its fields, StartListCriteria
 * leaves one record in insert state, and ListCriteriaReady turns true once the caller has posted
 * it. The others work on the widgets, datasets and options they are given and keep no state of
 * their own.
 */
#include "sales/documents/DocumentPieces.h"

#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SharedDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace SalesPieces;

QCheckBox *AddMultipliersBox(QWidget *Parent, QBoxLayout *Row, const QString &Name)
{
    auto *box = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), Parent);
    box->setObjectName(Name);
    box->setChecked(true);
    Row->addWidget(box);
    return box;
}

TqoDataSet *NewListCriteria(QObject *Owner, std::initializer_list<const char *> Integers)
{
    auto *c = new TqoDataSet(Owner);
    c->setObjectName(QStringLiteral("Criteria"));
    // Only the two dates are added here, so Integers has to name UID, CX and CB for
    // StartListCriteria to fill them.
    for (const char *name : Integers)
        c->FieldDefs().append(TFieldDef(U8(name), ftInteger));
    c->FieldDefs().append(TFieldDef(QStringLiteral("DEBUT"), ftDate));
    c->FieldDefs().append(TFieldDef(QStringLiteral("FIN"), ftDate));
    return c;
}

void StartListCriteria(TqoDataSet *Criteria)
{
    // Closing and creating the dataset again drops the previous record, so the criteria hold a
    // single one.
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    F(Criteria, "UID")->setAsInteger(UserCode);
    F(Criteria, "CX")->setAsInteger(1);
    F(Criteria, "CB")->setAsInteger(1);
    F(Criteria, "DEBUT")->setValue(FiscalYearStart());
    F(Criteria, "FIN")->setValue(FiscalYearEnd());
}

bool ListCriteriaReady(const TqoDataSet *Criteria)
{
    return Criteria->Active() && !Criteria->IsEmpty() && Criteria->State() != dsInsert;
}

bool GoToTypedNumber(TDataSet *Header, const QLineEdit *Number, const std::function<void()> &PostHeader,
                     const QString &NotFound)
{
    if (Header->State() == dsInsert)
        return false;
    // Changes are stored before the text is even read, so "12a" moves nowhere but the header has
    // still been posted.
    if (Header->State() == dsEdit)
        PostHeader();
    bool ok = false;
    const int n = Number->text().trimmed().toInt(&ok);
    // These cases return true without moving: a text that is no number, and 15 typed while
    // document 15 is shown.
    if (!ok || (Header->Active() && !Header->IsEmpty() && n == F(Header, "NUMERO")->AsInteger()))
        return true;
    if (!TDataFrame::GoToNumber(Header, n))
        throw Exception(NotFound);
    return true;
}

int TakeListedProduct(const TDataSet *Products, TRecherche *Ref, TRecherche *Name, QWidget *List)
{
    if (!Products->Active() || Products->IsEmpty())
        return 0;
    Ref->setText(F(Products, "REF")->AsString());
    Name->setText(F(Products, "D")->AsString());
    List->hide();
    return F(Products, "CODE")->AsInteger();
}

void KeepCompanyOption(int Bit, bool On)
{
    // A box that already agrees with the option costs no database write.
    if (On == bool(OptTypeGest[Bit]))
        return;
    OptTypeGest[Bit] = On;
    // The options are written together as one integer built from OptTypeGest, so the changed bit
    // has to be set there first.
    ExecSql(TDM::SQLConName, QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=?"), {BitsToInt(OptTypeGest)});
}

QPushButton *AddConvertButtons(QDialog *Dialog, QBoxLayout *Column, QSpinBox *Number, QAbstractButton *Forced,
                               std::function<void()> OnConvert)
{
    QPushButton *convert = nullptr;
    Column->addLayout(DialogButtons(Dialog, QStringLiteral("Convertir"), &convert, false));
    convert->setObjectName(QStringLiteral("ConvertBtn"));
    // valueChanged also fires when code sets the number, so a starting value set after this call
    // ticks Forced as well.
    QObject::connect(Number, &QSpinBox::valueChanged, Forced, [Forced] { Forced->setChecked(true); });
    QObject::connect(convert, &QPushButton::clicked, Dialog, GuardSlot(std::move(OnConvert)));
    TDM::ApplyFormLook(Dialog);
    return convert;
}
