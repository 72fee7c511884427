/*
 * Runs the ribbon commands that depend on the document in the active window. A command asks
 * ActiveDocument for the delivery note or quote on screen and reads its header through
 * null-tolerant helpers. It then drops a menu under the button, shows a conversion dialog or opens
 * a window. FacturerProduits and BCClients save the document's header before offering their menu,
 * and fall back to opening the plain window when a condition for the menu does not hold. Queries
 * go straight to the main connection, and their failures are thrown as exceptions.
 */
#include "sales/documents/SalesCommands.h"

#include "core/mainwindow/Application.h"
#include "core/contracts/BusinessForm.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "sales/documents/ConversionDialog.h"

#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

namespace
{

// The false argument keeps Qt from opening the connection here: a closed one is handed back
// closed, and the query run on it then fails and is reported by its caller.
QSqlDatabase MainConnection()
{
    return QSqlDatabase::database(TDM::SQLConName, false);
}

// The document window of class Class when it is the active one.
IDocumentForm *ActiveDocument(const char *Class)
{
    return MF && MF->IsActive(Class) ? DocumentFormOf(CurrentSheet->Fenetre) : nullptr;
}

TDataSet *HeaderOf(IDocumentForm *Document)
{
    return Document ? Document->HeaderDataSet() : nullptr;
}

// A null or closed dataset counts as empty, so callers can pass on what HeaderOf gave without
// testing it first.
bool IsEmpty(TDataSet *D)
{
    return !D || !D->Active() || D->IsEmpty();
}

// A null or closed dataset, or a missing field, gives an invalid variant, which reads as 0 through
// toInt.
QVariant Value(TDataSet *D, const char *Field)
{
    TField *f = D && D->Active() ? D->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->Value() : QVariant();
}

// A null Sender fails the cast first, so its name is not read.
bool FromButton(QObject *Sender, const char *Name)
{
    return qobject_cast<QToolButton *>(Sender) && Sender->objectName() == QLatin1String(Name);
}

void ShowConversionDialog(const QString &Class, TDataSet *Source, int Tag)
{
    MF->ShowModalForm(Class, [Source, Tag](QWidget *dlg) {
        if (auto *c = qobject_cast<IConversionDialog *>(dlg))
            c->SetSource(Source, Tag);
    });
}

} // namespace

bool DeliveryNoteHasSomethingLeft(TDataSet *Header)
{
    if (IsEmpty(Header))
        return false;
    if (Value(Header, "DETAIL").toInt() == 1)
        return false; // a till ticket
    // Comment lines (PRODUIT 0) are left out: they have no quantity to take over.
    QSqlQuery q(MainConnection());
    q.prepare(
        QStringLiteral("SELECT QX, MOVEMENT, LINE, DOCUMENT\nFROM DETAILBL\nWHERE (BL=:BL)AND(PRODUIT<>0)"));
    q.bindValue(QStringLiteral(":BL"), Value(Header, "CODE"));
    if (!q.exec())
        throw Exception(q.lastError().text());
    while (q.next()) {
        // A line taken from an invoice (LINE above 0) is invoiced already. A line taken from
        // a customer order (LINE below 0) is not, whatever the sign of the order's random key.
        if (q.value(2).toInt() > 0 && q.value(3).toInt() != 0)
            continue;
        // A line with QX 10 and MOVEMENT 4 has 6 left and settles the answer; with 10 against 10
        // the search goes on to the next line.
        if (q.value(0).toDouble() > q.value(1).toDouble())
            return true;
    }
    return false;
}

void FacturerProduits(QObject *Sender, bool Services)
{
    if (FromButton(Sender, Services ? "GMFPrestations" : "Factures")) {
        if (IDocumentForm *note = ActiveDocument("TBLF")) {
            // The note on screen is saved before the invoicing choices are offered.
            note->PostHeader();
            if (DeliveryNoteHasSomethingLeft(note->HeaderDataSet())) {
                MF->PopupUnder(Services ? MF->PPFacture : MF->MFacture, Sender);
                return;
            }
        }
    }
    // Reached when the command did not come from its button, when no delivery note is active, or
    // when the note has nothing left to invoice.
    MF->OpenWindow(Services ? QStringLiteral("TFacturePrestationF") : QStringLiteral("TFactureF"), true);
}

void BLaFactureClick(QObject *Sender)
{
    ShowConversionDialog(QStringLiteral("TCreateFactureF"), HeaderOf(ActiveDocument("TBLF")),
                         Sender ? Sender->property("Tag").toInt() : 0);
}

void BCClients(QObject *Sender)
{
    const bool fromButton = FromButton(Sender, "BCClient");
    IDocumentForm *quote = ActiveDocument("TFDevis");
    TDataSet *devis = HeaderOf(quote);
    // A quote still being inserted is not in the database yet, so no order can refer to it.
    if (devis && !IsEmpty(devis) && devis->State() != dsInsert) {
        QSqlQuery q(MainConnection());
        q.prepare(QStringLiteral("SELECT Count(DEVIS) FROM DC WHERE DEVIS=:ID"));
        q.bindValue(QStringLiteral(":ID"), Value(devis, "ID"));
        if (!q.exec())
            throw Exception(q.lastError().text());
        const int orders = q.next() ? q.value(0).toInt() : 0;
        if (orders < 1 && fromButton) {
            bool postFailed = false;
            if (devis->State() == dsEdit) {
                try {
                    quote->PostHeader();
                } catch (...) {
                    // The quote stays as typed; the operator sees why it was not saved.
                    postFailed = true;
                    Application::HandleCurrentException();
                }
            }
            // IsConverted is asked only after a successful save; a failed one leads on to the
            // plain order window below.
            const bool converted = !postFailed && quote->IsConverted();
            const bool canConvert =
                devis->State() != dsInsert && !IsEmpty(devis) && !postFailed && !converted;
            if (canConvert) {
                MF->PopupUnder(MF->MenuBC, Sender);
                return;
            }
        }
    }
    MF->OpenWindow(QStringLiteral("TBCCF"), true);
}

void ConvertirDevis(QObject *Sender)
{
    // Without a sender the tag is 100 here, while BLaFactureClick passes 0; a sender that has no
    // Tag property gives 0 in both.
    ShowConversionDialog(QStringLiteral("TCreateBCC"), HeaderOf(ActiveDocument("TFDevis")),
                         Sender ? Sender->property("Tag").toInt() : 100);
}

void AdvGlowButton8Click()
{
    // A delivery note with lines of its own: its packaging return is looked for.
    QVariant B = 0, T = 0;
    if (IDocumentForm *note = ActiveDocument("TBLF")) {
        TDataSet *lines = note->LinesDataSet();
        if (lines && lines->Active() && lines->RecordCount() > 1) {
            B = Value(note->HeaderDataSet(), "CODE");
            T = Value(note->HeaderDataSet(), "CLIENT");
        }
    }
    MF->OpenWindow(QStringLiteral("TRetourEmballage"));
    QWidget *form = CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
    IBusinessForm *window = BusinessFormOf(form);
    TDataSet *be = window ? window->WindowDataSet(WindowData::BE) : nullptr;
    if (!be)
        return;
    if (be->State() == dsInsert)
        return;
    // An edit under way is posted first, since CancelUpdates further down would drop it.
    if (be->State() == dsEdit)
        be->Post();
    if (B.toInt() == 0)
        return;
    const QVariantList key{B, T};
    if (be->Active() && be->Locate(QStringLiteral("BL;ORIGINE"), key))
        return;
    if (auto *c = qobject_cast<TClientDataSet *>(be))
        c->CancelUpdates();
    // The return may have been created since the rows were loaded, so they are read again and
    // searched a second time before the operator is asked.
    if (be->Active()) {
        be->Refresh();
        if (be->Locate(QStringLiteral("BL;ORIGINE"), key))
            return;
    }
    if (MsgDlg(QStringLiteral(
                   "Le logiciel ne trouve aucun retour associé à cette livraison\rDésirez-vous que le "
                   "logiciel le crée automatiquement ?"),
               mtConfirmation, mbYes | mbNo | mbDefault(mbNo)) != 6)
        return;
    window->NavigatorExecute(4);
    be->FieldByName(QStringLiteral("BL"))->setValue(B);
    be->FieldByName(QStringLiteral("ORIGINE"))->setValue(T);
    form->setFocus();
    if (QWidget *packaging = window->EntryEdit())
        FocusAndSelect(packaging);
}
