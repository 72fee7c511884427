/*
 * Shows the received transfers in a two-page window: page 0 lists and searches the notes, page 1
 * edits one note with its lines. The window holds widgets and wiring, while reading, checking and
 * storing go through the TCRData it owns, whose data sources feed the header edits and the line
 * grid. The constructor builds both pages, then PrepareData loads the fiscal year, and it runs
 * again when another year is opened. Confirming a line, importing and posting the header each hand
 * TCRData the typed document number and then call ShowHeader to bring the page up to date.
 */
#include "stock/documents/CRForm.h"

#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/LineComment.h"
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
#include "stock/documents/CRData.h"
#include "stock/documents/ListSearch.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/lineentry/LineEntryRow.h"
#include "stock/documents/HiddenCosts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// Delegates so that the TCRData exists before the base class is built: the base takes its data
// sources and product list as construction arguments.
TCRF::TCRF(QWidget *parent) : TCRF(new TCRData, parent) {}

// Frame must not be null, because its members are read in the initialiser list before the body
// runs.
TCRF::TCRF(TCRData *Frame, QWidget *parent)
    : TDocumentEditor({.Caption = QStringLiteral("Cessions reçues"),
                       .NavigatorCaption = QStringLiteral("Cessions reçues"),
                       .Header = Frame->dsCR,
                       .Lines = Frame->dsDetailsBE,
                       .Produits = Frame->Produits},
                      parent),
      Data(Frame)
{
    FollowChanges();
    FrameKeepsDocument();
    // From here the window owns the data object and destroys it with its other children.
    Data->setParent(this);
    setObjectName(QStringLiteral("TCRF"));
    // The order fixes the page numbers: the list is 0 and the document 1, which PrepareData relies
    // on when it tests the current index.
    Pages->addWidget(buildList());
    Pages->addWidget(buildDocument());
    KeepPlacement(QStringLiteral("CR"));
    // The list page shows the notes' own columns: the products and the shared lists of the
    // entry row serve the document page, read when it is first shown.
    Data->ListOpensProducts = false;
    SharedListsWithDocumentPage();
    // Both pages must exist by now, since this fills the search row, the unit choices and the date
    // edit. ListOpensProducts must be set already, as the list is opened in here.
    PrepareData();
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
    Pages->setCurrentIndex(0);
    // The prices the ceding unit gave stay: they are what the goods come in at.
    HideCosts(this, {QStringLiteral("CMUP")});
}

namespace
{
// The units of the company by Field (their name, or their code), after Any (code 0), in the
// order of what the list shows, so that the first letters typed find their unit.
void fillUnits(QComboBox *Which, const QString &Any, const QString &Field = QStringLiteral("RSOUNOM"))
{
    // Without a data module the choice still gets its Any entry. Otherwise the shared unit list is
    // opened if needed and walked from first to last, which moves its current record.
    QList<QPair<QString, QVariant>> units;
    if (DM && DM->Units) {
        if (!DM->Units->Active())
            DM->Units->Open();
        for (DM->Units->First(); !DM->Units->Eof(); DM->Units->Next())
            units.append({DM->Units->FieldByName(Field)->AsString(),
                          DM->Units->FieldByName(QStringLiteral("CODE"))->AsInteger()});
    }
    // Sorted before Any is added, so Any stays on top whatever its text. For example, "Oran" and
    // "Alger" under "Toutes les unités" give "Toutes les unités", "Alger", "Oran".
    std::sort(units.begin(), units.end(),
              [](const auto &A, const auto &B) { return QString::localeAwareCompare(A.first, B.first) < 0; });
    units.prepend({Any, 0});
    FillChoices(Which, units);
}
} // namespace

QWidget *TCRF::buildList()
{
    QWidget *page = ListPage(QStringLiteral("Liste des bons"), Grille,
                             {{"PRINTED", "", 24},
                              {"NUMERO", "N°", 70},
                              {"OPDATE", "Date", 90},
                              {"Unité", "Unité", 200},
                              {"HT", "Total HT", 100},
                              {"CHAUFFEUR", "Chauffeur", 120},
                              {"MATRICULE", "Matricule", 100},
                              {"DT", "Date et heure", 140},
                              {"EtabliPar", "Utilisateur", 130}},
                             {{"REF", "Référence", 100},
                              {"D", "Désignation", 260},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "P.U. HT", 90},
                              {"MHT", "Total HT", 100}});
    // The search runs this callback: the notes are read again first, then the header is shown, so
    // that it follows the note the search ended on.
    m_search = new TListSearch(page, Data->Criteria, Data->CR, [this] {
        m_shownCode = 0;
        Data->FindCriteria();
        ShowHeader();
    });
    m_search->AddNumber(QStringLiteral("N° du document :"));
    m_search->AddPeriod(QStringLiteral("Date :"), QString());
    // The unit by its code or its name, the product by its reference or its designation.
    eUnitCodeCritere = m_search->AddChoice(QStringLiteral("eUnitCodeCritere"), QStringLiteral("UNIT"));
    // Both choices write the same criterion, UNIT. They differ only in the text shown, PRINCIPAL
    // or RSOUNOM, which PrepareData chooses when it fills them.
    eUnitCritere = m_search->AddChoice(QStringLiteral("eUnitCritere"), QStringLiteral("UNIT"));
    eProduitCritere = m_search->AddProduct(QStringLiteral("eProduitCritere"));
    eDesignationCritere = m_search->AddProduct(QStringLiteral("eDesignationCritere"), QStringLiteral("D"));
    m_search->Row->addStretch();
    // The cast is unchecked: the page from ListPage must have a box layout. Index 0 puts the
    // search row above the list.
    static_cast<QBoxLayout *>(page->layout())->insertLayout(0, m_search->Row);
    SortByNumberOrDate(Grille, Data->CR);
    return page;
}

QWidget *TCRF::buildDocument()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *head = new QHBoxLayout;
    NumberEdit(page);
    DateEdit(page);
    // Only bound to its field here; DocumentPageShown puts the units in it.
    eUnit = FieldChoice(page, QStringLiteral("eUnit"), QStringLiteral("FOURNISSEUR"));
    eUnit->setMinimumWidth(200);

    head->addWidget(new QLabel(QStringLiteral("N°"), page));
    head->addWidget(eCODE);
    head->addWidget(new QLabel(QStringLiteral("Date"), page));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Unité :"), page));
    head->addWidget(eUnit);
    head->addWidget(new QLabel(QStringLiteral("Date de CR :"), page));
    head->addWidget(FieldDate(page, QStringLiteral("DATER"), QStringLiteral("DATER")));
    v->addLayout(head);
    // The ceding unit's references, each with its date.
    auto *refs = new QHBoxLayout;
    // Each date field is spelled out because the names follow no single pattern: DATE_CF has an
    // underscore, DATEBC and DATEBL have none.
    for (const auto &[field, caption, date] :
         {std::tuple{"CF", "CF N° :", "DATE_CF"}, std::tuple{"BC", "BC N° :", "DATEBC"},
          std::tuple{"BL", "BL N° :", "DATEBL"}}) {
        refs->addWidget(HeaderEdit(page, Data->dsCR, field, caption, 60));
        refs->addWidget(new QLabel(QStringLiteral("du :"), page));
        refs->addWidget(FieldDate(page, QString::fromLatin1(date), QString::fromLatin1(date)));
    }
    refs->addStretch();
    v->addLayout(refs);

    // The lines, and beside them the current line's comment ("Informations complémentaires").
    auto *body = new QTabWidget(page);
    body->setObjectName(QStringLiteral("Corps"));
    auto *linesPage = new QWidget;
    auto *lv = new QVBoxLayout(linesPage);
    lv->setContentsMargins(0, 0, 0, 0);
    GrilleCR = new TProGrid(linesPage);
    GrilleCR->setObjectName(QStringLiteral("GrilleCR"));
    GrilleCR->setDataSource(Data->dsDetailsBE);
    AddGridColumns(GrilleCR, {{"REF", "Référence", 110},
                              {"D", "Désignation", 260},
                              {"NUMERO", "N° de lot", 90},
                              {"QTE", "Quantité", 80},
                              {"PUHT", "P.U. HT", 90},
                              {"MQX", "Mult. Qté", 60},
                              {"MHT", "Total HT", 100}});
    lv->addWidget(GrilleCR, 1);
    body->addTab(linesPage, QStringLiteral("Détails du bon"));
    v->addWidget(body, 1);

    Row = new TLineEntryRow(GrilleCR, Data->Produits, QStringLiteral("rxRef"), QStringLiteral("rxD"),
                            QStringLiteral("QTE"), QStringLiteral("D"), this);
    Row->AddPrice(QStringLiteral("PUEdit"), QStringLiteral("PUHT"));
    Row->IsNewRow = [this] { return Data->IsPlaceholder(); };
    // A note being inserted leaves the set empty until it is stored, so the insert state is tested
    // as well; otherwise the first line of a new note could not be typed.
    Row->Editable = [this] { return !Data->CR->IsEmpty() || Data->CR->State() == dsInsert; };
    Row->Infos = [this](int Produit) {
        const auto [qte, pu] = Data->InfosBE(Produit);
        return QPair<QVariant, QVariant>(qte, pu);
    };
    Minus = Row->Minus;
    // The entry is copied once, outside the inner lambda, so each call of that lambda keeps the
    // same product, quantity and price and changes only the answers. False tells the row that
    // nothing was stored, and the header is then left as it is.
    Row->Confirm = [this](const ProductEntry &E) {
        CRLineEntry e;
        e.Produit = E.Produit;
        e.SearchEmpty = E.SearchEmpty;
        e.Quantity = E.Quantity;
        e.Price = E.Price;
        if (!ConfirmTyped([&](const TLineAnswers &Answers) {
                 e.Answers = Answers;
                 return Data->ConfirmLine(e, TypedDocumentNumber());
             }).stored())
            return false;
        ShowHeader();
        return true;
    };
    KeepTyped(Row);
    Entry = Row->Keys();

    auto *bar = new QHBoxLayout;
    AddNewLineButton(page, bar);
    AddSearchFieldButton(page, bar);
    auto *imp = new QPushButton(QStringLiteral("Importer depuis un fichier"), page);
    imp->setObjectName(QStringLiteral("Importer"));
    // Clicking the button leaves the keyboard focus where it was, for instance in the entry row.
    imp->setFocusPolicy(Qt::NoFocus);
    connect(imp, &QPushButton::clicked, this, GuardSlot([this] { Import(); }));
    bar->addWidget(imp);
    bar->addStretch();
    v->addLayout(bar);
    // The operations keep working on Data's own OrderedLines through its address, so Data must
    // live as long as they do.
    TLineOperations *operations = OfferLineOperations(
        &Data->OrderedLines, TLineOperations::Delete | TLineOperations::Move | TLineOperations::Comment, bar,
        body);
    // The comment tab is looked up by its widget, not by a fixed position, so adding or moving
    // tabs does not rename the wrong one.
    body->setTabText(body->indexOf(operations->Commentaires), QStringLiteral("Informations complémentaires"));
    auto *foot = new QHBoxLayout;
    foot->addWidget(HeaderEdit(page, Data->dsCR, "CHAUFFEUR", "Enlevées par :"));
    foot->addWidget(HeaderEdit(page, Data->dsCR, "MATRICULE", "Matricule :"));
    v->addLayout(foot);
    return page;
}

void TCRF::DocumentPageShown()
{
    // The entry of code 0 is blank here, where the search choices say "Toutes les unités". The
    // units are filled before the header is shown.
    fillUnits(eUnit, QString());
    ShowHeader();
}

void TCRF::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    m_shownCode = 0;
    m_search->ShowFiscalYear();
    fillUnits(eUnitCodeCritere, QStringLiteral("Toutes les unités"), QStringLiteral("PRINCIPAL"));
    fillUnits(eUnitCritere, QStringLiteral("Toutes les unités"));
    // Entry 0 is the "all units" one that fillUnits puts first, so a unit chosen for the previous
    // year no longer shows.
    for (QComboBox *c : {eUnitCodeCritere, eUnitCritere})
        c->setCurrentIndex(0);
    for (QLineEdit *e : {eProduitCritere, eDesignationCritere})
        e->clear();
    Data->OpenList();
    // With the document page in view its unit choice must be filled again too. DocumentPageShown
    // ends with ShowHeader, so the header is shown once on either path.
    if (Pages->currentIndex() == 1)
        DocumentPageShown();
    else
        ShowHeader();
}

void TCRF::ShowHeader()
{
    if (!ShowHeaderFields())
        return;
    // The ceding unit is chosen before the first line, and stays.
    eUnit->setEnabled(Data->DetailsBE->Active() && Data->DetailsBE->RecordCount() < 2);
}

void TCRF::OpenLines()
{
    Data->OpenDetailsBE();
}

void TCRF::ApplySearchField(int Item)
{
    // The row is switched first because the column below is chosen from its new index. Column 0
    // must remain the reference column; it shows REF_O only for the original reference, and REF
    // for the other search fields.
    Row->SetSearchField(Item);
    GrilleCR->Columns().GetItem(0)->setFieldName(Row->SearchFieldIndex() == TLineEntryRow::RefOIndex
                                                     ? QStringLiteral("REF_O")
                                                     : QStringLiteral("REF"));
}

void TCRF::Import()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Importer ..."), QString(),
                                                      QStringLiteral("Fichiers Export(*.exp)"));
    // A cancelled dialog returns an empty name, and nothing has been touched yet.
    if (file.isEmpty())
        return;
    // The import needs a note to receive the lines. One is started only when none is listed and
    // none is being inserted, so a header already being typed is kept.
    if (Data->CR->IsEmpty() && Data->CR->State() != dsInsert)
        DoNew();
    const TCRData::ImportResult r = Data->ImportFile(file, TypedDocumentNumber());
    // The products are read again before the entry row is synchronised, so the row works from the
    // refreshed list.
    Data->Produits->Refresh();
    ShowHeader();
    Row->Sync();
    ShowMsg(TCRData::ImportMessage(r));
}

void TCRF::NewDocument()
{
    Data->NewNote();
}

int TCRF::NextDocumentNumber()
{
    return Data->MaxCR();
}

bool TCRF::DeleteDocument()
{
    // PrepareDelete runs first, as an argument, so a locked note is refused before the question is
    // asked. The deletion itself is passed as a callback.
    return DeleteAsked(Data->PrepareDelete(), TCRData::DeleteQuestion, [this] { Data->DeleteNote(); });
}

void TCRF::PrintDocument()
{
    // PrintRequest runs before the report does, so pending changes are posted by the time it is
    // produced.
    RunReport(Data->PrintRequest());
}

void TCRF::SyncEntry()
{
    Row->Sync();
}

void TCRF::GoToNewLine()
{
    Row->GoToNewLine();
}

void TCRF::PostHeader()
{
    Data->PostCR(TypedDocumentNumber());
    ShowHeader();
}

void TCRF::closeEvent(QCloseEvent *Event)
{
    StorePlacement();
    // An unposted edit of a stored note is dropped on closing, not saved.
    if (Data->CR->State() == dsEdit)
        Data->CR->Cancel();
    QWidget::closeEvent(Event);
}
