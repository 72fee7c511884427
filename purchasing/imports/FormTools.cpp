/*
 * Helpers shared by the purchase windows: they read code lists from the database, refuse a header
 * that has no supplier or is locked, name the codes of cost rows and build the supplier header
 * row. The lock takes two steps: DocumentLockReason gathers the facts and returns a reason, and
 * RaiseLocked turns a reason into an exception. The naming functions only add columns and install
 * a handler; the names are looked up later, when the dataset calculates a record. Code 0 stands
 * for nothing chosen, both in the lists and in the supplier check.
 */
#include "purchasing/imports/FormTools.h"

#include "documents/editor/DocumentWidgets.h"
#include "purchasing/imports/ThirdPartyPicker.h"

#include "components/qoDataLink.h"
#include "core/datamodule/DataFrame.h"
#include "documents/DocumentActions.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "documents/payments/PaymentForms.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QToolButton>

namespace PurchaseForms
{

TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

bool Editing(TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}

QVariant AgentValue(const char *Name)
{
    // A missing data module, a closed or empty Agents and an unknown column all end in the same
    // null value, so the caller cannot tell them apart.
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty())
        if (TField *f = DM->Agents->FindField(QString::fromLatin1(Name)))
            return f->Value();
    return QVariant();
}

QList<QPair<QVariant, QString>> CodeChoices(const QString &Sql)
{
    // The empty choice comes first even when the query returns no row.
    // TListCriteria::fillSuppliers counts on it and skips the first pair.
    QList<QPair<QVariant, QString>> list{{0, QString()}};
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(Sql);
    q.Open();
    // Columns are read by position: Sql must select the code first and the text second.
    for (; !q.Eof(); q.Next())
        list.append({q.Fields().at(0)->AsInteger(), q.Fields().at(1)->AsString()});
    q.Close();
    return list;
}

void FillCodes(QComboBox *C, const QString &Sql)
{
    // FillChoices takes the text before the code, the reverse of what CodeChoices returns.
    QList<QPair<QString, QVariant>> items;
    for (const auto &[code, text] : CodeChoices(Sql))
        items.append({text, code});
    FillChoices(C, items);
}

void FillSuppliers(QComboBox *Combo)
{
    // The supplier chosen before is not kept: after clear(), the first item added, the empty one,
    // becomes the current one.
    Combo->clear();
    TSQLQuery q;
    q.setConnectionName(TDM::SQLConName);
    q.setSQL(QStringLiteral("SELECT CODE, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)\nORDER BY RSOUNOM"));
    q.Open();
    Combo->addItem(QString(), 0);
    for (; !q.Eof(); q.Next())
        Combo->addItem(q.Fields().at(1)->AsString(), q.Fields().at(0)->AsInteger());
    q.Close();
}

void FillSuppliers(TPartyCombo *Combo)
{
    Combo->Fill(QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)"));
}

void RequireSupplier(TDataSet *Header)
{
    if (F(Header, "FOURNISSEUR")->AsInteger() == 0)
        throw Exception(QStringLiteral("La saisie du fournisseur est obligatoire"));
}

int DocumentLockReason(TDataSet *Header, const char *OwnerField)
{
    TDataFrame::EditLock l;
    l.Unlocked = IsAdmin();
    l.OthersDocument = IsOthersDocument(F(Header, OwnerField)->AsInteger());
    l.Delay = AgentValue("BLOCAGE");
    l.Inserting = Header->State() == dsInsert;
    TField *date = F(Header, "OPDATE");
    // OldValue is the date before the pending change, so moving a document from 10 January to 20
    // February passes both dates to the lock. A record being inserted has no earlier date, and
    // StoredDate keeps its default.
    if (!l.Inserting)
        l.StoredDate = date->OldValue().toDate();
    l.EnteredDate = date->Value().toDate();
    l.LockDate = LockDate();
    return TDataFrame::EditLockReason(l);
}

void RaiseLocked(int Reason)
{
    if (Reason != TDataFrame::LockNone)
        throw Exception(QStringLiteral(
            "Enregistrement verrouillé.\rLa modification, l'ajout et la suppression ne sont pas autorisés."));
}

int HostWindowNumber(const QWidget *W)
{
    // The search starts at the parent, so W itself is not tested, and the nearest enclosing tab
    // sheet wins.
    for (const QWidget *p = W ? W->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sheet = qobject_cast<const TqoTabsheet *>(p))
            return sheet->WTag;
    return 0;
}

bool SupplierPaymentsOpen()
{
    if (!MF)
        return true;
    // The button is found by its object name; when none bears it, the answer is true, as without a
    // main window.
    for (QToolButton *b : MF->RibbonButtons())
        if (b->objectName() == QLatin1String("regFr"))
            return b->isEnabled();
    return true;
}

void NameExpenses(TDataSet *Depenses, const std::function<QString(int)> &Kind)
{
    for (const char *f : {"eCB", "eCHARGE", "eVentilation"})
        Depenses->AddField(QString::fromLatin1(f), ftString, 300, fkCalculated);
    // Kind is captured by value because the handler outlives this call. The assignment replaces a
    // handler set on the dataset earlier.
    Depenses->OnCalcFields = [Kind](TDataSet *D) {
        // A code of 0 leaves its name blank and costs no query.
        if (const int o = F(D, "ORIGINE")->AsInteger())
            F(D, "eCB")->setValue(SelectValue(
                TDM::SQLConName, QStringLiteral("SELECT LIBELLE FROM CAISSES WHERE CODE=?"), {o}));
        if (const int c = F(D, "CHARGE")->AsInteger())
            F(D, "eCHARGE")->setValue(ChargeName(c));
        // FindField lets a query without VENTILATION through, with the column left blank. When the
        // field is there, Kind is asked even for code 0.
        if (TField *v = D->FindField(QStringLiteral("VENTILATION")))
            F(D, "eVentilation")->setValue(Kind(v->AsInteger()));
    };
}

void NameChargeInvoices(TDataSet *Charges, const std::function<QString(int)> &Kind)
{
    for (const char *f : {"eFournisseur", "eCompte", "eCharge", "eDD"})
        Charges->AddField(QString::fromLatin1(f), ftString, 300, fkCalculated);
    Charges->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    Charges->OnCalcFields = [Kind](TDataSet *D) {
        if (TField *s = D->FindField(QStringLiteral("FOURNISSEUR")); s && s->AsInteger() != 0)
            F(D, "eFournisseur")->setValue(ThirdPartyName(s->AsInteger()));
        if (const int c = F(D, "COMPTE")->AsInteger())
            F(D, "eCompte")->setValue(ThirdPartyName(c));
        if (const int c = F(D, "CHARGE")->AsInteger())
            F(D, "eCharge")->setValue(ChargeName(c));
        F(D, "eDD")->setValue(Kind(F(D, "DD")->AsInteger()));
        // HT 1000, TVA 190 and TIMBRE 10 give a TTC of 1200.
        F(D, "TTC")->setValue(F(D, "HT")->AsFloat() + F(D, "TVA")->AsFloat() + F(D, "TIMBRE")->AsFloat());
    };
}

QString TUserNames::Name(int Code)
{
    auto it = m_names.constFind(Code);
    // An empty name is kept too, so a code first asked for while DM is null stays nameless until
    // Clear().
    if (it == m_names.constEnd())
        it = m_names.insert(Code, DM ? DM->NomDuCommercial(Code) : QString());
    return *it;
}

SupplierHeader NewSupplierHeader(QWidget *Parent, const QString &CodeName, const QString &NameName)
{
    // Parent owns the three widgets; the struct only carries their pointers.
    SupplierHeader h{
        new TThirdPartyPicker(Parent, CodeName, NameName, QStringLiteral("Fournisseur introuvable.")),
        nullptr, nullptr};
    h.Balance = new QLabel(Parent);
    h.Balance->setObjectName(QStringLiteral("SF"));
    h.Date = new QDateEdit(Parent);
    h.Date->setObjectName(QStringLiteral("eDATE"));
    h.Date->setCalendarPopup(true);
    h.Date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return h;
}

void LayOutSupplierHeader(QHBoxLayout *Row, QWidget *Number, const SupplierHeader &H, QWidget *Extra)
{
    // The captions get the same parent as Number, which must therefore not be null.
    QWidget *parent = Number->parentWidget();
    Row->addWidget(new QLabel(QStringLiteral("N° :"), parent));
    Row->addWidget(Number);
    Row->addWidget(new QLabel(QStringLiteral("Fournisseur :"), parent));
    Row->addWidget(H.Supplier, 1);
    if (Extra)
        Row->addWidget(Extra);
    Row->addWidget(new QLabel(QStringLiteral("Dette"), parent));
    Row->addWidget(H.Balance);
    Row->addWidget(new QLabel(QStringLiteral("Date :"), parent));
    Row->addWidget(H.Date);
}

bool ShowDocumentPayments(TPaymentDocumentList *Payments, const QWidget *Host, TDataSet *Header, int Kind,
                          const char *AmountField)
{
    // The order matters: the dataset must be open and hold a record before its amount is read.
    if (!Header->Active() || Header->IsEmpty() || Header->State() == dsInsert ||
        F(Header, AmountField)->AsFloat() <= 0)
        return false;
    Payments->Tag = HostWindowNumber(Host);
    return Payments->OpenFromDocument(F(Header, "FOURNISSEUR")->AsInteger(), Kind,
                                      F(Header, "CODE")->AsInteger(), F(Header, AmountField)->AsFloat());
}

} // namespace PurchaseForms
