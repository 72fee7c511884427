/*
 * Builds the window where stock counts are typed by hand or taken from a file, validated and
 * printed, over one TInventaireData that holds the list. The grid is read-only: typing goes
 * through editors laid over its current row and run by Lines, with QteEdit and eInfos pointing at
 * those of the team now counting. A change of date or team goes to Data first, then to
 * listChanged, which re-aims the columns and those pointers. A count file passes from
 * ReadCountFile through the lot questions to Import, and a validation records the pending count
 * before Data->Validate; both report through showProgress.
 */
#include "stock/documents/InventaireForm.h"

#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoExDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/FocusRoutines.h"
#include "documents/lineentry/GridRowEditor.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "documents/editor/DocumentWidgets.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/HiddenCosts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The order of the steps matters. The head and the pages come before wireCriteria, which connects
// their widgets, and PrepareData comes after both: it fills the combos and the date list and,
// through listChanged, needs the grid's columns, the six team editors and Lines to exist.
TEcartsStocks::TEcartsStocks(QWidget *parent) : QWidget(parent), Data(new TInventaireData(this))
{
    setObjectName(QStringLiteral("TEcartsStocks"));
    setWindowTitle(QStringLiteral("Saisie des inventaires"));
    auto *v = new QVBoxLayout(this);
    v->addLayout(buildHead());

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(buildManualPage(), QStringLiteral("Saisie manuelle"));
    Pages->addTab(buildAutomaticPage(), QStringLiteral("Saisie automatique"));
    auto *dates = new QWidget;
    auto *dv = new QVBoxLayout(dates);
    auto *title = new QLabel(QStringLiteral("Date d'inventaire"), dates);
    title->setObjectName(QStringLiteral("DatesTitle"));
    title->setFrameShape(QFrame::StyledPanel);
    dv->addWidget(title);
    Inventaires = new QListWidget(dates);
    Inventaires->setObjectName(QStringLiteral("Inventaires"));
    dv->addWidget(Inventaires, 1);
    Pages->addTab(dates, QStringLiteral("Liste des inventaires"));
    v->addWidget(Pages, 1);
    buildNavigator();
    wireCriteria();
    PrepareData();
    // Comes after the manual page is built, since the CMUP column it names is created there.
    HideCosts(this, {QStringLiteral("CMUP")});
}

QHBoxLayout *TEcartsStocks::buildHead()
{
    auto *head = new QHBoxLayout;
    eDate = new QDateEdit(this);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setCalendarPopup(true);
    eEquipe = new QComboBox(this);
    eEquipe->setObjectName(QStringLiteral("eEquipe"));
    // Each item carries its team number as data, while its index is one less: team 3 sits at index
    // 2. PrepareData selects by index and wireCriteria reads the data back, so both must stay in
    // step.
    for (int t = 1; t <= 3; ++t)
        eEquipe->addItem(QStringLiteral("%1 Equipe").arg(t), t);
    eFamille = new QComboBox(this);
    eFamille->setObjectName(QStringLiteral("eFamille"));
    eDepot = new QComboBox(this);
    eDepot->setObjectName(QStringLiteral("eDepot"));
    head->addWidget(new QLabel(QStringLiteral("Date de saisie :"), this));
    head->addWidget(eDate);
    head->addWidget(new QLabel(QStringLiteral("Equipe de saisie :"), this));
    head->addWidget(eEquipe);
    head->addWidget(eFamille);
    head->addWidget(eDepot);
    auto *valider = new QPushButton(QStringLiteral("Valider l'inventaire"), this);
    valider->setObjectName(QStringLiteral("qoValider"));
    auto *devalider = new QPushButton(QStringLiteral("Dévalider l'inventaire"), this);
    devalider->setObjectName(QStringLiteral("Button2"));
    head->addWidget(valider);
    head->addWidget(devalider);
    // How far a validation is: a date of many thousand products takes seconds.
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setMaximumWidth(160);
    // Stays hidden until showProgress or Valider shows it; scope guards in the callers hide it
    // again, even when the work throws.
    Progress->hide();
    head->addWidget(Progress);
    head->addStretch();
    connect(valider, &QPushButton::clicked, this, GuardSlot([this] { Valider(); }));
    connect(devalider, &QPushButton::clicked, this, GuardSlot([this] { Devalider(); }));
    return head;
}

QWidget *TEcartsStocks::buildManualPage()
{
    auto *manual = new QWidget;
    auto *mv = new QVBoxLayout(manual);
    GProduits = new TProGrid(manual);
    GProduits->setObjectName(QStringLiteral("GProduits"));
    GProduits->setDataSource(Data->dsInventaire);
    // No cell is edited by the grid itself; the editors made in buildRowEditors sit on its
    // viewport and do the writing.
    GProduits->setReadOnly(true);
    // The order is part of the contract: NumeroColumn, TextColumn, FirstCountColumn and
    // StockColumn address these columns by position. The three team counts must stay side by side
    // in team order, with STOCK right after them, because listChanged walks that range as one
    // block. A column added before or among them means moving those constants.
    AddGridColumns(GProduits, {{"REF", "Référence", 100},
                               {"REF_O", "Réf. d'origine", 100},
                               {"CB", "Code à barres", 100},
                               {"D", "Désignation", 230},
                               {"NUMERO", "N° de lot", 80},
                               {"eTaille", "Taille", 60},
                               {"eCOULEUR", "Couleur", 60},
                               {"T1", "Observations", 120},
                               {"E1", "Equipe 1", 70},
                               {"E2", "Equipe 2", 70},
                               {"E3", "Equipe 3", 70},
                               {"STOCK", "Stock th.", 80},
                               {"CMUP", "CMUP", 70},
                               {"RECEP", "Mult.Qté", 60},
                               {"QC", "Quantité conditionnée", 90},
                               {"QCU", "Quantité (U)", 70}});
    GProduits->Columns().GetItem(NumeroColumn)->Title()->setCaption(LotNumberCaption());
    // After a validation the list reads again the rows the grid shows, as they come into view.
    Data->RowsInView = [this] {
        // Asked at the moment Data needs it, so the answer follows the scrolling: the first record
        // shown and how many the grid's link buffers.
        return QPair<int, int>{GProduits->DataLink->FirstRecord(), GProduits->DataLink->BufferCount()};
    };
    mv->addWidget(GProduits, 1);
    buildRowEditors();
    return manual;
}

QWidget *TEcartsStocks::buildAutomaticPage()
{
    auto *automatic = new QWidget;
    auto *av = new QVBoxLayout(automatic);
    auto *ah = new QHBoxLayout;
    Global = new QRadioButton(QStringLiteral("Inventaire global"), automatic);
    Global->setObjectName(QStringLiteral("Global"));
    // The two radio buttons share a parent, so Qt makes them exclusive. Only Global is kept as a
    // member, and the partial mode is simply Global unchecked.
    Global->setChecked(true);
    auto *partial = new QRadioButton(QStringLiteral("Inventaire partiel"), automatic);
    partial->setObjectName(QStringLiteral("Partiel"));
    auto *recuperer = new QPushButton(QStringLiteral("Récupérer"), automatic);
    recuperer->setObjectName(QStringLiteral("Recuperer"));
    ah->addWidget(Global);
    ah->addWidget(partial);
    ah->addWidget(recuperer);
    ah->addStretch();
    av->addLayout(ah);
    IOFile = new QTableWidget(0, 2, automatic);
    IOFile->setObjectName(QStringLiteral("IOFile"));
    IOFile->setHorizontalHeaderLabels({QStringLiteral("Code à barres"), QStringLiteral("Quantité")});
    // The table only displays the file. Import is given the parsed lines, so a change made in
    // these cells would never reach the counts.
    IOFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    av->addWidget(IOFile, 1);
    connect(recuperer, &QPushButton::clicked, this, GuardSlot([this] { RecupererInventaire(); }));
    return automatic;
}

void TEcartsStocks::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Saisie des inventaires"));
    Navigator->setDataSource(Data->dsInventaire);
    Navigator->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxPrint});
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        // Index 11 is taken over here: Continue is cleared and the window's own printing runs. For
        // another index Continue is left as it came.
        if (Index == 11) {
            Continue = false;
            NavigatorExecute(Index);
        }
    };
}

void TEcartsStocks::wireCriteria()
{
    // dateChanged also fires when code sets the date, which the double-click on a listed date
    // relies on to load that date. PrepareData has to block it for the same reason.
    connect(eDate, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &d) {
                Data->SetDate(d);
                listChanged();
            }));
    // activated fires for the operator's choice only, not for setCurrentIndex, so the code can
    // align the combo with Data without sending the team back to it.
    connect(eEquipe, &QComboBox::activated, this, GuardSlot([this](int) {
                Data->SetTeam(eEquipe->currentData().toInt());
                listChanged();
            }));
    for (QComboBox *c : {eFamille, eDepot})
        connect(c, &QComboBox::activated, this, GuardSlot([this](int) {
                    Data->SetFilter(eFamille->currentData().toInt(), eDepot->currentData().toInt());
                }));
    connect(Inventaires, &QListWidget::itemDoubleClicked, this, GuardSlot([this](QListWidgetItem *i) {
                // Goes through the date field rather than straight to Data, so the field and the
                // list cannot disagree. If the date is already the current one no signal fires and
                // just the page changes.
                eDate->setDate(i->data(Qt::UserRole).toDate());
                Pages->setCurrentIndex(0);
            }));
}

TEcartsStocks::~TEcartsStocks() = default;

void TEcartsStocks::buildRowEditors()
{
    // The list is typed cell by cell over its current row: the searches find the product
    // (by reference, original reference, barcode or designation), then the team's text and
    // count; Enter goes on to the next cell and, from the count, to the next row's count.
    Lines = new TGridRowEditor(GProduits, Data->dsInventaire);
    Lines->AppendAtEnd = false;
    // A row recorded or given back, the operator stays in the cell he was typing in.
    Lines->Landing = [this]() -> QWidget * {
        // Focus is kept only if it is on a direct child of the grid's viewport, that is, one of
        // the row editors. With focus on a button, another page or nowhere, the current team's
        // count is the landing place.
        QWidget *f = QApplication::focusWidget();
        return f && f->parentWidget() == GProduits->viewport() ? f : QteEdit;
    };
    // One name serves as both field and index, so a search added here needs the list to have an
    // index called like its field.
    auto search = [this](const char *Name, const char *Field) {
        auto *r = new TRecherche(GProduits->viewport());
        r->setObjectName(QString::fromLatin1(Name));
        r->setDataSet(Data->Inventaire);
        r->setField(QString::fromLatin1(Field));
        r->setIndexName(QString::fromLatin1(Field));
        Lines->AddEditor(r, QString::fromLatin1(Field), TLineEntry::Search);
        return r;
    };
    rxRef = search("rxRef", "REF");
    eREF_O = search("eREF_O", "REF_O");
    eCB = new QLineEdit(GProduits->viewport());
    eCB->setObjectName(QStringLiteral("eCB"));
    Lines->AddEditor(eCB, QStringLiteral("CB"), TLineEntry::Search);
    // textEdited is not emitted by setText, so the handler does not call itself. The cursor is
    // saved first because setText moves it to the end, which would spoil typing in the middle of a
    // barcode.
    connect(eCB, &QLineEdit::textEdited, eCB, [this](const QString &t) {
        const int at = eCB->cursorPosition();
        eCB->setText(t.toUpper());
        eCB->setCursorPosition(at);
    });
    rxD = search("rxD", "D");
    // Each team's text and count, offered while that team counts.
    for (int t = 1; t <= 3; ++t) {
        // Makes six editors, named xT1, xE1 and so on to xE3, each bound to the field of the same
        // name without the x.
        for (const char *prefix : {"T", "E"}) {
            auto *e = new TExDBEdit(GProduits->viewport());
            const QString field = QString::fromLatin1(prefix) + QString::number(t);
            e->setObjectName(QStringLiteral("x") + field);
            e->setDataSource(Data->dsInventaire);
            e->setDataField(field);
            if (*prefix == 'E')
                e->setAlignment(Qt::AlignRight);
            // The team is asked for each time the condition runs, so a change of team needs no
            // rebuilding of the editors. t is captured by value because the condition outlives the
            // loop.
            Lines->AddEditor(e, field, TLineEntry::Value, [this, t] { return Data->Team() == t; });
            (*prefix == 'E' ? m_counts : m_texts)[t - 1] = e;
        }
    }
    Lines->Keys()->OnSearchEnter = [this](QWidget *Search) {
        // A barcode is looked up whole; the count of the product found takes the focus.
        if (Search == eCB && (eCB->text().trimmed().isEmpty() ||
                              !LocateByBarcode(Data->Inventaire, QStringLiteral("PRODUIT"), eCB->text())))
            return false;
        // The other searches come straight here, as the barcode test applies to eCB alone. An
        // empty or unknown barcode has already returned, leaving the focus where it was.
        FocusAndSelect(QteEdit);
        return false;
    };
    // A validated row's counts take no change.
    Lines->OnRowChanged = [this] {
        const TDataSet *l = Data->Inventaire;
        // IsEmpty is tested first so that VALID is not read without a row; an empty list counts as
        // not validated.
        const bool valid = !l->IsEmpty() && l->FieldByName(QStringLiteral("VALID"))->AsInteger() == 1;
        for (TExDBEdit *e : m_counts + m_texts)
            e->setReadOnly(valid);
        // Only the current team's count is greyed, although all six editors become read-only.
        // teamEditors clears the grey from the other counts when the team changes.
        QteEdit->setStyleSheet(valid ? QStringLiteral("background: palette(button);") : QString());
    };
    teamEditors();
}

// Points QteEdit and eInfos at the current team's pair. Team() must be 1 to 3, as it indexes the
// lists less one: team 2 takes entry 1. It has to run again after each change of team, or focus
// and greying would go to the former team's count.
void TEcartsStocks::teamEditors()
{
    QteEdit = m_counts.at(Data->Team() - 1);
    eInfos = m_texts.at(Data->Team() - 1);
    for (TExDBEdit *e : m_counts)
        if (e != QteEdit)
            e->setStyleSheet(QString());
}

void TEcartsStocks::PrepareData()
{
    // The family and depot lists the filter offers.
    for (const auto &[combo, empty, sql] :
         {std::tuple{eFamille, "Toutes les familles", "SELECT CODE, LIBELLE FROM FAMILLE ORDER BY LIBELLE"},
          std::tuple{eDepot, "Tous les dépôts",
                     "SELECT CODE, DEPOT FROM DEPOTS WHERE CODE<>0 ORDER BY DEPOT"}}) {
        combo->clear();
        combo->addItem(QString::fromUtf8(empty), 0);
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        // A query that fails leaves the combo with its first entry alone, whose data 0 means no
        // filter.
        if (q.exec(QString::fromLatin1(sql)))
            while (q.next())
                combo->addItem(q.value(1).toString(), q.value(0).toInt());
    }
    // A user bound to one team counts for it only.
    const int bound = TInventaireData::BoundTeam();
    eEquipe->setEnabled(bound == 0);
    {
        // setDateRange can itself move the date into the range, and either call could fire
        // dateChanged. Its handler would then drive Data and listChanged before PrepareInventaire
        // has run.
        const QSignalBlocker b(eDate);
        eDate->setDateRange(FiscalYearStart(), QDate(CurrentYear, 12, 31));
        eDate->setDate(WorkingDate());
    }
    eEquipe->setCurrentIndex(Data->Team() - 1);
    Data->PrepareInventaire();
    listChanged();
    fillDates();
}

// The order given by CountDates is kept as it is; Valider finds its insertion point by comparing
// dates, which holds only while this list is ascending.
void TEcartsStocks::fillDates()
{
    Inventaires->clear();
    for (const QDate &d : Data->CountDates())
        Inventaires->addItem(dateItem(d));
}

QListWidgetItem *TEcartsStocks::dateItem(const QDate &Day)
{
    auto *i = new QListWidgetItem(QLocale().toString(Day, QLocale::ShortFormat));
    // The text depends on the locale and is for display; the date stored here is what Valider
    // compares and the double-click opens.
    i->setData(Qt::UserRole, Day);
    return i;
}

void TEcartsStocks::listChanged()
{
    const QString t = QString::number(Data->Team());
    // The three teams share one observations column, re-aimed at T1, T2 or T3, whereas each count
    // has its own column.
    GProduits->Columns().GetItem(TextColumn)->setFieldName(QStringLiteral("T") + t);
    // A team bound by its rights sees neither the other counts nor the book stock.
    const int bound = TInventaireData::BoundTeam();
    // For a user bound to team 2, the columns give 1, 2 and 3 in turn, so E1 and E3 are hidden and
    // E2 stays, and STOCK is hidden by its own test. With no bound team, all four are shown.
    for (int c = FirstCountColumn; c <= StockColumn; ++c) {
        const bool other = c == StockColumn || c - FirstCountColumn + 1 != Data->Team();
        GProduits->Columns().GetItem(c)->setVisible(!(bound != 0 && other));
    }
    teamEditors();
    Lines->Refresh();
}

void TEcartsStocks::RecupererInventaire()
{
    const QString file = QFileDialog::getOpenFileName(this);
    if (file.isEmpty())
        return;
    // Read before anything on screen changes: a refused file throws here and leaves the table, the
    // filters and the counts as they were.
    const QList<CountLine> lines = TInventaireData::ReadCountFile(file);
    // The rows made at once: inserted one by one, each of a file's thousands of lines has the
    // table's header and view take it in apart.
    IOFile->setRowCount(0);
    IOFile->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        IOFile->setItem(r, 0, new QTableWidgetItem(lines[r].CB));
        IOFile->setItem(r, 1, new QTableWidgetItem(QString::number(lines[r].QX)));
    }
    {
        const QSignalBlocker b(eFamille), c(eDepot);
        eFamille->setCurrentIndex(0);
        eDepot->setCurrentIndex(0);
    }
    Pages->setCurrentIndex(0);
    const bool global = Global->isChecked();
    // A count file names no lot: the operator says which lot a lot-managed product's count is.
    // The first left unanswered refuses the file, so the others are not asked.
    QHash<int, int> lots;
    // Must precede Import and use the same lines, since Import reuses the products looked up here.
    for (const TInventaireData::LotQuestion &q : Data->LotsToChoose(lines)) {
        const std::optional<int> lot = Service<ILotDialog>::Get()->OpenLots(q.Produit, -1, this);
        if (!lot)
            break;
        lots.insert(q.Produit, *lot);
    }
    QStringList missing;
    {
        // Hides the bar on both ways out, including when Import refuses the file by throwing.
        const auto hidden = qScopeGuard([this] { Progress->hide(); });
        missing =
            Data->Import(lines, global, lots, [this](int Done, int Total) { showProgress(Done, Total); });
    }
    for (const QString &cb : missing)
        ShowMsg((global ? QStringLiteral("Aucun produit ne correspond au code à barres suivant :")
                        : QStringLiteral("Aucun produit ne correspond au code à barre suivant :")) +
                cb);
    // Import changed counts beneath the editors, so they are brought back in line with the current
    // row.
    Lines->Refresh();
}

void TEcartsStocks::showProgress(int Done, int Total)
{
    Progress->show();
    Progress->setRange(0, Total);
    Progress->setValue(Done);
    // Lets the bar repaint while the work holds the main thread. User input is left in the queue,
    // so a click cannot start a second import or validation inside the running one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TEcartsStocks::Valider()
{
    // A count typed and not yet recorded is counted with the others (a refusal keeps it typed
    // and validates nothing); left pending, it would be written into a row frozen meanwhile.
    Lines->PostPending();
    // A range of 0 to 0 makes Qt show a busy bar, which stands until the first progress call sets
    // the real total.
    Progress->setRange(0, 0);
    Progress->show();
    bool counted = false;
    const auto hidden = qScopeGuard([this] { Progress->hide(); });
    try {
        // The window shows how far the validation is between its parts; what the operator types
        // or clicks meanwhile waits for its end.
        counted = Data->Validate([this](int Done, int Total) { showProgress(Done, Total); });
    } catch (const Exception &e) {
        ShowMsg(e.Message);
        return;
    }
    // Hidden before the message, as the guard acts only when the method returns.
    Progress->hide();
    ShowMsg(QStringLiteral("Inventaire validé avec succès"));
    // The current row is frozen now: its editors take no count.
    Lines->Refresh();
    // A date validated has counts: it is listed in its place, rather than every count row of the year
    // read again for the dates.
    const QDate day = Data->Date();
    // Finds the first listed date later than the validated one. With 31/01 and 30/06 listed, 31/03
    // stops at index 1 and goes between them; with no later date, at ends at the count and the
    // date is appended. A date already listed returns without a second entry, and when nothing was
    // counted the loop does not run.
    int at = 0;
    for (; counted && at < Inventaires->count(); ++at) {
        const QDate listed = Inventaires->item(at)->data(Qt::UserRole).toDate();
        if (listed == day)
            return;
        if (listed > day)
            break;
    }
    if (counted)
        Inventaires->insertItem(at, dateItem(day));
}

void TEcartsStocks::Devalider()
{
    try {
        Data->Unvalidate();
    } catch (const Exception &e) {
        ShowMsg(e.Message);
        return;
    }
    // Reached only when the database accepted; a refusal has shown its message and returned with
    // the columns and editors untouched.
    listChanged();
}

void TEcartsStocks::NavigatorExecute(int Index)
{
    if (Index != 11)
        return;
    auto print = [this](int Team) {
        TDataSet *codes = Data->Codes;
        // The team to print travels in the criteria row, which is posted before PrintDocument
        // receives it. The same number ends the document's name, such as Inventaire/2.
        codes->Edit();
        codes->FieldByName(QStringLiteral("Equipe"))->setAsInteger(Team);
        codes->Post();
        PrintDocument(codes, QStringLiteral("Inventaire/%1").arg(Team), QStringLiteral("Inventaire"));
        codes->Edit();
        codes->FieldByName(QStringLiteral("Equipe"))->setAsInteger(Data->Team());
        codes->Post();
    };
    // A bound team prints its own count only.
    if (TInventaireData::BoundTeam() != 0) {
        print(TInventaireData::BoundTeam());
        return;
    }
    QMenu menu(this);
    // Each action holds its own copy of print and its team. Guarded wraps the call because the
    // menu triggers it directly, outside the GuardSlot used for the buttons.
    for (int t = 1; t <= 3; ++t)
        menu.addAction(QStringLiteral("Equipe %1").arg(t), this, [print, t] { Guarded([&] { print(t); }); });
    // exec waits until the menu closes, so the menu can live on the stack; closing it without a
    // choice prints nothing.
    menu.exec(QCursor::pos());
}
