/*
 * Lets a user search, enter, change and pay disbursement notes, one record of one data set at a
 * time. A search fills the data set; a move to another record calls ScrollBR(), which copies the
 * note into the edits, and leaving an edit calls edited(), which copies them all back.
 * PostHeader() makes that copy a last time and has the data frame store the note. The flag
 * m_following keeps the two directions apart: while it is set, signals raised by filling the edits
 * write nothing. The pages are built first, then wired, then the data is opened, since each step
 * uses what the one before created.
 */
#include "purchasing/imports/BED.h"
#include "documents/PrintedMark.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/EntryEdits.h"
#include "purchasing/imports/FormTools.h"
#include "purchasing/imports/ThirdPartyPicker.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "documents/lineentry/DocumentLineGrids.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "purchasing/imports/ListCriteria.h"
#include "purchasing/treasury/PaymentsF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PurchaseForms;

namespace
{
// The limit counts typed characters: 100 unless the caller gives another, such as 20 for the order
// and invoice numbers.
QLineEdit *lineEdit(QWidget *parent, const QString &name, int max = 100)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(max);
    return e;
}
} // namespace

TBED::TBED(QWidget *parent) : TBED(new TBEDData, parent) {}

// Takes a frame that already exists, because the base class is constructed before the member Data
// and needs Frame->dsBED at that moment. The public constructor delegates here with a new frame.
TBED::TBED(TBEDData *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Bon de débours"),
                       .NavigatorCaption = QStringLiteral("Bon de débours"),
                       .Header = Frame->dsBED,
                       .NumberNotFound = QStringLiteral("Bon de débours introuvable.")},
                      parent),
      Data(Frame)
{
    setObjectName(QStringLiteral("TBED"));
    // The frame was created without a parent. From here the form owns it and deletes it with its
    // other child objects, after the body of ~TBED() has run.
    Data->setParent(this);
    // The order fixes the page numbers: the list is page 0 and the note page 1, the index that the
    // grid's double-click opens.
    Pages->addWidget(buildList());
    Pages->addWidget(buildNote());
    Mvt = new TRGFDOCUMENT;
    Mvt->Host = this;
    PageDesBE = PaymentTabs(QStringLiteral("PageDesBE"), QStringLiteral("Bon de débours"), Mvt,
                            QStringLiteral("Règlements"));
    // Needs the edits made by buildNote(): it keeps their pointers in m_edits and connects their
    // signals.
    writeAsLeft();

    Actions.DeleteQuestion = QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon ?");
    Actions.AfterDeleteAsked = [this] { ScrollBR(); };
    Actions.EditRuns = false;
    Actions.NewWhenEmpty = false;
    Actions.SearchRuns = true;
    Actions.PrintsNewDocument = true;
    Actions.ReportKind = QStringLiteral("BED");
    Actions.BoundName = QStringLiteral("BE");
    Navigator->PostDelete = [this](QObject *) { ScrollBR(); };
    Navigator->setConfirmDelete(false);
    // Wired before PrepareData() opens the notes, so a change of current record refills the form
    // from the first opening on.
    Data->BED->AfterScroll = [this](TDataSet *) { ScrollBR(); };
    PrepareData();
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    NavigatorLoaded();
}

QWidget *TBED::buildList()
{
    Grille = BoundGrid(Pages, QStringLiteral("Grille"), Data->dsBED,
                       {{QStringLiteral("PRINTED"), QStringLiteral(" ")}, // a blank title
                        {QStringLiteral("NUMERO"), QStringLiteral("N°")},
                        {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                        {QStringLiteral("FACTURE"), QStringLiteral("Facture")},
                        {QStringLiteral("TTC"), QStringLiteral("Montant")},
                        {QStringLiteral("Prestataire"), QStringLiteral("Fournisseur")},
                        {QStringLiteral("Destinataire"), QStringLiteral("Client")},
                        {QStringLiteral("Débours"), QStringLiteral("Débours")},
                        {QStringLiteral("EtabliPar"), QStringLiteral("Utilisateur")},
                        {QStringLiteral("DT"), QStringLiteral("Créé le")}},
                       110);
    auto *list = new QWidget(Pages);
    // Index 0 is PRINTED, the first column given above. A column placed before it would take this
    // narrow width instead.
    Grille->Columns()[0]->setWidth(22);
    ShowPrintedMark(Grille, Data->BED);
    // A search may find no note at all, so ScrollBR() is called outright after it: the number and
    // amounts are then blanked and the edits disabled.
    Criteres = AddListPage(list, Grille, Data->Criteria, Data->BED, [this] {
        Data->FindCriteria();
        ScrollBR();
    });
    // a customer's notes, or one item's, are searched for, not scrolled to
    Criteres->OfferParty(
        "CLIENT", QStringLiteral("Client :"), QStringLiteral("eCodeClientCritere"),
        QStringLiteral("eNomClientCritere"),
        QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, 1)"),
        QStringLiteral("Client introuvable."), QStringLiteral("Tous les clients"));
    // This search is not limited to items with LOT 0 or 1 as the note's own list eCharge is, so
    // notes holding another item can be looked for too.
    Criteres->OfferParty(
        "CHARGE", QStringLiteral("Débours :"), QStringLiteral("eRefDeboursCritere"),
        QStringLiteral("eDeboursCritere"),
        QStringLiteral("SELECT CODE, REF, D\nFROM CHARGES\nWHERE (CODE<>2147483647) AND (CODE<>0)"),
        QStringLiteral("Débours introuvable."), QStringLiteral("Tous les débours"));
    Grille->OnDblClick = [this](QObject *) { Pages->setCurrentIndex(1); };
    return list;
}

QWidget *TBED::buildNote()
{
    auto *note = new QWidget(Pages);
    auto *form = new QFormLayout(note);
    // Nine digits at most: 999999999 still fits a 32-bit integer, while ten digits could exceed
    // 2147483647.
    NumberEdit(note, QStringLiteral("eNUMERO"), 90)->setMaxLength(9);
    NumberBelowOneLeftToFrame(); // the next number when below 1
    eDate = OptionalDateEdit(note, QStringLiteral("eDATE"));
    form->addRow(QStringLiteral("N° :"), eCODE);
    form->addRow(QStringLiteral("Date :"), eDate);
    auto *supplier = new QHBoxLayout;
    Fournisseur = new TThirdPartyPicker(note, QStringLiteral("eCodeFournisseur"),
                                        QStringLiteral("eDenominationFournisseur"),
                                        QStringLiteral("Fournisseur introuvable."));
    // Shows the supplier's balance. It is filled by rxFourChange(), not typed, so it is not among
    // the edits of writeAsLeft().
    lDette = new QLabel(note);
    lDette->setObjectName(QStringLiteral("lDette"));
    supplier->addWidget(Fournisseur, 2);
    supplier->addWidget(new QLabel(QStringLiteral("Dette :"), note));
    supplier->addWidget(lDette, 1);
    form->addRow(QStringLiteral("Fournisseur :"), supplier);
    Client = new TThirdPartyPicker(note, QStringLiteral("eCodeClient"), QStringLiteral("eDenominationClient"),
                                   QStringLiteral("Client introuvable."));
    form->addRow(QStringLiteral("Client :"), Client);
    eCharge = new QComboBox(note);
    eCharge->setObjectName(QStringLiteral("eCharge"));
    form->addRow(QStringLiteral("Débours :"), eCharge);
    auto *order = new QHBoxLayout;
    eNBC = lineEdit(note, QStringLiteral("eNBC"), 20);
    eDATEBC = OptionalDateEdit(note, QStringLiteral("eDATEBC"));
    order->addWidget(eNBC);
    order->addWidget(new QLabel(QStringLiteral("du"), note));
    order->addWidget(eDATEBC);
    order->addStretch(1);
    form->addRow(QStringLiteral("BC N° :"), order);
    auto *invoice = new QHBoxLayout;
    eFACTURE = lineEdit(note, QStringLiteral("eFACTURE"), 20);
    eDATEFACTURE = OptionalDateEdit(note, QStringLiteral("eDATEFACTURE"));
    invoice->addWidget(eFACTURE);
    invoice->addWidget(new QLabel(QStringLiteral("du"), note));
    invoice->addWidget(eDATEFACTURE);
    invoice->addStretch(1);
    form->addRow(QStringLiteral("Facture/ BL N° :"), invoice);
    auto *amount = new QHBoxLayout;
    ePU = lineEdit(note, QStringLiteral("ePU"), 20);
    eQX = lineEdit(note, QStringLiteral("eQX"), 12);
    // A label, because the amount is the product of the price and the quantity: edited()
    // recomputes it and ScrollBR() reads it from TTC.
    lMontant = new QLabel(note);
    lMontant->setObjectName(QStringLiteral("lMontant"));
    amount->addWidget(ePU);
    amount->addWidget(new QLabel(QStringLiteral("Quantité :"), note));
    amount->addWidget(eQX);
    amount->addWidget(new QLabel(QStringLiteral("Montant :"), note));
    amount->addWidget(lMontant, 1);
    form->addRow(QStringLiteral("Prix unitaire :"), amount);
    eMATRICULE = lineEdit(note, QStringLiteral("eMATRICULE"));
    eCHAUFFEUR = lineEdit(note, QStringLiteral("eCHAUFFEUR"));
    form->addRow(QStringLiteral("Matricule :"), eMATRICULE);
    form->addRow(QStringLiteral("Chauffeur :"), eCHAUFFEUR);
    eINFOS = new QPlainTextEdit(note);
    eINFOS->setObjectName(QStringLiteral("eINFOS"));
    eINFOS->setFixedHeight(60);
    form->addRow(QStringLiteral("Informations complémentaires :"), eINFOS);
    eMP = new QComboBox(note);
    eMP->setObjectName(QStringLiteral("eMP"));
    form->addRow(QStringLiteral("Mode de règlement :"), eMP);
    lEtabli = new QLabel(note);
    lEtabli->setObjectName(QStringLiteral("lEtabli"));
    form->addRow(QStringLiteral("Etabli par :"), lEtabli);
    lAssocie = new QLabel(note);
    lAssocie->setObjectName(QStringLiteral("lAssocie"));
    form->addRow(QStringLiteral("Associé à :"), lAssocie);
    xDette = new QCheckBox(QStringLiteral("Réglée par la société (Vous)"), note);
    xDette->setObjectName(QStringLiteral("xDette"));
    form->addRow(QString(), xDette);
    return note;
}

// Collects the edits in m_edits, which ScrollBR() enables or disables together, and connects each
// of them to edited(). The number eCODE is left out: it reaches the record only through
// PostHeader() and PostBED(). An edit added to the form needs three things to be stored: a place
// in this list, a connection here and a pair in the values of edited().
void TBED::writeAsLeft()
{
    m_edits = {eDate, Fournisseur, Client,     eCharge,    eNBC,   eDATEBC, eFACTURE, eDATEFACTURE,
               ePU,   eQX,         eMATRICULE, eCHAUFFEUR, eINFOS, eMP,     xDette};
    for (TThirdPartyPicker *p : {Fournisseur, Client})
        connect(p, &TThirdPartyPicker::Chosen, this, GuardSlot([this] { edited(); }));
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(), so
    // ScrollBR() can select entries without starting a write.
    for (QComboBox *c : {eCharge, eMP})
        connect(c, &QComboBox::activated, this, GuardSlot([this] { edited(); }));
    for (QDateEdit *d : {eDate, eDATEBC, eDATEFACTURE})
        connect(d, &QDateEdit::editingFinished, this, GuardSlot([this] { edited(); }));
    for (QLineEdit *e : {eNBC, eFACTURE, ePU, eQX, eMATRICULE, eCHAUFFEUR})
        connect(e, &QLineEdit::editingFinished, this, GuardSlot([this] { edited(); }));
    // QPlainTextEdit has no editingFinished signal, so this text is written at each change, and
    // setPlainText() counts as one. ScrollBR() therefore blocks the signal while it shows a note.
    connect(eINFOS, &QPlainTextEdit::textChanged, this, GuardSlot([this] { edited(); }));
    connect(xDette, &QCheckBox::toggled, this, GuardSlot([this] { edited(); }));
}

// A note still being entered or changed when the form closes is dropped, not stored. The frame is
// a child object, so it is still alive here.
TBED::~TBED()
{
    if (Data->BED->Active() && Editing(Data->BED))
        Data->BED->Cancel();
}

// FRCLT decides which picker offers a party: 0 is in both lists, -1 among the suppliers only and 1
// among the customers only. PrepareData() calls this again when another fiscal year is opened.
void TBED::fillLists()
{
    Fournisseur->SetParties(QStringLiteral(
        "SELECT CODE, PRINCIPAL, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, -1)\nORDER BY RSOUNOM"));
    Client->SetParties(QStringLiteral(
        "SELECT CODE, PRINCIPAL, RSOUNOM\nFROM CLIENTS\nWHERE FRCLT IN (0, 1)\nORDER BY RSOUNOM"));
    // Only items with LOT 0 or 1 can be put on a note. The charges of an import file take LOT 0 or
    // 2, so an item with LOT 0 is offered in both places.
    FillCodes(eCharge,
              QStringLiteral("SELECT CODE, D\nFROM CHARGES\nWHERE (CODE<>2147483647) AND (CODE<>0) AND "
                             "(LOT IN (0, 1))\nORDER BY D"));
    FillCodes(eMP,
              QStringLiteral("SELECT CODE, MPAIEMENT\nFROM MP\nWHERE CODE<>2147483647\nORDER BY MPAIEMENT"));
}

// The order matters. The lists come first because ScrollBR() looks the stored codes up in them,
// and the criteria row is rebuilt before Criteres follows it and FindCriteria() searches with it.
void TBED::PrepareData()
{
    fillLists();
    // Only the note's own date is bound to the fiscal year here. The dates of the order and of the
    // supplier's invoice are given no such range.
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    Data->ResetCriteria();
    Criteres->Follow();
    Data->FindCriteria();
    ScrollBR();
}

// Reads the supplier from the record and not from the picker, so edited() must write the fields
// before it calls this. With no supplier, or with the data set closed, the label is emptied.
void TBED::rxFourChange()
{
    const int supplier = Data->BED->Active() ? F(Data->BED, "FOURNISSEUR")->AsInteger() : 0;
    lDette->setText(supplier != 0 ? SupplierBalanceText(supplier) : QString());
}

// Copies the current note into the form. It changes no field, so browsing does not put the record
// into edit state.
void TBED::ScrollBR()
{
    if (m_following)
        return;
    // Set for the whole copy: edited() returns at once when an edit signals its new content, and a
    // nested scroll stops at the test above. The old value comes back on every way out, the early
    // return included.
    const QScopedValueRollback<bool> following(m_following, true);
    TDataSet *H = Data->BED;
    if (!H->Active())
        return;
    rxFourChange();
    // A note being edited counts even while the list holds no other, so the first note of a year
    // can be filled in.
    const bool exists = Editing(H) || !H->IsEmpty();
    // A note being inserted gets its NUMERO only in PostBED(). Copying the field before that would
    // wipe the number standing in eCODE.
    if (H->State() != dsInsert)
        eCODE->setText(exists ? F(H, "NUMERO")->AsString() : QString());
    auto combo = [H](QComboBox *C, const char *Field) {
        // findData() gives -1 for a code the list lacks, and qMax() turns that into entry 0.
        C->setCurrentIndex(qMax(0, C->findData(F(H, Field)->AsInteger())));
    };
    Fournisseur->Show(F(H, "FOURNISSEUR")->AsInteger());
    Client->Show(F(H, "CLIENT")->AsInteger());
    combo(eCharge, "CHARGE");
    combo(eMP, "MP");
    ShowOptionalDate(eDate, F(H, "OPDATE")->Value());
    ShowOptionalDate(eDATEBC, F(H, "DATEBC")->Value());
    ShowOptionalDate(eDATEFACTURE, F(H, "DATEFACTURE")->Value());
    eNBC->setText(F(H, "NBC")->AsString());
    eFACTURE->setText(F(H, "FACTURE")->AsString());
    ePU->setText(exists ? ShownNumber(F(H, "PU")->AsFloat()) : QString());
    eQX->setText(exists ? ShownNumber(F(H, "QX")->AsFloat()) : QString());
    eMATRICULE->setText(F(H, "MATRICULE")->AsString());
    eCHAUFFEUR->setText(F(H, "CHAUFFEUR")->AsString());
    {
        // setPlainText() emits textChanged, which is connected to edited(). The blocker holds the
        // signal while the stored text is shown.
        const QSignalBlocker b(eINFOS);
        eINFOS->setPlainText(F(H, "INFOS")->AsString());
    }
    {
        const QSignalBlocker b(xDette);
        // Without a note the box shows checked, the same default that NewDocument() gives to
        // DETTE. With a note it is checked only for the value 1.
        xDette->setChecked(!exists || F(H, "DETTE")->AsInteger() == 1);
    }
    // French format with two decimals: 1234.5 appears as 1 234,50.
    lMontant->setText(exists ? QLocale(QLocale::French).toString(F(H, "TTC")->AsFloat(), 'f', 2) : QString());
    lEtabli->setText(exists ? F(H, "EtabliPar")->AsString() : QString());
    lAssocie->setText(exists ? F(H, "eDocument")->AsString() : QString());
    for (QWidget *w : m_edits)
        w->setEnabled(exists);
    eCODE->setEnabled(exists);
}

// The form's edits are written into the note as they are left.
void TBED::edited()
{
    TDataSet *H = Data->BED;
    // Nothing is written while ScrollBR() fills the form, with the data set closed, or when there
    // is no record to receive the values.
    if (m_following || !H->Active() || (!Editing(H) && H->IsEmpty()))
        return;
    // Every edit is read, whichever one was left. An empty text and a code of 0 become null, which
    // is what BEDBeforePost() tests to refuse a note with a required field missing.
    QList<QPair<const char *, QVariant>> values = {
        {"OPDATE", OptionalDate(eDate)},
        {"FOURNISSEUR", Fournisseur->Value() == 0 ? QVariant() : QVariant(Fournisseur->Value())},
        {"CLIENT", Client->Value() == 0 ? QVariant() : QVariant(Client->Value())},
        {"CHARGE", eCharge->currentData().toInt() == 0 ? QVariant() : eCharge->currentData()},
        {"MP", eMP->currentData().toInt() == 0 ? QVariant() : eMP->currentData()},
        {"NBC", eNBC->text().isEmpty() ? QVariant() : QVariant(eNBC->text())},
        {"DATEBC", OptionalDate(eDATEBC)},
        {"FACTURE", eFACTURE->text().isEmpty() ? QVariant() : QVariant(eFACTURE->text())},
        {"DATEFACTURE", OptionalDate(eDATEFACTURE)},
        {"PU", TypedNumber(ePU)},
        {"QX", TypedNumber(eQX)},
        {"MATRICULE", eMATRICULE->text().isEmpty() ? QVariant() : QVariant(eMATRICULE->text())},
        {"CHAUFFEUR", eCHAUFFEUR->text().isEmpty() ? QVariant() : QVariant(eCHAUFFEUR->text())},
        {"INFOS", eINFOS->toPlainText().isEmpty() ? QVariant() : QVariant(eINFOS->toPlainText())},
        {"DETTE", xDette->isChecked() ? 1 : 0}};
    bool changed = false;
    for (const auto &v : values) {
        TField *f = F(H, v.first);
        // A value is unchanged when both sides are null, when both give the same text, or when a
        // number field is within 1e-9 of what was typed. A stored 12.5 and a typed 12.5000000001
        // are thus the same, while a null FACTURE against a typed number is a change.
        const bool same =
            (f->IsNull() && v.second.isNull()) ||
            (!f->IsNull() && !v.second.isNull() && f->Value().toString() == v.second.toString()) ||
            (f->DataType() == ftFloat || f->DataType() == ftBCD
                 ? !f->IsNull() && qAbs(f->AsFloat() - v.second.toDouble()) < 1e-9
                 : false);
        changed = changed || !same;
    }
    // Passing through the edits without changing anything leaves the record in browse state, so
    // there is nothing to post or cancel afterwards.
    if (!changed)
        return;
    if (!Editing(H))
        H->Edit();
    // All the fields are written, not just the one that differed. The record must already be in
    // edit or insert state, hence the Edit() above.
    for (const auto &v : values)
        F(H, v.first)->setValue(v.second);
    // The same product as TTC in BEDCalcFields(): a price of 150 and a quantity of 3 show 450,00.
    lMontant->setText(
        QLocale(QLocale::French).toString(F(H, "PU")->AsFloat() * F(H, "QX")->AsFloat(), 'f', 2));
    rxFourChange();
}

// The edit that has the focus may not have sent editingFinished yet, so the form is copied into
// the record once more before posting. The typed number only counts for a note being inserted.
void TBED::PostHeader()
{
    edited();
    Data->PostBED(TypedDocumentNumber());
}

TDataSet *TBED::WindowDataSet(WindowData Role)
{
    return Role == WindowData::BED ? Data->BED : nullptr;
}

int TBED::PaymentThirdParty() const
{
    return F(Data->BED, "FOURNISSEUR")->AsInteger();
}

qint64 TBED::PaymentDocumentKey() const
{
    return F(Data->BED, "CODE")->AsInteger();
}

double TBED::PaymentAmount() const
{
    return F(Data->BED, "TTC")->AsFloat();
}

void TBED::PaymentsChanged()
{
    rxFourChange();
}

// The kind 7 and the field TTC must stay the same as in PaymentDocumentKind() and PaymentAmount(),
// which describe this note to the payments.
bool TBED::ShowPayments()
{
    return ShowDocumentPayments(Mvt, this, Data->BED, 7, "TTC");
}

void TBED::keyPressEvent(QKeyEvent *e)
{
    // F7 goes back and forth between tab 0, the note, and tab 1, its payments. When the payments
    // tab is hidden, the key goes to the base class like any other.
    if (e->key() == Qt::Key_F7 && PageDesBE->isTabVisible(1)) {
        PageDesBE->setCurrentIndex(PageDesBE->currentIndex() == 0 ? 1 : 0);
        return;
    }
    TDocumentEditor::keyPressEvent(e);
}

// Starts a note with its defaults only. Its number and its key are given in PostBED(), so a note
// given up before that has used neither.
void TBED::NewDocument()
{
    TDataSet *H = Data->BED;
    // Changes not yet posted to the current note are dropped before the new one is appended.
    if (Editing(H))
        H->Cancel();
    H->Append();
    F(H, "OPDATE")->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    F(H, "QX")->setAsFloat(1);
    F(H, "DETTE")->setAsInteger(1);
    F(H, "COMMERCIAL")->setAsInteger(UserCode);
    // The payment mode starts as the one of the current agent record. If no agent is at hand the
    // field stays null, and BEDBeforePost() tries again with AgentValue().
    if (DM && DM->Agents && DM->Agents->Active() && !DM->Agents->IsEmpty())
        if (TField *mp = DM->Agents->FindField(QStringLiteral("MP")))
            F(H, "MP")->setValue(mp->Value());
}

int TBED::NextDocumentNumber()
{
    return Data->NextNumber();
}

void TBED::CheckLock()
{
    Data->CanBE();
}

void TBED::PaymentsLeft()
{
    // The main window's navigator is given back to the notes when the payments are left. MF is
    // tested because this may run without a main window.
    if (MF)
        MF->SetNavigator(Navigator);
}
