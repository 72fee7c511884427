/*
 * Turns a delivery note into an invoice and holds the dialog that asks how. The dialog gathers the
 * operator's choices in a TConversionRequest; ConvertDeliveryNote checks the note, numbers a new
 * invoice or finds the one to group into, then runs the statements together. The CODE it returns
 * goes to ShowConvertedDocument, which opens the matching editor on it. SetSource has to be called
 * before the convert button is used. A result of 0 leaves the dialog open, while refusals are
 * raised as exceptions.
 */
#include "sales/documents/CreateFacture.h"
#include "core/session/OptionNames.h"

#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/SharedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QVariant NoteValue(TDataSet *Note, const char *Field)
{
    return Note->FieldByName(QString::fromLatin1(Field))->Value();
}

} // namespace

int ConvertDeliveryNote(TDataSet *Note, const TConversionRequest &R)
{
    if (!Note || !Note->Active() || Note->IsEmpty())
        return 0;
    const int client = NoteValue(Note, "CLIENT").toInt();
    // "Aux factures": the customer's required fields.
    if (OptTypeGest[Gest::RequiredFieldsOnInvoices])
        TDM::CheckClientFields(client);
    // The procedure further down receives only the note's CODE, so changes still pending in the
    // dataset are posted first. DETAIL and the values copied to the invoice are read after this
    // point.
    if (Note->State() == dsEdit || Note->State() == dsInsert)
        Note->Post();
    if (NoteValue(Note, "DETAIL").toInt() == 1)
        throw Exception(QStringLiteral("Il n'est pas possible de convertir le présent BL en facture."));
    const int family = R.Family == 11 ? 11 : 10;
    int numero = 0, complement = family, target = 0;
    if (R.Forced) {
        numero = R.Numero;
        // The units digit keeps the family and the tens carry the suffix: family 10 gives 10, 20
        // for "bis", 30 for "ter", and family 11 gives 11, 21, 31. Product and service invoices
        // can thus share a forced number without being taken for each other.
        complement = family + 10 * R.ComplementIndex;
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        q.prepare(
            QStringLiteral("SELECT CODE, CLIENT, DETAIL, NUMERO, COMPLEMENT\nFROM BL\nWHERE (NUMERO=?)\n"
                           "AND    (COMPLEMENT=?)\nAND    (EXERCICE=?)"));
        q.addBindValue(numero);
        q.addBindValue(complement);
        q.addBindValue(CurrentYear);
        if (!q.exec())
            throw Exception(SqlErrorText(q.lastError()));
        // A match has to be a compatible document of the same customer before grouping is offered.
        // Without a match target stays 0, and a new invoice is made under the forced number.
        if (q.next()) {
            const int detail = q.value(2).toInt();
            if (detail == 7 || detail == 8)
                throw Exception(QStringLiteral(
                    "La facture que vous avez sélectionné n'est pas compatible avec ce bon de livraison."));
            if (q.value(1).toInt() != client)
                throw Exception(
                    QStringLiteral("Une facture portant le même numéro est établie à un client différent "
                                   "de celui figurant sur le présent BL"));
            // 6 is the Yes answer; with anything else the function returns before a statement has
            // been prepared.
            if (MsgDlg(QStringLiteral("Le n° de facture que vous venez d'introduire existe déjà\rVoulez vous "
                                      "grouper ce bon de livraison avec cette facture"),
                       mtConfirmation, mbYes | mbNo) != 6)
                return 0;
            target = q.value(0).toInt();
        }
    } else {
        // Automatic numbers form two series per year: service invoices alone, and DETAIL 7 to 10
        // together. If the highest is 41 the next is 42; in an empty series MAX is null, which
        // reads as 0, so numbering starts at 1.
        const QString series =
            family == 11 ? QStringLiteral(" AND (DETAIL=11)") : QStringLiteral(" AND (DETAIL IN (7,8,9,10))");
        numero = SelectValue(TDM::SQLConName,
                             QStringLiteral("SELECT MAX(NUMERO)\rFROM BL\rWHERE (EXERCICE=?)") + series,
                             {CurrentYear})
                     .toInt() +
                 1;
    }

    const QVariant note = NoteValue(Note, "CODE");
    QList<TBoundStatement> work;
    // Grouping skips this insert: the work list then holds only the procedure call, aimed at the
    // existing invoice.
    if (!target) {
        target = RandomKey();
        const QDateTime date =
            R.OnWorkingDate ? QDateTime(WorkingDate(), QTime(0, 0)) : NoteValue(Note, "OPDATE").toDateTime();
        // Stays null, and is stored as such, when the agents' dataset is not open.
        QVariant mp;
        if (DM && DM->Agents && DM->Agents->Active())
            mp = DM->Agents->FieldByName(QStringLiteral("MP"))->Value();
        work.append(
            {QStringLiteral("INSERT INTO BL (CODE, NUMERO, DETAIL, COMPLEMENT, COMMERCIAL, CLIENT, OPDATE, "
                            "MP, PRIX, DT)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {target, numero, family, complement, UserCode, client, date, mp, NoteValue(Note, "PRIX"),
              QDateTime::currentDateTime()}});
    }
    // The invoice exists only with the note's lines in it.
    work.append({QStringLiteral("EXECUTE PROCEDURE DELIVERY_TO_INVOICE(?, ?, ?)"),
                 {note, target, R.UseMultipliers ? 1 : 0}});
    // The list runs in order: the invoice row has to exist before the procedure puts lines into
    // it.
    ExecuteInOneTransaction(work);
    if (auto *c = qobject_cast<TClientDataSet *>(Note))
        c->RefreshRecord();
    return target;
}

TCreateFactureF::TCreateFactureF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateFactureF"));
    setWindowTitle(QStringLiteral("Conversion d'un bon de livraison en facture"));
    auto *v = new QVBoxLayout(this);
    Auto = new QRadioButton(QStringLiteral("Ne pas forcer,  Obtenir automatiquement"), this);
    Auto->setChecked(true);
    v->addWidget(Auto);
    auto *h = new QHBoxLayout;
    Force = new QRadioButton(QStringLiteral("Forcer le numéro :"), this);
    Numero = new QSpinBox(this);
    Numero->setObjectName(QStringLiteral("Numero"));
    // The upper bound is one below the largest int, so the automatic MAX + 1 still fits after the
    // highest forced number.
    Numero->setRange(1, 2147483646);
    C_CB = new QComboBox(this);
    C_CB->setObjectName(QStringLiteral("C_CB"));
    C_CB->addItems({QString(), QStringLiteral("bis"), QStringLiteral("ter")});
    C_CB->setVisible(OptTypeGest[Gest::BisTerNumbering]);
    h->addWidget(Force);
    h->addWidget(Numero);
    h->addWidget(C_CB);
    v->addLayout(h);
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    v->addWidget(UseMult);
    BLToFacture =
        new QCheckBox(QStringLiteral("La date de facturation est différente de la date de livraison"), this);
    BLToFacture->setObjectName(QStringLiteral("BLToFacture"));
    // The box starts from the company's option, and only an administrator can change it.
    BLToFacture->setChecked(OptTypeGest[Gest::InvoiceDateNotFromNote]);
    BLToFacture->setEnabled(IsAdmin());
    v->addWidget(BLToFacture);
    QPushButton *convert = nullptr;
    v->addLayout(DialogButtons(this, QStringLiteral("Convertir"), &convert, false));
    convert->setObjectName(QStringLiteral("ConvertBtn"));
    // Connected after setRange, which moves the value from 0 to 1 and would otherwise tick
    // "Forcer" while the dialog is being built.
    connect(Numero, &QSpinBox::valueChanged, this, [this] { Force->setChecked(true); });
    connect(convert, &QPushButton::clicked, this, GuardSlot([this] { ConvertBtnClick(); }));
    TDM::ApplyFormLook(this);
}

// Keeps the pointer, not a copy: the dataset has to outlive the conversion. Tag 100 asks for a
// service invoice, other tags for a product invoice.
void TCreateFactureF::SetSource(TDataSet *Source, int Tag)
{
    m_note = Source;
    m_tag = Tag;
}

void TCreateFactureF::ConvertBtnClick()
{
    if (!m_note)
        throw Exception(QStringLiteral("Aucun bon de livraison n'est sélectionné."));
    // The company's date option follows the box.
    if (BLToFacture->isChecked() != bool(OptTypeGest[Gest::InvoiceDateNotFromNote])) {
        // The set is changed in memory first because the whole of it is written back as one
        // integer. This happens ahead of the conversion, so the option stays changed even if the
        // grouping is then declined.
        OptTypeGest[Gest::InvoiceDateNotFromNote] = BLToFacture->isChecked();
        ExecSql(TDM::SQLConName, QStringLiteral("UPDATE ENTREPRISE SET TYPEGEST=?"),
                {BitsToInt(OptTypeGest)});
    }
    TConversionRequest r;
    r.Family = m_tag == 100 ? 11 : 10;
    r.Forced = Force->isChecked();
    r.Numero = Numero->value();
    // A hidden suffix box counts as no suffix.
    r.ComplementIndex = C_CB->isVisible() ? C_CB->currentIndex() : 0;
    r.UseMultipliers = UseMult->isChecked();
    r.OnWorkingDate = !InvoiceKeepsBLDate();
    const int target = ConvertDeliveryNote(m_note, r);
    if (!target)
        return;
    // Set before accept(), so whoever ran the dialog finds the CODE when it closes.
    Converted = target;
    accept();
    if (!MF)
        return;
    ShowConvertedDocument(
        r.Family == 11 ? QStringLiteral("TFacturePrestationF") : QStringLiteral("TFactureF"), target,
        QStringLiteral("Le logiciel ne peut pas accéder à la facture en question.\rÔtez les "
                       "filtres pour y accéder."));
}

// Needs the main window, so callers check MF first. If the sheet now current does not hold a sales
// editor, it returns without a message.
void ShowConvertedDocument(const QString &Class, int Code, const QString &Hidden)
{
    MF->OpenWindow(Class);
    auto *editor = CurrentSheet ? qobject_cast<TSalesEditor *>(CurrentSheet->Fenetre.data()) : nullptr;
    if (!editor)
        return;
    TDataSet *header = editor->HeaderDataSet();
    if (header->State() == dsEdit || header->State() == dsInsert)
        header->Cancel();
    const QString key = QString::fromLatin1(editor->Frame()->Kind.KeyField);
    // The invoice was inserted by SQL, not through this dataset, so a first miss may only mean
    // that the rows are old. A miss after the refresh is put down to the filters.
    if (!header->Locate(key, Code)) {
        header->Refresh();
        if (!header->Locate(key, Code)) {
            MsgDlg(Hidden, mtInformation, mbOK);
            return;
        }
    }
    editor->DoEdit();
}
