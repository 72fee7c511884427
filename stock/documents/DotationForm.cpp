/*
 * Puts the internal transfer notes on screen: a list page with its search row, and a document page
 * with header fields, lines grid and entry row, over a TDOTDM that does the storing. Both pages
 * must exist before PrepareData fills them. A line typed in the entry row goes from Row->Confirm
 * to ConfirmCF, and the header is shown again once the line is stored. Searches go through find
 * and a change of year through PrepareData; both finish in listed, which brings the registrations,
 * the voucher filter and the header up to date.
 */
#include "stock/documents/DotationForm.h"

#include "documents/editor/LineOperations.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "documents/editor/DocumentWidgets.h"
#include "stock/documents/DotationData.h"
#include "stock/documents/ListSearch.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/QueriesXI.h"
#include "documents/lineentry/LineEntryRow.h"
#include "stock/documents/HiddenCosts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

TDotation::TDotation(QWidget *parent) : TDotation(new TDOTDM, parent) {}

// The frame is created by the delegating constructor because the base class needs its data sources
// before Data is initialised, which is why this list reads from Frame. Data then becomes a child
// of the window and is destroyed with it.
TDotation::TDotation(TDOTDM *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Transferts inetrnes"),
                       .NavigatorCaption = QStringLiteral("Bon de dotation commercial"),
                       .Header = Frame->dsDotations,
                       .Lines = Frame->dsDetailsDotation,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    FollowChanges();
    FrameKeepsDocument();
    Data->setParent(this);
    setObjectName(QStringLiteral("TDotation"));
    Pages->setObjectName(QStringLiteral("MP"));
    // The statements the folder's data script holds run at each opening.
    TDOTDM::RunDataScript(ExeFolder + QStringLiteral("Scripts.sql"));
    // The list takes index 0 and the document index 1. PrepareData follows because it uses
    // m_search from the first page and eDate and the place boxes from the second.
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    PrepareData();
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    Pages->setCurrentIndex(0);
    HideCosts(this, {QStringLiteral("CMUP"), QStringLiteral("PMP")});
}

QWidget *TDotation::buildList()
{
    QWidget *page = ListPage(QString(), GDotations,
                             {{"BE", "Bon d'enlèvement", 110},
                              {"NUMERO", "N°", 60},
                              {"OPDATE", "Date", 90},
                              {"rsOrigine", "Origine", 150},
                              {"rsDestination", "Destination", 150},
                              {"MATRICULE", "Matricule", 100},
                              {"CHAUFFEUR", "Chauffeur", 120}},
                             {{"REF", "Référence", 100},
                              {"D", "Désignation", 240},
                              {"QTE", "Quantité reçue", 90},
                              {"MHT", "Montant HT", 100}});
    GDotations->setObjectName(QStringLiteral("GDotations"));

    m_search = new TListSearch(page, Data->Criteria, Data->Dotations, [this] { find(); });
    m_search->AddNumber(QStringLiteral("N° :"));
    m_search->Row->addWidget(new QLabel(QStringLiteral("Origine :"), page));
    eOrigineCritere =
        m_search->AddChoice(QStringLiteral("eOrigineCritere"), QStringLiteral("ORIGINE"), false);
    m_search->Row->addWidget(new QLabel(QStringLiteral("Destination :"), page));
    eDestinationCritere =
        m_search->AddChoice(QStringLiteral("eDestinationCritere"), QStringLiteral("DESTINATION"), false);
    m_search->AddPeriod(QStringLiteral("Date :"), QStringLiteral("au :"));
    // The words of the voucher filter the notes already read.
    eBECritere = new QLineEdit(page);
    eBECritere->setObjectName(QStringLiteral("eBECritere"));
    // Filtering can change which note is current, so the header is shown again after it.
    connect(eBECritere, &QLineEdit::textChanged, this, GuardSlot([this](const QString &Text) {
                ApplyWordsFilter(Data->Dotations, QStringLiteral("BE"), Text);
                ShowHeader();
            }));
    m_search->Row->addWidget(new QLabel(QStringLiteral("Bon d'enlèvement :"), page));
    m_search->Row->addWidget(eBECritere);
    m_search->Row->addWidget(new QLabel(QStringLiteral("Matricule :"), page));
    eMatriculeCritere =
        m_search->AddChoice(QStringLiteral("eMatriculeCritere"), QStringLiteral("MATRICULE"), false);
    m_search->Row->addStretch();
    static_cast<QBoxLayout *>(page->layout())->insertLayout(0, m_search->Row);
    return page;
}

void TDotation::find()
{
    m_shownCode = 0;
    Data->FindCriteria();
    listed();
}

void TDotation::listed()
{
    // FindCriteria reads the registrations again, so the boxes are refilled from them. The header
    // comes last, once the filter has settled which note is current.
    fillRegistrations();
    // The notes read again keep to the voucher's words.
    if (!eBECritere->text().isEmpty())
        ApplyWordsFilter(Data->Dotations, QStringLiteral("BE"), eBECritere->text());
    ShowHeader();
}

// Fills the search box with the stored registrations, and the note's box with those plus the ones
// typed in this window. The known list keeps a typed registration from appearing twice once it is
// stored too: with AB1 stored and AB1 and CD2 typed, the note's box gets the blank entry, AB1 and
// CD2.
void TDotation::fillRegistrations()
{
    QList<QPair<QString, QVariant>> items{{QString(), QVariant()}};
    QStringList known;
    if (DM && DM->MX && DM->MX->Active())
        for (DM->MX->First(); !DM->MX->Eof(); DM->MX->Next())
            if (const QString m = DM->MX->FieldByName(QStringLiteral("MATRICULE"))->AsString();
                !m.isEmpty()) {
                items.append({m, m});
                known << m;
            }
    FillChoices(eMatriculeCritere, items);
    if (!eVehicule)
        return;
    for (const QString &m : std::as_const(m_newRegistrations))
        if (!known.contains(m)) {
            items.append({m, m});
            known << m;
        }
    FillChoices(eVehicule, items);
    showRegistration();
}

void TDotation::showRegistration()
{
    if (!eVehicule)
        return;
    // The note's registration stays shown even when no list holds it (typed elsewhere).
    const QString m =
        Data->Dotations->Active() && (!Data->Dotations->IsEmpty() || Data->Dotations->State() == dsInsert)
            ? Data->Dotations->FieldByName(QStringLiteral("MATRICULE"))->AsString()
            : QString();
    // Signals are blocked because this displays the note's value and must not pass for a choice. A
    // registration missing from the box is appended, so the index set below is valid.
    const QSignalBlocker block(eVehicule);
    int i = eVehicule->findText(m);
    if (i < 0) {
        eVehicule->addItem(m, m);
        i = eVehicule->count() - 1;
    }
    eVehicule->setCurrentIndex(i);
}

void TDotation::newRegistration()
{
    TDataSet *note = Data->Dotations;
    if (!note->Active() || (note->IsEmpty() && note->State() != dsInsert))
        return;
    QString typed;
    if (!AskNote(QStringLiteral("Nouveau matricule"), typed, false) || typed.trimmed().isEmpty())
        return;
    typed = typed.trimmed();
    if (!m_newRegistrations.contains(typed))
        m_newRegistrations << typed;
    // The note is written first: fillRegistrations ends in showRegistration, which selects what
    // MATRICULE holds.
    Data->SetRegistration(typed);
    fillRegistrations();
}

// First arrives by value, and the depots are appended after its fixed entries. Depot code 0 has to
// be left out because in the destination box the value 0 already means ATELIER.
void TDotation::fillPlaces(QComboBox *Which, QList<QPair<QString, QVariant>> First)
{
    if (DM && DM->Depots) {
        if (!DM->Depots->Active())
            DM->Depots->Open();
        for (DM->Depots->First(); !DM->Depots->Eof(); DM->Depots->Next())
            if (DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger() != 0) // 0: the own stock
                First.append({DM->Depots->FieldByName(QStringLiteral("DEPOT"))->AsString(),
                              DM->Depots->FieldByName(QStringLiteral("CODE"))->AsInteger()});
    }
    FillChoices(Which, First);
}

void TDotation::RefreshData()
{
    // The workshop is offered as a destination but not as an origin. In the search boxes Tous
    // carries a null value, which keeps it distinct from place 0.
    fillPlaces(eOrigine, {{QStringLiteral("Stock"), OwnStock}});
    fillPlaces(eDestination, {{QStringLiteral("Stock"), OwnStock}, {QStringLiteral("ATELIER"), 0}});
    for (QComboBox *c : {eOrigineCritere, eDestinationCritere})
        fillPlaces(c, {{QStringLiteral("Tous"), QVariant()}});
}

QWidget *TDotation::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    NumberEdit(page);
    NumberBelowOneLeftToFrame(); // the next number of the kind when below 1
    DateEdit(page);
    // No place is the own stock, 0 the workshop.
    eOrigine = FieldChoice(page, QStringLiteral("eOrigine"), QStringLiteral("ORIGINE"), OwnStock);
    eDestination = FieldChoice(page, QStringLiteral("eDestination"), QStringLiteral("DESTINATION"), OwnStock);
    Multiplicateurs = new QCheckBox(QStringLiteral("&Multiplicateurs"), page);
    Multiplicateurs->setObjectName(QStringLiteral("Multiplicateurs"));
    Multiplicateurs->setToolTip(
        QStringLiteral("Cochez cette case si vous désirez que la quantité soit multipliée par le "
                       "multiplicateur de quantitités defini dans la fiche produit"));
    head->addWidget(new QLabel(QStringLiteral("N°"), page));
    head->addWidget(eCODE);
    head->addWidget(new QLabel(QStringLiteral("Date du bon"), page));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Origine :"), page));
    head->addWidget(eOrigine);
    head->addWidget(new QLabel(QStringLiteral("Destination :"), page));
    head->addWidget(eDestination);
    head->addWidget(HeaderEdit(page, Data->dsDotations, "NBC", "BC N° :", 50));
    head->addWidget(new QLabel(QStringLiteral(" du :"), page));
    head->addWidget(FieldDate(page, QStringLiteral("eDATEBC"), QStringLiteral("DATEBC")));
    head->addWidget(Multiplicateurs);
    v->addLayout(head);

    v->addWidget(new QLabel(QStringLiteral("Détails du Bon"), page));
    DCFGrid = new TProGrid(page);
    DCFGrid->setObjectName(QStringLiteral("DCFGrid"));
    DCFGrid->setDataSource(Data->dsDetailsDotation);
    AddGridColumns(DCFGrid, {{"REF", "Référence", 100},
                             {"D", "Désignation", 230},
                             {"MQX", "Mult. Qté", 60},
                             {"QTE", "Quantité reçue", 90},
                             {"QE", "Quantité livrée", 90},
                             {"QL", "Unité de transport", 90},
                             {"TRANSPORT", "Frais de transport", 100},
                             {"eLot", "N° de lot", 90},
                             {"ExpDate", "Date d'Exp.", 80},
                             {"PUHT", "Prix HT", 80},
                             {"MHT", "Montant HT", 100}});
    v->addWidget(DCFGrid, 1);
    Row = new TLineEntryRow(DCFGrid, Data->Produits, QStringLiteral("rxRef"), QStringLiteral("rxD"),
                            QStringLiteral("QTE"), QStringLiteral("D"), this);
    // The row's price edit serves for the transport cost here, which is why Confirm copies E.Price
    // into Transport.
    Row->AddPrice(QStringLiteral("PUEdit"), QStringLiteral("TRANSPORT"));
    // The order of the two middle edits has to match the positions Confirm reads in E.Middle: 0
    // for the quantity delivered, 1 for the transport units.
    DeliveredEdit = Row->AddMiddleEdit(QStringLiteral("eQX"), QStringLiteral("QE"));
    Row->AddMiddleEdit(QStringLiteral("eQL"), QStringLiteral("QL"));
    Row->IsNewRow = [this] { return Data->IsPlaceholder(); };
    // A note being inserted can count as empty, so its state is checked too; otherwise its first
    // line could not be typed.
    Row->Editable = [this] { return !Data->Dotations->IsEmpty() || Data->Dotations->State() == dsInsert; };
    Minus = Row->Minus;
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete);
    Row->Confirm = [this](const ProductEntry &E) {
        // DeliveredShown keeps its default of true, so ConfirmCF refuses a delivered quantity of 0
        // or less, even when the quantity itself is left blank to take the whole stock.
        DotationEntry d;
        d.Produit = E.Produit;
        d.SearchEmpty = E.SearchEmpty;
        d.Quantity = E.Quantity;
        d.Delivered = E.Middle.value(0);
        d.TransportUnits = E.Middle.value(1);
        d.Transport = E.Price;
        d.UseMultipliers = Multiplicateurs->isChecked();
        // The callback receives the answers so that ConfirmCF can be run again on the same typed
        // values once the lot is chosen. A result that is not stored returns false and skips the
        // header refresh.
        if (!ConfirmTyped([&](const TLineAnswers &Answers) {
                 d.Answers = Answers;
                 return Data->ConfirmCF(d, TypedDocumentNumber());
             }).stored())
            return false;
        ShowHeader();
        return true;
    };
    KeepTyped(Row);
    Entry = Row->Keys();
    auto *foot = new QHBoxLayout;
    foot->addWidget(HeaderEdit(page, Data->dsDotations, "MHT", "Total HT :", 70));
    foot->addWidget(HeaderEdit(page, Data->dsDotations, "CHAUFFEUR", "Enlevée par :", 90));
    foot->addWidget(HeaderEdit(page, Data->dsDotations, "BE", "N° du bon d'enlèvement :", 150));
    foot->addWidget(new QLabel(QStringLiteral("Matricule :"), page));
    eVehicule = new QComboBox(page);
    eVehicule->setObjectName(QStringLiteral("eVehicule"));
    eVehicule->setMinimumWidth(140);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so showing a note does
    // not write its registration back.
    connect(eVehicule, &QComboBox::activated, this,
            GuardSlot([this](int) { Data->SetRegistration(eVehicule->currentText()); }));
    foot->addWidget(eVehicule);
    eVehiculeNew = new QToolButton(page);
    eVehiculeNew->setObjectName(QStringLiteral("eVehiculeNew"));
    eVehiculeNew->setText(QStringLiteral("+"));
    eVehiculeNew->setToolTip(QStringLiteral("Nouveau matricule"));
    connect(eVehiculeNew, &QToolButton::clicked, this, GuardSlot([this] { newRegistration(); }));
    foot->addWidget(eVehiculeNew);
    v->addLayout(foot);
    return page;
}

// Ties the Delivered refusal of ConfirmCF to the edit that has to be corrected; other fields are
// left to the base class.
QWidget *TDotation::LineFieldEdit(TLineField Field) const
{
    return Field == TLineField::Delivered ? DeliveredEdit : TDocumentEditor::LineFieldEdit(Field);
}

// Runs at construction and again when the fiscal year changes. The date range and the place boxes
// are set before the list opens, so the header that listed shows already meets the new year's
// bounds and choices.
void TDotation::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    RefreshData();
    m_shownCode = 0;
    m_search->ShowFiscalYear();
    Data->OpenList(FiscalYearStart(), FiscalYearEnd());
    listed();
}

// Selects a place from code as if the operator had picked it: setCurrentIndex does not emit
// activated, so the signal is emitted by hand for the slots that listen to it. A place missing
// from the box changes nothing.
void TDotation::SetPlace(QComboBox *Which, int Place)
{
    const int i = Which->findData(Place);
    if (i < 0)
        return;
    Which->setCurrentIndex(i);
    emit Which->activated(i);
}

void TDotation::ShowHeader()
{
    const bool any = ShowHeaderFields();
    eOrigine->setEnabled(any);
    eDestination->setEnabled(any);
    eVehicule->setEnabled(any);
    eVehiculeNew->setEnabled(any);
    showRegistration();
}

void TDotation::OpenLines()
{
    Data->OpenDetails();
}

void TDotation::NewDocument()
{
    Data->NewNote();
    // Multipliers start ticked for each new note, whatever was chosen for the previous one.
    Multiplicateurs->setChecked(true);
}

int TDotation::NextDocumentNumber()
{
    // This is a proposal and reserves nothing; the number is fixed when PostDotation stores the
    // note.
    return Data->GetNext();
}

bool TDotation::DeleteDocument()
{
    // PrepareDelete answers Nothing for an empty list, a case DeleteNote does not test for itself.
    return DeleteAsked(Data->PrepareDelete(), TDOTDM::DeleteQuestion, [this] { Data->DeleteNote(); });
}

void TDotation::PrintDocument()
{
    RunReport(Data->PrintRequest());
}

void TDotation::SyncEntry()
{
    Row->Sync();
}

void TDotation::GoToNewLine()
{
    Row->GoToNewLine();
}

void TDotation::PostHeader()
{
    // The typed number counts for a note being inserted, where a value below 1 takes the next
    // number; a stored note keeps its own. The header is shown again to display the result, unless
    // PostDotation throws because both places are the same.
    Data->PostDotation(TypedDocumentNumber());
    ShowHeader();
}
