/*
 * Shows the packaging notes in two widgets over one TDataEmballage: a finder listing them by
 * period and sides, and an editor whose edits lie over the current row of the line grid. The
 * editor keeps the finder on page 0 and the note on page 1; the finder's selected signal leads to
 * SelectMe, which moves the header to the chosen note. A typed line goes through ConfirmRE to the
 * data side, then ShowHeader and SyncEntry bring the widgets back in step with the data. Three
 * small classes at the end set the nature and the caption.
 */
#include "stock/documents/PackagingForm.h"

#include "documents/editor/LineOperations.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoTypes.h"
#include "documents/lineentry/DocumentLineEntry.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "documents/editor/DocumentWidgets.h"
#include "stock/documents/PackagingData.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ---- The finder ------------------------------------------------------------------------

TFindBEmballage::TFindBEmballage(TDataEmballage *Data, QWidget *parent) : QWidget(parent), m_data(Data)
{
    setObjectName(QStringLiteral("TFindBEmballage"));
    auto *v = new QVBoxLayout(this);
    v->addLayout(buildSideRow());
    v->addLayout(buildNumberRow());
    // List has to exist before buildList binds the grid to it and hooks its scrolling. That hook
    // uses Lines, made by buildLines, so List stays closed until ShowMe.
    createList();
    v->addWidget(buildList(), 2);
    v->addWidget(buildLines(), 1);
    // Wired last: filling eTri already changes its current index, and the handlers need List and
    // the other criteria to exist.
    wireCriteria();
}

QHBoxLayout *TFindBEmballage::buildSideRow()
{
    auto *h = new QHBoxLayout;
    eDebut = new QDateEdit(this);
    eDebut->setObjectName(QStringLiteral("eDebut"));
    eFin = new QDateEdit(this);
    eFin->setObjectName(QStringLiteral("eFin"));
    h->addWidget(new QLabel(QStringLiteral("Date du document comprise entre le :"), this));
    h->addWidget(eDebut);
    h->addWidget(new QLabel(QStringLiteral("et le :"), this));
    h->addWidget(eFin);
    eOrigine = newCombo("eOrigine");
    eDestination = newCombo("eDestination");
    h->addWidget(new QLabel(QStringLiteral("Origine :"), this));
    h->addWidget(eOrigine);
    h->addWidget(new QLabel(QStringLiteral("Destination :"), this));
    h->addWidget(eDestination);
    return h;
}

QComboBox *TFindBEmballage::newCombo(const char *Name)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(Name));
    c->setMinimumWidth(170);
    return c;
}

QHBoxLayout *TFindBEmballage::buildNumberRow()
{
    auto *h2 = new QHBoxLayout;
    eNumero = new QLineEdit(this);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setMaximumWidth(80);
    h2->addWidget(new QLabel(QStringLiteral("N° :"), this));
    h2->addWidget(eNumero);
    eTri = newCombo("eTri");
    eTri->setMinimumWidth(100);
    // The data of each item is the name of an index of List, so it has to match one added in
    // createList.
    eTri->addItem(QStringLiteral("Date"), QStringLiteral("OPDATE"));
    eTri->addItem(QStringLiteral("Numéro"), QStringLiteral("NUMERO"));
    h2->addWidget(new QLabel(QStringLiteral("Trier par :"), this));
    h2->addWidget(eTri);
    auto *choose = new QPushButton(QStringLiteral("Sélectionner"), this);
    choose->setObjectName(QStringLiteral("Selectionner"));
    h2->addWidget(choose);
    h2->addStretch();
    connect(choose, &QPushButton::clicked, this, &TFindBEmballage::selected);
    return h2;
}

// Prepares the list without opening it; its command text comes later, from TDataEmballage::Find.
void TFindBEmballage::createList()
{
    List = new TSimpleDataSet(this);
    List->setConnectionName(TDM::SQLConName);
    List->AddField(QStringLiteral("rsOrigine"), ftString, 100, fkCalculated);
    List->AddField(QStringLiteral("rsDestination"), ftString, 100, fkCalculated);
    // Notes of the same day follow one another by number.
    List->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    List->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
    List->setIndexName(QStringLiteral("OPDATE"));
    const int nature = m_data->Nature();
    // A return shows a third party as origin and a depot as destination, an issue the reverse, and
    // a transfer a depot on both sides. The nature is captured by value, as it does not change
    // during the finder's life.
    List->OnCalcFields = [nature](TDataSet *D) {
        const int o = D->FieldByName(QStringLiteral("ORIGINE"))->AsInteger();
        const int t = D->FieldByName(QStringLiteral("DESTINATION"))->AsInteger();
        // A third party on one side, a depot on the other, as the nature says.
        D->FieldByName(QStringLiteral("rsOrigine"))
            ->setAsString(nature == TDataEmballage::Retour ? ThirdPartyName(o) : DepotName(o));
        D->FieldByName(QStringLiteral("rsDestination"))
            ->setAsString(nature == TDataEmballage::Sortie ? ThirdPartyName(t) : DepotName(t));
    };
}

TProGrid *TFindBEmballage::buildList()
{
    auto *ds = new TDataSource(this);
    ds->setDataSet(List);
    Liste = new TProGrid(this);
    Liste->setObjectName(QStringLiteral("Liste"));
    Liste->setDataSource(ds);
    Liste->setReadOnly(true);
    AddGridColumns(Liste, {{"NUMERO", "Numéro", 70},
                           {"OPDATE", "Date", 90},
                           {"rsOrigine", "Origine", 200},
                           {"rsDestination", "Destination", 200}});
    Liste->OnDblClick = [this](QObject *) { emit selected(); };
    List->AfterScroll = [this](TDataSet *) { Guarded([this] { showLines(); }); };
    // Opening is handled like scrolling, so the lines of the first note appear without a move in
    // the list.
    List->AfterOpen = List->AfterScroll;
    return Liste;
}

TProGrid *TFindBEmballage::buildLines()
{
    Lines = new TSimpleDataSet(this);
    Lines->setConnectionName(TDM::SQLConName);
    // Unlike the editor's query, this one does not add the entry line, since nothing is typed
    // here.
    Lines->setCommandText(QStringLiteral("SELECT *\r\nFROM DETAILBEMBALLAGE\r\nWHERE (BE=:BE)"));
    Lines->AddField(QStringLiteral("EMBALLAGE"), ftString, 100, fkCalculated);
    Lines->OnCalcFields = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("EMBALLAGE"))
            ->setAsString(ProductDesignation(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger()));
    };
    auto *ds = new TDataSource(this);
    ds->setDataSet(Lines);
    Details = new TProGrid(this);
    Details->setObjectName(QStringLiteral("Details"));
    Details->setDataSource(ds);
    Details->setReadOnly(true);
    AddGridColumns(
        Details, {{"EMBALLAGE", "Emballage", 260}, {"QTE", "Quantité", 80}, {"INFOS", "Observations", 260}});
    return Details;
}

// Lines are read again only when the chosen note differs from the one shown. Opening the list and
// then locating the same note therefore costs one query, not two.
void TFindBEmballage::showLines()
{
    const int code = ChosenCode();
    if (code == m_shownLines && Lines->Active())
        return;
    m_shownLines = code;
    // No note listed: nothing to show (the entry line of every note is kept under no note).
    TDataEmballage::FindLines(Lines, code == 0 ? -1 : code);
}

// A changed date or side runs the search again on the server, whereas the sort order and the
// number work on the rows already read.
void TFindBEmballage::wireCriteria()
{
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) { findData(); }));
    for (QComboBox *c : {eOrigine, eDestination})
        connect(c, &QComboBox::currentIndexChanged, this, GuardSlot([this](int) { findData(); }));
    connect(eTri, &QComboBox::currentIndexChanged, this, GuardSlot([this](int) {
                // The chosen note is remembered before the index changes and found again after it,
                // so sorting does not lose the operator's place.
                const int code = ChosenCode();
                List->setIndexName(eTri->currentData().toString());
                if (code != 0)
                    List->Locate(QStringLiteral("CODE"), code);
            }));
    // textEdited comes from typing alone, so the number ShowMe writes does not pass here. Typing
    // 12 goes to note 1, then to note 12; a text that is no number is looked up as 0.
    connect(eNumero, &QLineEdit::textEdited, this, GuardSlot([this](const QString &Text) {
                if (!Text.trimmed().isEmpty() && List->Active())
                    List->Locate(QStringLiteral("NUMERO"), Text.trimmed().toInt());
            }));
}

// Fills both sides again from the server. The lists are emptied first, so an earlier choice of
// side returns to the first item.
void TFindBEmballage::fillSides()
{
    // Each side lists what the nature puts there: the third parties or the depots.
    const int nature = m_data->Nature();
    const QString parties =
        QStringLiteral("SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (0, -1, 1, 6, 2) ORDER BY RSOUNOM");
    const QString depots = QStringLiteral("SELECT CODE, DEPOT FROM DEPOTS ORDER BY DEPOT");
    for (QComboBox *c : {eOrigine, eDestination}) {
        // At most one side holds third parties: the origin of a return or the destination of an
        // issue. A transfer has depots on both.
        const bool party =
            c == eOrigine ? nature == TDataEmballage::Retour : nature == TDataEmballage::Sortie;
        // Emptying and filling a list changes its current index, which would run a search in the
        // middle of the filling.
        const QSignalBlocker b(c);
        c->clear();
        // Code 0 is what Find takes as no condition on that side.
        c->addItem(QStringLiteral("Tous (Toutes)"), 0);
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        q.setForwardOnly(true);
        if (q.exec(party ? parties : depots))
            while (q.next())
                c->addItem(q.value(1).toString(), q.value(0).toInt());
    }
}

// Starts the finder afresh on the whole fiscal year, then goes to the note Numero; 0 leaves the
// list where its opening put it.
void TFindBEmballage::ShowMe(int Numero)
{
    {
        // The blockers end with this block, so the dates are set without a search and findData
        // below makes a single one.
        const QSignalBlocker a(eDebut), b(eFin);
        // The range comes before the dates, because a date edit holds its date within its range
        // and the former range may be that of another year.
        for (QDateEdit *d : {eDebut, eFin})
            d->setDateRange(FiscalYearStart(), FiscalYearEnd());
        eDebut->setDate(FiscalYearStart());
        eFin->setDate(FiscalYearEnd());
    }
    fillSides();
    findData();
    if (Numero > 0) {
        eNumero->setText(QString::number(Numero));
        List->Locate(QStringLiteral("NUMERO"), Numero);
    }
}

// Find opens List again, and its AfterOpen hook then shows the lines of the note it lands on.
void TFindBEmballage::findData()
{
    m_data->Find(List, eDebut->date(), eFin->date(), eOrigine->currentData().toInt(),
                 eDestination->currentData().toInt());
}

// Gives 0 when the list is closed or empty, which callers take as no note chosen.
int TFindBEmballage::ChosenCode() const
{
    return List->Active() && !List->IsEmpty() ? List->FieldByName(QStringLiteral("CODE"))->AsInteger() : 0;
}

// Gives an invalid date when no note is chosen, so ChosenCode has to be tested first.
QDate TFindBEmballage::ChosenDate() const
{
    return List->Active() && !List->IsEmpty()
               ? List->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date()
               : QDate();
}

// ---- The editor ------------------------------------------------------------------------

TBEmballageF::TBEmballageF(int Nature, const QString &Caption, QWidget *parent)
    : TBEmballageF(new TDataEmballage(Nature), Caption, parent)
{
}

// The data frame is made before this constructor runs, because the base class needs its data
// sources at once. It comes without a parent and is adopted below, which ties its life to the
// window.
TBEmballageF::TBEmballageF(TDataEmballage *Frame, const QString &Caption, QWidget *parent)
    : TDocumentEditor({.Caption = Caption,
                       .NavigatorCaption = QStringLiteral("Entête Bon d'emballage"),
                       .Header = Frame->dsBE,
                       .Lines = Frame->dsDetailsBE},
                      parent),
      Data(Frame)
{
    FollowChanges();
    FrameKeepsDocument();
    Data->setParent(this);
    auto *listPage = new QWidget;
    auto *lv = new QVBoxLayout(listPage);
    lv->setContentsMargins(0, 0, 0, 0);
    // The page order matters: the list is page 0 and the note page 1, as the setCurrentIndex calls
    // expect. This page stays empty until ShowList puts the finder in it.
    Pages->addWidget(listPage);

    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addLayout(buildHead(page));
    v->addWidget(new QLabel(QStringLiteral("  Détails du Bon"), page));
    v->addWidget(buildLineGrid(page), 1);
    // Needs the grid made just above, as the edits are children of its viewport.
    buildLineEntry();
    v->addLayout(buildFoot(page));
    Pages->addWidget(page);
    // Another year opened: its notes, its dates and its numbers.
    FollowFiscalYear(this, [this] { PrepareData(); });
}

QHBoxLayout *TBEmballageF::buildHead(QWidget *page)
{
    const int Nature = Data->Nature();
    auto *head = new QHBoxLayout;
    NumberEdit(page);
    DateEdit(page);
    // The same two lists serve the three natures: the fields they write are chosen by tiersField
    // and depotField. For a transfer eTiers holds the depot of origin, hence its other label.
    eTiers = FieldChoice(page, QStringLiteral("eTiers"), tiersField());
    eTiers->setMinimumWidth(200);
    eDepot = FieldChoice(page, QStringLiteral("eDepot"), depotField());
    const bool transfer = Nature == TDataEmballage::Transfert;
    head->addWidget(new QLabel(QStringLiteral("N° :"), page));
    head->addWidget(eCODE);
    auto *tiersLabel = new QLabel(transfer ? QStringLiteral("&Origine :") : QStringLiteral("&Tiers :"), page);
    tiersLabel->setBuddy(eTiers);
    auto *dateLabel = new QLabel(QStringLiteral("&Date :"), page);
    dateLabel->setBuddy(eDate);
    head->addWidget(tiersLabel);
    head->addWidget(eTiers);
    head->addWidget(dateLabel);
    head->addWidget(eDate);
    head->addWidget(HeaderEdit(page, Data->dsBE, "DOCUMENT",
                               transfer ? "N° interne :" : "N° du bon du tiers :", transfer ? 80 : 130));
    head->addWidget(new QLabel(Nature == TDataEmballage::Retour   ? QStringLiteral("Lieu de stockage :")
                               : Nature == TDataEmballage::Sortie ? QStringLiteral("Lieu de déstockage :")
                                                                  : QStringLiteral("Destination :"),
                               page));
    head->addWidget(eDepot);
    return head;
}

TProGrid *TBEmballageF::buildLineGrid(QWidget *page)
{
    DBLGrid = new TProGrid(page);
    DBLGrid->setObjectName(QStringLiteral("DBLGrid"));
    DBLGrid->setDataSource(Data->dsDetailsBE);
    DBLGrid->setReadOnly(true);
    // These field names are also the ones buildLineEntry gives its editors, so a renamed column
    // has to be changed in both places.
    AddGridColumns(
        DBLGrid, {{"EMBALLAGE", "Emballage", 260}, {"INFOS", "Observations", 260}, {"QTE", "Quantité", 90}});
    return DBLGrid;
}

// Lays three edits over the current row: the packaging list, the observation and the quantity.
// Being children of the viewport, they share its coordinates and are clipped to it.
void TBEmballageF::buildLineEntry()
{
    QWidget *vp = DBLGrid->viewport();
    rxD = new QComboBox(vp);
    rxD->setObjectName(QStringLiteral("rxD"));
    eInfos = new QLineEdit(vp);
    eInfos->setObjectName(QStringLiteral("eInfos"));
    QteEdit = new QLineEdit(vp);
    QteEdit->setObjectName(QStringLiteral("QteEdit"));
    QteEdit->setAlignment(Qt::AlignRight);
    QteEdit->setToolTip(QStringLiteral("Confirmez cette ligne en enfonçant la touche Entrée"));
    // The shared entry row without its product searches: the packaging is the row's search, Enter
    // goes on to the observation, then to the quantity, which confirms.
    Row = new TLineEntryRow(DBLGrid, nullptr, this);
    Row->AddEditor(rxD, QStringLiteral("EMBALLAGE"), TLineEntry::Search);
    Row->AddEditor(eInfos, QStringLiteral("INFOS"), TLineEntry::Value);
    Row->AddEditor(QteEdit, QStringLiteral("QTE"), TLineEntry::Confirming);
    Row->IsNewRow = [this] { return Data->IsPlaceholder(); };
    Entry = Row->Keys();
    Entry->OnConfirm = [this](bool) {
        ConfirmRE();
        return true;
    };
    // Item 0 of the packaging list is the empty one, with code 0, which ConfirmRE refuses on the
    // entry line.
    Entry->OnClear = [this](QWidget *) {
        rxD->setCurrentIndex(0);
        eInfos->clear();
        QteEdit->clear();
    };
    // Seen before the line entry's: what only this row does.
    rxD->installEventFilter(this);
    // Qt calls the filter installed last first, so these calls have to stay below the set-up of
    // Row.
    QteEdit->installEventFilter(this);
    vp->installEventFilter(this);
    OfferLineOperations(&Data->OrderedLines, TLineOperations::Delete);
}

QHBoxLayout *TBEmballageF::buildFoot(QWidget *page)
{
    auto *foot = new QHBoxLayout;
    // EtabliPar is calculated from COMMERCIAL, so the name is shown here without being stored in
    // the note.
    foot->addWidget(HeaderEdit(page, Data->dsBE, "EtabliPar", "Document établi par :", 140));
    foot->addWidget(HeaderEdit(page, Data->dsBE, "CHAUFFEUR", "Enlevées par :"));
    foot->addWidget(HeaderEdit(page, Data->dsBE, "MATRICULE", "Matricule :", 70));
    return foot;
}

// An issue goes to the third party, so its field is DESTINATION. A return comes from it and uses
// ORIGINE, as does a transfer for the depot it leaves.
QString TBEmballageF::tiersField() const
{
    return Data->Nature() == TDataEmballage::Sortie ? QStringLiteral("DESTINATION")
                                                    : QStringLiteral("ORIGINE");
}

// The mirror of tiersField: the two must never name the same field, or one list would overwrite
// the other's side.
QString TBEmballageF::depotField() const
{
    return Data->Nature() == TDataEmballage::Sortie ? QStringLiteral("ORIGINE")
                                                    : QStringLiteral("DESTINATION");
}

void TBEmballageF::fillChoices()
{
    // Item 0 is always the empty choice with code 0, so index 0 means nothing chosen in the three
    // lists. A failed query leaves that item alone.
    auto fill = [](QComboBox *c, const QString &empty, const QString &sql) {
        c->clear();
        c->addItem(empty, 0);
        QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
        if (q.exec(sql))
            while (q.next())
                c->addItem(q.value(1).toString(), q.value(0).toInt());
    };
    // Depot 0 is left out because the first item already carries that code; outside transfers it
    // reads "(Ecart)".
    const QString depots = QStringLiteral("SELECT CODE, DEPOT FROM DEPOTS WHERE CODE<>0 ORDER BY DEPOT");
    if (Data->Nature() == TDataEmballage::Transfert)
        fill(eTiers, QString(), depots);
    else
        fill(eTiers, QString(),
             QStringLiteral("SELECT CODE, DENOMINATION FROM TIERS_EMBALLAGE ORDER BY DENOMINATION"));
    fill(eDepot, Data->Nature() == TDataEmballage::Transfert ? QString() : QStringLiteral("(Ecart)"), depots);
    fill(rxD, QString(), QStringLiteral("SELECT CODE, D FROM PRODUITS WHERE NATURE=2 ORDER BY D"));
}

// Reads the lists again without losing what is chosen in them.
void TBEmballageF::RefreshData()
{
    const QList<QComboBox *> lists{eTiers, eDepot, rxD};
    QVariantList kept;
    // The codes are kept, not the positions: a new depot sorted before the chosen one would shift
    // its index. A code that is gone falls back to the empty item.
    for (QComboBox *c : lists)
        kept << c->currentData();
    fillChoices();
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const int at = lists[i]->findData(kept[i]);
        lists[i]->setCurrentIndex(at < 0 ? 0 : at);
    }
}

// Loads the window for the current fiscal year, at the start and again when the year changes.
// Filling the lists loses their selection, so ShowHeader comes after it.
void TBEmballageF::PrepareData()
{
    eDate->setDateRange(FiscalYearStart(), FiscalYearEnd());
    fillChoices();
    m_shownCode = -1;
    Data->OpenData();
    ShowHeader();
}

// Brings the header and the entry row back in step with the data; to be called after whatever
// changes the current note or its lines.
void TBEmballageF::ShowHeader()
{
    const bool any = ShowHeaderFields();
    // The third party (both depots of a transfer) stays once the note has a line.
    const bool free = any && Data->LineCount() == 0;
    // The depot of a return or an issue is not locked by the lines, unlike the third party.
    // LineCount leaves out the entry line, so a note holding nothing else is still free.
    eTiers->setEnabled(free);
    if (Data->Nature() == TDataEmballage::Transfert)
        eDepot->setEnabled(free);
    SyncEntry();
}

// The note page comes forward only when there is a note to show, stored or in insertion.
void TBEmballageF::OpenLines()
{
    Data->OpenLines();
    if (!Data->BE->IsEmpty() || Data->BE->State() == dsInsert)
        Pages->setCurrentIndex(1);
}

// The packaging and the observation can be typed on the entry line alone. An existing line offers
// its quantity and the Minus button, and without a note nothing is shown.
void TBEmballageF::SyncEntry()
{
    TDataSet *l = Data->DetailsBE;
    if (!l->Active())
        return;
    const bool any = !Data->BE->IsEmpty() || Data->BE->State() == dsInsert;
    const bool newRow = Data->IsPlaceholder();
    rxD->setVisible(any && newRow);
    eInfos->setVisible(any && newRow);
    QteEdit->setVisible(any);
    Minus->setVisible(any && !newRow && !l->IsEmpty());
    if (!any)
        return;
    // Placed once the visibility is settled, on the row that is now current.
    Row->Overlay->Place();
    // setText also clears the modified flag of the edit, and typedOver relies on this to tell
    // typing from a value shown here.
    QteEdit->setText(newRow ? QString()
                            : QLocale().toString(l->FieldByName(QStringLiteral("QTE"))->AsFloat()));
}

// Writes the entry row, then moves on; when the data side refuses the line, the typing and the row
// stay as they are.
void TBEmballageF::ConfirmRE()
{
    QString t = QteEdit->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Read before the line is written, because writing it changes the current row.
    const bool newRow = Data->IsPlaceholder();
    if (!Data->ConfirmRE({newRow ? rxD->currentData().toInt() : 0, eInfos->text(), t.toDouble()},
                         TypedDocumentNumber()))
        return;
    eInfos->clear();
    TDataSet *l = Data->DetailsBE;
    if (newRow) {
        // Back to the entry row for the next packaging.
        l->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder);
        rxD->setCurrentIndex(0);
        rxD->setFocus();
    } else {
        // After a corrected quantity the next line becomes current, so a series of lines can be
        // corrected with Enter alone.
        l->Next();
    }
    // Also locks the third party once the first line is in, and shows the quantity of the row
    // reached.
    ShowHeader();
}

// The finder is made on first use and then kept. ShowMe runs at each call, so notes stored
// meanwhile are listed.
void TBEmballageF::ShowList()
{
    if (!FindBE) {
        FindBE = new TFindBEmballage(Data, Pages->widget(0));
        Pages->widget(0)->layout()->addWidget(FindBE);
        connect(FindBE, &TFindBEmballage::selected, this, GuardSlot([this] { SelectMe(); }));
    }
    FindBE->ShowMe(Data->BE->IsEmpty() ? 0 : Data->BE->FieldByName(QStringLiteral("NUMERO"))->AsInteger());
    Pages->setCurrentIndex(0);
}

void TBEmballageF::SelectMe()
{
    const int code = FindBE->ChosenCode();
    if (code == 0)
        return;
    // BE holds the notes of the current year, so one of another year cannot be shown. Yes goes
    // back to the note page without changing the note; No stays in the list.
    if (FindBE->ChosenDate().year() != CurrentYear) {
        if (MsgDlg(QStringLiteral("Désirez-vous retourner aux documents de vente ?"), mtConfirmation,
                   mbYes | mbNo) == mrYes)
            Pages->setCurrentIndex(1);
        return;
    }
    // The finder reads the server, so it may list a note stored after BE was read. BE is then read
    // again and searched once more.
    if (!Data->BE->Locate(QStringLiteral("CODE"), code)) {
        Data->BE->Refresh();
        Data->BE->Locate(QStringLiteral("CODE"), code);
    }
    Pages->setCurrentIndex(1);
}

void TBEmballageF::NewDocument()
{
    Data->NewNote();
}

int TBEmballageF::NextDocumentNumber()
{
    return Data->GetNumero();
}

// A note in insertion is asked about too, and deleting it just cancels it.
bool TBEmballageF::DeleteDocument()
{
    return DeleteAsked(Data->PrepareDelete(), TDataEmballage::DeleteQuestion, [this] { Data->DeleteNote(); });
}

void TBEmballageF::PrintDocument()
{
    RunReport(Data->PrintRequest());
}

void TBEmballageF::GoToNewLine()
{
    Data->DetailsBE->Locate(QStringLiteral("PRODUIT"), TDataEmballage::Placeholder);
    // Makes the packaging list visible on the entry line before it gets the focus, which a hidden
    // widget cannot take.
    SyncEntry();
    rxD->setFocus();
}

QWidget *TBEmballageF::EntryEdit()
{
    return rxD;
}

// A new note gets its number and key here, so the header is shown again afterwards.
void TBEmballageF::PostHeader()
{
    Data->PostBE(TypedDocumentNumber());
    ShowHeader();
}

// Tells whether the quantity holds typing not yet written. On the entry line it counts once a
// packaging is chosen, since without one there is no line to write.
bool TBEmballageF::typedOver() const
{
    TDataSet *l = Data->DetailsBE;
    if (!l->Active() || !QteEdit->isVisible() || !QteEdit->isModified())
        return false;
    if (Data->IsPlaceholder())
        return rxD->currentData().toInt() != 0;
    // Compared in the form SyncEntry shows it, so a 5 typed over a 5 is no change.
    return QteEdit->text().trimmed() != QLocale().toString(l->FieldByName(QStringLiteral("QTE"))->AsFloat());
}

bool TBEmballageF::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click on another line leaves this one: a quantity typed on it is written first, as Enter
    // writes it; a refusal keeps the row and the typing.
    if (Watched == DBLGrid->viewport() && Event->type() == QEvent::MouseButtonPress) {
        // Nothing is waiting, so the click goes on to the grid.
        if (!typedOver())
            return false;
        // With 5 typed over 3, ConfirmRE writes it and SyncEntry resets the edit, so typedOver
        // turns false. With 0 typed nothing is written, typedOver stays true and the message
        // follows.
        Guarded([this] {
            ConfirmRE();
            // Nothing written and nothing said: the quantity is no number above 0.
            if (typedOver()) {
                FocusAndSelect(QteEdit);
                throw Exception(QStringLiteral("Quantité invalide"));
            }
        });
        // True swallows the click, which keeps the current line when its quantity was not written.
        return typedOver();
    }
    // Other events, and the keys of the number edit, are left to the base editor.
    if (Event->type() != QEvent::KeyPress || Watched == eCODE)
        return TDocumentEditor::eventFilter(Watched, Event);
    const int key = PlainKey(Event);
    bool handled = false;
    Guarded([&] {
        if (Watched == rxD && key == Qt::Key_Right) {
            // A list has no caret: Right leaves it for the observation.
            handled = true;
            eInfos->setFocus();
        } else if (Watched == QteEdit && key == Qt::Key_Left) {
            // The quantity gives up Left as a caret key: it goes back to the observation.
            handled = true;
            eInfos->setFocus();
        } else if (Watched == QteEdit && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // Only Enter confirms a packaging line; Up and Down move between the lines.
            handled = true;
            // ShowHeader then puts the quantity of the line reached in the edit, in place of
            // whatever was typed and not confirmed.
            key == Qt::Key_Up ? Data->DetailsBE->Prior() : Data->DetailsBE->Next();
            ShowHeader();
        }
    });
    // False lets the key go on to the filters installed earlier, among them the line entry's own.
    return handled;
}

// PrepareData is called here and not in the base constructor, so the notes are read once the
// widgets are complete. The two classes below do the same.
TRetourEmballage::TRetourEmballage(QWidget *parent)
    : TBEmballageF(TDataEmballage::Retour, QStringLiteral("Bon de retour/entrée d'emballage"), parent)
{
    setObjectName(QStringLiteral("TRetourEmballage"));
    PrepareData();
}

// For an issue the third party is the destination, and the default depot fills the origin.
TSortieEmballage::TSortieEmballage(QWidget *parent)
    : TBEmballageF(TDataEmballage::Sortie, QStringLiteral("Bon de sortie d'emballage"), parent)
{
    setObjectName(QStringLiteral("TSortieEmballage"));
    PrepareData();
}

// Both sides are depots here, and both are locked once the note has a line.
TTransfertEmballage::TTransfertEmballage(QWidget *parent)
    : TBEmballageF(TDataEmballage::Transfert, QStringLiteral("Emballages - Transferts inter-dépôts"), parent)
{
    setObjectName(QStringLiteral("TTransfertEmballage"));
    PrepareData();
}
