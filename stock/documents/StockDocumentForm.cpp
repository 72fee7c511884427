/*
 * Builds and runs the windows of the stock documents: a search list on page 0 and, on page 1, one
 * document with its header, lines and entry row. A shared form reads the kind held by its data
 * frame to choose captions, columns and optional fields, and three subclasses supply the frame
 * plus what is their own. Reads and writes go through that frame, while the form overrides the
 * hooks of TDocumentEditor to say what to post, print or show. Header choices are refilled before
 * the header is shown, and the header is posted before whatever depends on a stored document.
 */
#include "stock/documents/StockDocumentForm.h"
#include "core/mainwindow/FirstShow.h"
#include "core/session/OptionNames.h"

#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "components/qoTypes.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineOperations.h"
#include "stock/documents/StockDocumentData.h"
#include "components/qoLookupWindow.h"
#include "documents/lineentry/LineEntryRow.h"
#include "documents/lineentry/RowDropDown.h"
#include "stock/documents/StockLineEntry.h"
#include "stock/documents/ListSearch.h"
#include "stock/documents/HiddenCosts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Frame is used in the initializer list, so it must not be null. The order of the body matters:
// the pages create the edits, the search panel and the entry row that PrepareData then fills. A
// virtual call made from here reaches this class's version, not that of a subclass whose
// constructor has yet to run.
TStockDocumentForm::TStockDocumentForm(TStockDocumentData *Frame, const QString &Caption, QWidget *parent)
    : TDocumentEditor({.Caption = Caption,
                       .NavigatorCaption = Caption,
                       .Header = Frame->dsHeader,
                       .Lines = Frame->dsLines,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    FollowChanges();
    FrameKeepsDocument();
    // The subclasses create the frame without a parent; from here on the window owns it and
    // deletes it with its other children.
    Data->setParent(this);
    // The order of these two calls fixes the page numbers: the list is 0 and the document 1, which
    // PrepareData and showEvent test for.
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    // The list page shows the documents' own columns: the products and the shared lists of
    // the entry row serve the document page, read when it is first shown.
    Data->ListOpensProducts = false;
    SharedListsWithDocumentPage();
    PrepareData();
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    Pages->setCurrentIndex(0);
    // The notes are valued at the average cost of their day.
    HideCosts(this, {QStringLiteral("CMUP"), QStringLiteral("PMP"), QStringLiteral("MHT"),
                     QStringLiteral("TotalHT")});
}

QWidget *TStockDocumentForm::buildList()
{
    const StockDocumentKind &kind = Data->Kind();
    // A named buffer, because constData() points into it: a temporary would be gone at the end of
    // its statement, before ListPage reads the column title.
    const QByteArray counterpart = kind.CounterpartTitle.toUtf8();
    QList<GridColumn> documents{{"PRINTED", "", 24}, {"NUMERO", "N°", 70}, {"OPDATE", "Date", 90}};
    if (kind.CounterpartInList)
        documents.append({"Structure", counterpart.constData(), 220});
    documents.append(
        {{"TotalHT", "Total HT", 100}, {"DT", "Date et heure", 140}, {"EtabliPar", "Etabli par", 140}});
    QWidget *page = ListPage(kind.ListTitle, Grille, documents,
                             {{"REF", "Référence", 100}, {"D", "Désignation", 260}, {"QTE", "Quantité", 80}});
    // Grille is null until ListPage has built the list, so the sorting can be set up no earlier
    // than this.
    SortByNumberOrDate(Grille, Data->Header);
    // Index 0 puts the search panel above what ListPage laid out. The cast is not checked at run
    // time: the page's layout has to be a QBoxLayout.
    static_cast<QBoxLayout *>(page->layout())->insertLayout(0, buildSearchPanel(page));
    return page;
}

// Builds the criteria row over the frame's search record. A search lists again through the kind's
// template, then shows the header of the document the list now stands on. The panel makes the two
// date edits; the form keeps pointers to them.
QLayout *TStockDocumentForm::buildSearchPanel(QWidget *Page)
{
    m_search = new TListSearch(Page, Data->Criteria, Data->Header, [this] {
        Data->FindCriteria();
        ShowHeader();
    });
    m_search->AddNumber(QStringLiteral("N° du document :"));
    m_search->AddPeriod(QStringLiteral("Date du document comprise entre le :"), QStringLiteral("et le :"));
    eDebut = m_search->eDebut;
    eFin = m_search->eFin;
    const QString counterpart = Data->Kind().CounterpartCriterion;
    // A kind without a counterpart criterion leaves eCritere null, which PrepareData checks before
    // filling it.
    if (!counterpart.isEmpty())
        eCritere = m_search->AddChoice(QStringLiteral("eCritere"), counterpart);
    eProduitCritere = m_search->AddProduct(QStringLiteral("eProduitCritere"));
    m_search->Row->addStretch();
    return m_search->Row;
}

// Lays out the page from top to bottom: header, order and multiplier row, tabs with the lines,
// then the carrier fields. The kind decides which optional widgets exist, so bDot, eDATEBC and
// eEtabliPar stay null when it has no use for them.
QWidget *TStockDocumentForm::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    NumberEdit(page);
    DateEdit(page);
    Multiplicateurs = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), page);
    Multiplicateurs->setObjectName(QStringLiteral("Multiplicateurs"));
    const StockDocumentKind &kind = Data->Kind();
    eSTRUCTURE = FieldChoice(page, kind.CounterpartControl, kind.CounterpartField);
    eSTRUCTURE->setMinimumWidth(200);

    head->addWidget(new QLabel(QStringLiteral("N°"), page));
    head->addWidget(eCODE);
    head->addWidget(new QLabel(kind.DateCaption, page));
    head->addWidget(eDate);
    head->addWidget(new QLabel(kind.CounterpartCaption, page));
    head->addWidget(eSTRUCTURE);
    if (!kind.OriginField.isEmpty()) {
        // The goods leave the company's own stock unless a depot, unit or delegate is chosen.
        bDot = FieldChoice(page, QStringLiteral("bDot"), kind.OriginField, 0);
        bDot->setMinimumWidth(160);
        head->addWidget(new QLabel(QStringLiteral("Origine"), page));
        head->addWidget(bDot);
    }
    head->addStretch();
    v->addLayout(head);
    // The order behind the document, then how quantities are typed.
    auto *head2 = new QHBoxLayout;
    if (kind.CarrierFields) {
        head2->addWidget(HeaderEdit(page, Data->dsHeader, "BC", "BC N° :", 60));
        eDATEBC = FieldDate(page, QStringLiteral("DATEBC"), QStringLiteral("DATEBC"));
        head2->addWidget(new QLabel(QStringLiteral("du"), page));
        head2->addWidget(eDATEBC);
    }
    head2->addWidget(Multiplicateurs);
    head2->addStretch();
    v->addLayout(head2);

    auto *lines = new TProGrid(page);
    GrilleLines = lines;
    lines->setObjectName(QStringLiteral("GrilleBS"));
    lines->setDataSource(Data->dsLines);
    lines->setToolTip(kind.LinesHint);
    // Three sets of leading columns: with the place and assignment when the depot is chosen per
    // line, with the nature when there is an assignment field alone, else reference and
    // designation. REF comes first in all three, and ApplySearchField relies on that when it
    // changes column 0.
    if (Data->Kind().WithDepot)
        AddGridColumns(lines, {{"REF", "Référence", 100},
                               {"D", "Désignation", 240},
                               {"eDEPOT", "Lieu de déstockage", 130},
                               {"eDestination", "Affectation", 130}});
    else if (!kind.AssignmentField.isEmpty())
        AddGridColumns(lines,
                       {{"REF", "Réf.", 100}, {"D", "Désignation", 240}, {"eDestination", "Nature", 150}});
    else
        AddGridColumns(lines, {{"REF", "Réf.", 100}, {"D", "Désignation", 240}});
    AddGridColumns(lines, {{"LotNumber", "N° de lot", 90},
                           {"QTE", "Quantité", 80},
                           {"MX", "Mult. Qté", 60},
                           {"PMP", "PMP", 80},
                           {"MHT", "Montant HT", 100}});
    DetailsTabs = new QTabWidget(page);
    DetailsTabs->setObjectName(QStringLiteral("DetailsTabs"));
    auto *linesPage = new QWidget;
    auto *lv = new QVBoxLayout(linesPage);
    lv->setContentsMargins(0, 0, 0, 0);
    lines->setParent(linesPage);
    lv->addWidget(lines, 1);
    DetailsTabs->addTab(linesPage, QStringLiteral("Détails du bon"));
    v->addWidget(DetailsTabs, 1);
    // The entry row works on the lines grid and reads the multiplier box, so both must exist by
    // now. Row, Entry and Minus are taken from it for the base editor's use.
    StockLine = new TStockLineEntry(Data, lines, Multiplicateurs, this);
    // Confirming a typed line is routed through the window's ConfirmTyped instead of being run by
    // the entry row itself.
    StockLine->Run = [this](const TLineConfirm &Confirm) { return ConfirmTyped(Confirm); };
    Row = StockLine->Row;
    KeepTyped(Row);
    Entry = Row->Keys();

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Détails du bon"), page));
    AddNewLineButton(page, bar);
    // Write-off reports search their products by reference only.
    if (Data->Kind().WithDepot || Data->Kind().CounterpartField == QLatin1String("UNIT"))
        AddSearchFieldButton(page, bar);
    bar->addStretch();
    // The bar belongs to the lines' tab, not to the page, so it goes out of sight with the lines
    // when another tab is chosen.
    lv->addLayout(bar);
    Minus = StockLine->Minus;
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete | TLineOperations::Move, bar);
    if (kind.CarrierFields) {
        auto *foot = new QHBoxLayout;
        eEtabliPar = HeaderEdit(page, Data->dsHeader, "EtabliPar", "Document établi par :", 140);
        // Shown for information: it can be neither typed in nor reached with Tab or a click.
        eEtabliPar->setReadOnly(true);
        eEtabliPar->setFocusPolicy(Qt::NoFocus);
        foot->addWidget(eEtabliPar);
        foot->addWidget(HeaderEdit(page, Data->dsHeader, "CHAUFFEUR", "Enlevées par :"));
        foot->addWidget(HeaderEdit(page, Data->dsHeader, "MATRICULE", "Matricule :"));
        v->addLayout(foot);
    }
    return page;
}

// Refills the combos with codes as item data. Signals are blocked so that clearing and filling do
// not pass for a choice by the operator. The former selection is lost on the way, which is why the
// callers all run ShowHeader afterwards to show the document's own values again.
void TStockDocumentForm::FillChoices()
{
    const auto fill = [](QComboBox *Combo, const TStockDocumentData::Choices &Choices) {
        const QSignalBlocker b(Combo);
        Combo->clear();
        for (const auto &[code, label] : Choices)
            Combo->addItem(label, code);
    };
    fill(eSTRUCTURE, Data->CounterpartChoices());
    if (bDot)
        fill(bDot, TStockDocumentData::PlaceChoices());
}

void TStockDocumentForm::DocumentPageShown()
{
    // The header's lists are the document page's: the places goods leave are read from the
    // whole third-party file.
    FillChoices();
    ShowHeader();
}

void TStockDocumentForm::showEvent(QShowEvent *Event)
{
    TDocumentEditor::showEvent(Event);
    // What was created in other windows meanwhile can be chosen; the document shows its own.
    if (Pages->currentIndex() == 1)
        Guarded([this] {
            FillChoices();
            ShowHeader();
        });
}

// Runs at construction and again when another fiscal year is opened. The order counts: the date
// limits and lists are renewed first, then the documents of the year are listed, and the header is
// shown last, once there is a current document to show.
void TStockDocumentForm::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // On the list page the header's choices are left alone: DocumentPageShown fills them when they
    // are needed.
    if (Pages->currentIndex() == 1)
        FillChoices();
    StockLine->FillLists();
    if (eCritere) {
        eCritere->clear();
        // Code 0 is the "none" choice of a document; in the search it stands for no restriction,
        // so its label is replaced. With the criterion UNIT it reads "Toutes les unités",
        // otherwise "Tous (Toutes)", and the other codes keep their own label.
        for (const auto &[code, label] : Data->CounterpartChoices())
            eCritere->addItem(code == 0 ? (Data->Kind().CounterpartCriterion == QLatin1String("UNIT")
                                               ? QStringLiteral("Toutes les unités")
                                               : QStringLiteral("Tous (Toutes)"))
                                        : label,
                              code);
    }
    m_search->ShowFiscalYear();
    Data->OpenList(FiscalYearStart(), FiscalYearEnd());
    ShowHeader();
}

void TStockDocumentForm::ShowHeader()
{
    eSTRUCTURE->setEnabled(ShowHeaderFields());
}

// FollowDetails rather than OpenDetails: lines already read for this document since the list was
// last read are not read a second time.
void TStockDocumentForm::OpenLines()
{
    Data->FollowDetails();
}

void TStockDocumentForm::NewDocument()
{
    Data->NewDocument();
}

int TStockDocumentForm::NextDocumentNumber()
{
    return Data->MaxNumber();
}

// PrepareDelete is evaluated first, so a locked document is refused before the question is asked.
// The deletion itself is handed over as a callback.
bool TStockDocumentForm::DeleteDocument()
{
    return DeleteAsked(Data->PrepareDelete(), Data->Kind().DeleteQuestion,
                       [this] { Data->DeleteDocument(); });
}

void TStockDocumentForm::PrintDocument()
{
    // A header still being edited is posted through the window, which passes on the number typed
    // in eCODE; the frame's PrintRequest has no access to that edit.
    if (Data->Header->State() == dsInsert || Data->Header->State() == dsEdit)
        PostHeader();
    RunReport(Data->PrintRequest());
}

void TStockDocumentForm::SyncEntry()
{
    StockLine->Sync();
}

void TStockDocumentForm::GoToNewLine()
{
    // The lines of a new document belong to a stored header.
    if (Data->Header->State() == dsInsert)
        PostHeader();
    StockLine->GoToNewLine();
    (OptTypeGest[Gest::NewLineOnDesignation] ? StockLine->eD : StockLine->eREF)->setFocus();
}

// The typed number counts for a new document, which takes it when stored.
void TStockDocumentForm::PostHeader()
{
    Data->PostHeader(TypedDocumentNumber());
}

// An empty list, or the number the document already has, ends here: with NUMERO 12, entering 12
// again does nothing, while 15 goes on to the base editor.
void TStockDocumentForm::NumberEntered(int Number)
{
    TDataSet *h = Data->Header;
    if (h->IsEmpty() || Number == h->FieldByName(QStringLiteral("NUMERO"))->AsInteger())
        return;
    TDocumentEditor::NumberEntered(Number);
}

void TStockDocumentForm::NavigatorAction(int Index, bool &Continue)
{
    TDocumentEditor::NavigatorAction(Index, Continue);
    // After what the window did itself (not a move the navigator makes), the number again.
    if (!Continue)
        eCODE->setFocus();
}

// Item 1 switches the first column to REF_O; the other values give REF. The lines grid and the
// drop-down list change together, and a grid that is missing or has no columns yet is passed over.
void TStockDocumentForm::ApplySearchField(int Item)
{
    StockLine->SetSearchField(Item);
    // The first column shows what the reference edit searches (the reference for a barcode).
    for (TProGrid *g : {GrilleLines, static_cast<TProGrid *>(StockLine->DropDown)})
        if (g && g->Columns().Count() > 0)
            g->Columns().GetItem(0)->setFieldName(Item == 1 ? QStringLiteral("REF_O")
                                                            : QStringLiteral("REF"));
}

bool TStockDocumentForm::CanCloseTab()
{
    return StockLine->ConfirmPending();
}

void TStockDocumentForm::closeEvent(QCloseEvent *Event)
{
    // A line still being typed is posted; a refusal is shown and the window stays open.
    bool ok = true;
    // ok is cleared on entry and set again on the last line, so an exception or an unconfirmed
    // entry row leaves it false. The row comes first because confirming it can write a line; the
    // line and then the header are posted after it.
    Guarded([&] {
        ok = false;
        if (!StockLine->ConfirmPending())
            return;
        Data->PostLine();
        PostHeader();
        ok = true;
    });
    if (!ok) {
        Event->ignore();
        return;
    }
    // Reached when the close is certain: a refused one has returned above and stores nothing.
    StorePlacement();
    QWidget::closeEvent(Event);
}

// Adds a second tab for the signatories to the shared window, with its own grid and two edits.
// Enter in the first edit moves to the second, and Enter there stores the signatory and returns to
// the first for the next one.
TPV_F::TPV_F(QWidget *parent) : TStockDocumentForm(new TData_PV, QStringLiteral("PV de sortie"), parent)
{
    setObjectName(QStringLiteral("TPV_F"));
    // The cast holds because this constructor itself handed a TData_PV to the base.
    auto *pv = static_cast<TData_PV *>(Data);
    DetailsTabs->setTabText(0, QStringLiteral("Détails du PV"));
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("   Signataires du PV "), page));
    auto *grid = new TProGrid(page);
    grid->setObjectName(QStringLiteral("Signataires_G"));
    grid->setDataSource(pv->dsSignataires);
    AddGridColumns(grid, {{"SIGNATAIRE", "Signataire", 260}, {"QUALITY", "Qualité", 220}});
    v->addWidget(grid, 1);
    auto *row = new QHBoxLayout;
    eSignataire = new QLineEdit(page);
    eSignataire->setObjectName(QStringLiteral("eSignataire"));
    eSignataire->setPlaceholderText(QStringLiteral("Signataire"));
    eQualite = new QLineEdit(page);
    eQualite->setObjectName(QStringLiteral("eQualite"));
    eQualite->setPlaceholderText(QStringLiteral("Qualité"));
    auto *minus = new QPushButton(QStringLiteral("Supprime cette ligne"), page);
    minus->setObjectName(QStringLiteral("MinusSignataires"));
    row->addWidget(eSignataire);
    row->addWidget(eQualite);
    row->addWidget(minus);
    v->addLayout(row);
    DetailsTabs->addTab(page, QStringLiteral("Signataires"));
    connect(eSignataire, &QLineEdit::returnPressed, this, [this] { eQualite->setFocus(); });
    // The name is required and sends the focus back when blank; the quality may stay empty.
    connect(eQualite, &QLineEdit::returnPressed, this, GuardSlot([this, pv] {
                if (eSignataire->text().trimmed().isEmpty()) {
                    eSignataire->setFocus();
                    return;
                }
                // The report must be stored before a signatory is appended to it.
                PostHeader();
                TDataSet *s = pv->Signataires;
                s->Append();
                s->FieldByName(QStringLiteral("SIGNATAIRE"))->setAsString(eSignataire->text().trimmed());
                s->FieldByName(QStringLiteral("QUALITY"))->setAsString(eQualite->text().trimmed());
                // A refused row is cancelled so that the dataset does not stay in insert state,
                // then the exception goes on to GuardSlot. The edits are cleared further down, so
                // after a refusal the typed text is still there to correct.
                try {
                    s->Post();
                } catch (...) {
                    if (s->State() != dsBrowse)
                        s->Cancel();
                    throw;
                }
                eSignataire->clear();
                eQualite->clear();
                eSignataire->setFocus();
            }));
    connect(minus, &QPushButton::clicked, this, GuardSlot([pv] {
                TDataSet *s = pv->Signataires;
                if (s->IsEmpty())
                    return;
                if (MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce signataire ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes)
                    s->Delete();
            }));
    // Showing the signatories stores the report first.
    connect(DetailsTabs, &QTabWidget::currentChanged, this, GuardSlot([this](int i) {
                // Tab 0 holds the lines and tab 1 the signatories, in the order they were added.
                if (i == 1)
                    PostHeader();
            }));
}

// The shared window over a TData_CF, with an export button in the corner of the tab bar, where it
// stays in view whichever tab is shown. The button takes no focus, so clicking it leaves the
// cursor where the operator was typing.
TBonDeCessionF::TBonDeCessionF(QWidget *parent)
    : TStockDocumentForm(new TData_CF, QStringLiteral("Bon de cession faite"), parent)
{
    setObjectName(QStringLiteral("TBonDeCessionF"));
    KeepPlacement(QStringLiteral("CF"));
    Navigator->setCaption(QStringLiteral("Cessions faites"));
    auto *exp = new QPushButton(QStringLiteral("Exporter dans un fichier"), this);
    exp->setObjectName(QStringLiteral("Exporter"));
    exp->setFocusPolicy(Qt::NoFocus);
    DetailsTabs->setCornerWidget(exp);
    connect(exp, &QPushButton::clicked, this, GuardSlot([this] { Export(); }));
}

// An empty note is refused before the operator is asked for a file name. The casts to TData_CF
// hold because the constructor created that frame.
void TBonDeCessionF::Export()
{
    static_cast<TData_CF *>(Data)->CheckExportable();
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter ..."), QString(),
                                                QStringLiteral("Fichiers Export(*.Exp)"));
    // Cancelling the dialog gives an empty name, and nothing is written.
    if (file.isEmpty())
        return;
    // The extension is added when the name has none: "unit" becomes "unit.Exp". Whatever follows
    // the last dot counts as one, so "unit.12" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".Exp");
    static_cast<TData_CF *>(Data)->ExportTo(file);
}

// Adds no widget of its own: the kind set by TData_BS shapes the shared window, and this class
// gives it its object name and the key its placement is kept under.
TBonDeSortie::TBonDeSortie(QWidget *parent)
    : TStockDocumentForm(new TData_BS, QStringLiteral("Bon de sortie"), parent)
{
    setObjectName(QStringLiteral("TBonDeSortie"));
    KeepPlacement(QStringLiteral("BS"));
}
