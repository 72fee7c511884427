/*
 * Finds fleet documents by criteria and lends its pickers, grid columns and code labels to other
 * fleet windows. A finder keeps its criteria in a one-row dataset in memory: pickers and edits
 * write to it, and posting a changed row makes FindWithCriteria turn the SQL template into the
 * query of List, shown in Grid. ShowMe has to come first, as it creates that row, reads the
 * template and runs the first search. Two flags govern this: m_filling mutes the handlers while
 * ShowMe sets values, and m_pending tells that a criterion changed since the last search.
 * TFindMission and TFindFactures supply the names, template and columns.
 */
#include "sales/fleet/FleetFinder.h"

#include "components/ProGrid.h"
#include "components/qoDBLookupEdit.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Names are read as UTF-8 because some fields, such as "Itinéraire", carry accents that a Latin-1
// reading would spoil.
TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// The label of each code a mission row shows, with the routine that finds it.
struct MissionLabel {
    // The calculated field that receives the label.
    const char *Field;
    // The column of the same row that holds the code.
    const char *Code;
    // Gives the label of a code; MissionLabels does not call it for the values that mean none.
    QString (*Name)(int);
};
// Orders the picker's list by its display column as the picker gets the focus.
class ListOrderOnFocus : public QObject
{
public:
    // The picker is the parent, so the filter is deleted with it and m_picker stays valid as long
    // as the filter lives.
    explicit ListOrderOnFocus(TqoDBLookupEdit *Picker) : QObject(Picker), m_picker(Picker)
    {
        Picker->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Guarded, because Qt does not support an exception leaving an event handler.
        if (Watched == m_picker && Event->type() == QEvent::FocusIn)
            Guarded([this] {
                TDataSet *list = m_picker->LookupSource() ? m_picker->LookupSource()->DataSet() : nullptr;
                const QString column = m_picker->LookupDisplay();
                // Sets the order once: later focuses find it in place and do not sort the long
                // list again.
                if (list && list->Active() && list->IndexFieldNames() != column)
                    list->setIndexFieldNames(column);
            });
        // The event is passed on, so the picker still handles its own focus.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TqoDBLookupEdit *m_picker;
};

// One table drives both the creation of the label fields and their filling. The first name of each
// row must match the field named in the grid columns, or that column has nothing to show.
const MissionLabel missionLabels[] = {{"Itinéraire", "ITINERAIRE", RouteName},
                                      {"Marchandise", "PRODUIT", GoodsName},
                                      {"TypeChargement", "TC", LoadingTypeName},
                                      {"NomChauffeur", "CHAUFFEUR", ChauffeurName},
                                      {"Immatriculation", "MATRICULE", VehiclePlate}};
} // namespace

// Columns are appended in the order given, after those the grid already has.
void AddFleetColumns(TProGrid *Grid, std::initializer_list<TFleetColumn> Columns)
{
    for (const TFleetColumn &c : Columns) {
        TFieldColumn *col = Grid->AddColumn();
        col->setFieldName(QString::fromUtf8(c.Field));
        col->Title()->setCaption(QString::fromUtf8(c.Title));
        col->setWidth(c.Width);
    }
}

// Binds a picker that stores CODE and shows Display: with Field CLIENT and Display RSOUNOM,
// picking a row writes its CODE to CLIENT and shows its RSOUNOM. Without a caption the title is
// left alone and TitleWidth is not used.
TqoDBLookupEdit *FleetPicker(QWidget *Parent, TDataSource *Source, const QString &Field,
                             const QString &Caption, TDataSet *List, const QString &Display, int TitleWidth)
{
    auto *e = new TqoDBLookupEdit(Parent);
    if (!Caption.isEmpty()) {
        e->setShowTitle(true);
        e->setTitleCaption(Caption);
        e->setTitleWidth(TitleWidth);
    }
    // Owned by the picker, so the caller has only the picker to place. List may be null, which
    // leaves the picker without rows.
    auto *list = new TDataSource(e);
    list->setDataSet(List);
    e->setLookupSource(list);
    e->setLookupField(QStringLiteral("CODE"));
    e->setLookupDisplay(Display);
    e->LookupColumns().Add()->setFieldName(Display);
    e->setDataSource(Source);
    e->setDataField(Field);
    // the customers are a long list: a sheet shows its customer's name without reading them up to him
    e->setLabelFromServer(true);
    return e;
}

void OrderListOnFocus(TqoDBLookupEdit *Picker)
{
    // The result is not kept, since the new object attaches itself to the picker and belongs to
    // it.
    new ListOrderOnFocus(Picker);
}

// The same columns serve the missions of an invoice and those still to invoice; only the price
// title differs. Five of the fields are the calculated ones that AddMissionLabels creates, so the
// dataset needs them too.
void AddMissionColumns(TProGrid *Grid, const char *PriceTitle)
{
    AddFleetColumns(Grid, {{"NUMERO", "N°", 60},
                           {"OPDATE", "Date", 85},
                           {"Itinéraire", "Itinéraire", 180},
                           {"Marchandise", "Marchandise", 130},
                           {"TypeChargement", "Type de chargement", 120},
                           {"NomChauffeur", "Chauffeur", 130},
                           {"Immatriculation", "Matricule", 90},
                           {"PUHT", PriceTitle, 100},
                           {"FC", "BL/Facture client", 110},
                           {"DATE_FC", "Date", 85}});
}

// Only creates the fields; MissionLabels fills them row by row. TFindMission calls it in its
// constructor, before ShowMe opens the list.
void AddMissionLabels(TDataSet *Missions)
{
    for (const MissionLabel &l : missionLabels)
        Missions->AddField(QString::fromUtf8(l.Field), ftString, 102, fkCalculated);
}

// Meant for a calculated-fields handler: it reads the codes of the current row and writes only the
// label fields.
void MissionLabels(TDataSet *D)
{
    for (const MissionLabel &l : missionLabels) {
        // 0 is "none" (no vehicle, no driver): nothing to look for, and a code the shared
        // list lacks would have it read again for every row.
        const int code = F(D, l.Code)->AsInteger();
        // CHAUFFEUR 12 gives ChauffeurName(12), while 0 and 2147483647 give an empty label without
        // a search.
        F(D, l.Field)->setAsString(code == 0 || code == 2147483647 ? QString() : l.Name(code));
    }
}

// ---------------------------------------------------------------------------------- finder

TFleetFinder::TFleetFinder(const TFleetFinderElements &Elements, QWidget *parent)
    : QWidget(parent), E(Elements)
{
    setObjectName(QString::fromLatin1(E.ObjectName));
    // The datasets come before the edits, as the pickers and the grid are bound to their sources.
    createCriteria();
    createList();

    auto *panel = new QGridLayout;
    // Set before any picker is made, because addPicker places its picker in this grid.
    m_criteria = panel;
    buildCriteriaEdits();
    // Needs the edits made by the call above, which it only lays out.
    QHBoxLayout *first = buildFirstRow();
    auto *client = new QHBoxLayout;
    client->addWidget(new QLabel(QStringLiteral("Client :"), this));
    client->addWidget(eCodeClient);
    auto *v = new QVBoxLayout(this);
    v->addLayout(first);
    v->addLayout(client);
    v->addLayout(panel);
    addCriteriaPickers(client);
    Grid = new TProGrid(this);
    Grid->setObjectName(QStringLiteral("Grille"));
    Grid->setDataSource(dsList);
    v->addWidget(Grid, 1);

    Grid->OnDblClick = [this](QObject *) { select(); };
    // Comes last, once the edits it connects exist.
    wireCriteria();
}

// Defines the fields only; the single row comes with ShowMe. The names matter, since ApplyCriteria
// and the template work from this dataset.
void TFleetFinder::createCriteria()
{
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    Criteria->AddField(QStringLiteral("DEBUT"), ftDate);
    Criteria->AddField(QStringLiteral("FIN"), ftDate);
    for (const char *n : {"PREFIXE", "NUMERO", "ITINERAIRE", "CLIENT", "CHAUFFEUR", "MATRICULE"})
        Criteria->AddField(QString::fromLatin1(n), ftInteger);
    // The goods criterion is PT for missions and PRODUIT for invoices.
    Criteria->AddField(QString::fromLatin1(E.GoodsField), ftInteger);
    Criteria->AddField(QStringLiteral("TC"), ftInteger);
    Criteria->AddField(QStringLiteral("NATURE"), ftInteger)->setDefaultExpression(QStringLiteral("0"));
    dsCriteria = new TDataSource(this);
    dsCriteria->setDataSet(Criteria);
}

void TFleetFinder::createList()
{
    // A read-only list of a whole year: read a screenful at a time, its end read from the end.
    List = new TSQLQuery(this);
    List->setObjectName(QString::fromLatin1(E.ListName));
    List->setConnectionName(TDM::SQLConName);
    List->setPacketRecords(100);
    // Goes through the virtual method when rows are read, after construction, so a derived
    // finder's version is the one that runs.
    List->OnCalcFields = [this](TDataSet *D) { ListCalcFields(D); };
    // Set again at each opening. FindField is used because a list without TTC is accepted and
    // simply keeps no such format.
    List->AfterOpen = [](TDataSet *D) {
        if (TField *ttc = D->FindField(QStringLiteral("TTC")))
            ttc->setDisplayFormat(QStringLiteral(",0.00"));
    };
    dsList = new TDataSource(this);
    dsList->setDataSet(List);
}

// These edits are not bound to the criteria dataset, so wireCriteria connects each of them by
// hand.
void TFleetFinder::buildCriteriaEdits()
{
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setMaximumWidth(90);
    const auto dateEdit = [this](const char *Name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(Name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    eDebut = dateEdit("eDebut");
    eFin = dateEdit("eFin");
    eCodeClient = new QLineEdit(this);
    eCodeClient->setObjectName(QStringLiteral("eCodeClient"));
    eCodeClient->setPlaceholderText(QStringLiteral("Code"));
    eCodeClient->setMaximumWidth(110);
    TrierPar = new QComboBox(this);
    TrierPar->setObjectName(QStringLiteral("TrierPar"));
    // The order of the items counts: their index is what Trier stores in m_sort, 0 for the date
    // and 1 for the number.
    TrierPar->addItems({QStringLiteral("Date"), QStringLiteral("Numéro")});
    Selectionner = new QPushButton(QStringLiteral("Sél&ectionner"), this);
    Selectionner->setObjectName(QStringLiteral("Selectionner"));
}

QHBoxLayout *TFleetFinder::buildFirstRow()
{
    auto *first = new QHBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("N° :"), this));
    first->addWidget(eNUMERO);
    first->addWidget(new QLabel(QStringLiteral("Du :"), this));
    first->addWidget(eDebut);
    first->addWidget(new QLabel(QStringLiteral("au :"), this));
    first->addWidget(eFin);
    first->addWidget(new QLabel(QStringLiteral("Trier par :"), this));
    first->addWidget(TrierPar);
    first->addStretch();
    first->addWidget(Selectionner);
    return first;
}

void TFleetFinder::addCriteriaPickers(QHBoxLayout *client)
{
    eClient =
        addPicker(QStringLiteral("CLIENT"), QString(), DM ? DM->CX : nullptr, QStringLiteral("RSOUNOM"));
    // The customer's name picker sits beside its code.
    m_criteria->removeWidget(eClient);
    OrderListOnFocus(eClient);
    // The customer's picker took cell 0 before being moved out; the count restarts so the next
    // picker fills that cell instead of leaving a hole.
    m_pickers = 0;
    client->addWidget(eClient, 1);
    // Five pickers fill three rows of two: route and goods, driver and plate, then the loading
    // type alone. The invoice finder has none of them and searches by customer and dates.
    if (E.MissionCriteria) {
        addPicker(QStringLiteral("ITINERAIRE"), QStringLiteral("Itinéraire :"),
                  DM ? DM->Itineraires : nullptr, QStringLiteral("LIBELLE"));
        addPicker(QString::fromLatin1(E.GoodsField), QStringLiteral("Marchandise :"), DM ? DM->PT : nullptr,
                  QStringLiteral("LIBELLE"));
        addPicker(QStringLiteral("CHAUFFEUR"), QStringLiteral("Chauffeur :"), DM ? DM->Chauffeurs : nullptr,
                  QStringLiteral("NAME"));
        addPicker(QStringLiteral("MATRICULE"), QStringLiteral("Matricule :"), DM ? DM->Flotte : nullptr,
                  QStringLiteral("MATRICULE"));
        addPicker(QStringLiteral("TC"), QStringLiteral("Type de chargement :"), DM ? DM->TC : nullptr,
                  QStringLiteral("LIBELLE"));
    }
}

void TFleetFinder::wireCriteria()
{
    connect(Selectionner, &QPushButton::clicked, this, GuardSlot([this] { select(); }));
    // textEdited reports typing only, so text set by code would not move the list.
    connect(eNUMERO, &QLineEdit::textEdited, this, GuardSlot([this] { eNUMEROChange(); }));
    // activated is sent for the user's choice only, so the setCurrentIndex in Trier does not call
    // back.
    connect(TrierPar, &QComboBox::activated, this, GuardSlot([this](int i) { Trier(i); }));
    // dateChanged also fires when code sets a date, which is why criterionChanged checks
    // m_filling.
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this] { criterionChanged(); }));
    // editingFinished comes with Enter and again when the focus leaves, hence the comparison below
    // that skips an unchanged customer.
    connect(eCodeClient, &QLineEdit::editingFinished, this, GuardSlot([this] {
                if (m_filling || !Criteria->Active())
                    return;
                // A customer found by its code; an empty code lists every customer.
                const QString code = eCodeClient->text().trimmed();
                const QVariant found =
                    code.isEmpty()
                        ? QVariant()
                        : SelectValue(TDM::SQLConName,
                                      QStringLiteral("SELECT CODE FROM CLIENTS WHERE PRINCIPAL=?"), {code});
                if (found == F(Criteria, "CLIENT")->Value())
                    return;
                // Posting is what searches: the change of CLIENT sets m_pending and AfterPost then
                // runs FindWithCriteria.
                Criteria->Edit();
                F(Criteria, "CLIENT")->setValue(found);
                Criteria->Post();
            }));
}

TFleetFinder::~TFleetFinder() = default;

// Makes a picker bound to the criteria and places it in the next free cell. An empty field reads
// "Tous", and Escape brings the picker back to it.
TqoDBLookupEdit *TFleetFinder::addPicker(const QString &Field, const QString &Caption, TDataSet *Source,
                                         const QString &Display)
{
    TqoDBLookupEdit *e = FleetPicker(this, dsCriteria, Field, Caption, Source, Display, 130);
    e->setObjectName(QStringLiteral("c") + Field);
    e->setDisplayEmpty(QStringLiteral("Tous"));
    e->setEscapeClear(true);
    // A picked row is a criterion written: the criteria are posted, which searches when needed.
    e->OnChange = [this](QObject *) {
        if (Criteria->State() == dsEdit || Criteria->State() == dsInsert)
            Criteria->Post();
    };
    // Two pickers to a row: the third one, with m_pickers at 2, goes to row 1, column 0.
    m_criteria->addWidget(e, m_pickers / 2, m_pickers % 2);
    ++m_pickers;
    return e;
}

void TFleetFinder::ShowMe(int Numero)
{
    TDM::ApplyFormLook(this);
    // Held until all values are set; otherwise each date written below would post the criteria and
    // could start a search of its own.
    m_filling = true;
    // The dataset is created anew, so criteria from an earlier showing do not remain.
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    F(Criteria, "DEBUT")->setValue(FiscalYearStart());
    F(Criteria, "FIN")->setValue(FiscalYearEnd());
    F(Criteria, "NATURE")->setAsInteger(0);
    Criteria->Post();
    // The range comes before the dates because a QDateEdit keeps its date within its range: after
    // a change of year, the new dates would be held to the old bounds.
    for (QDateEdit *d : {eDebut, eFin})
        d->setDateRange(FiscalYearStart(), FiscalYearEnd());
    eDebut->setDate(FiscalYearStart());
    eFin->setDate(FiscalYearEnd());
    // Every criterion but the loading type and the nature reruns the search when it changes;
    // those two are applied at the next search.
    for (TField *f : Criteria->Fields())
        if (f->FieldName() != QLatin1String("TC") && f->FieldName() != QLatin1String("NATURE"))
            f->OnChange = [this](TField *) { m_pending = true; };
    // A post that changed no searching criterion ends here, so altering only the loading type does
    // not query the server.
    Criteria->AfterPost = [this](TDataSet *) {
        if (m_filling || !m_pending)
            return;
        // Cleared before the search, so one that fails is not repeated by a later post that
        // changes nothing.
        m_pending = false;
        FindWithCriteria();
    };
    SQL = ReadTemplateFile(ExeFolder + QString::fromLatin1(E.Template));
    m_filling = false;
    // Filling the row can set the flag through handlers left by an earlier call. It is cleared
    // because the search below already covers those values.
    m_pending = false;
    FindWithCriteria();
    // The document shown is most often the year's last: the list's end is read first, and the
    // whole list only when the number is elsewhere.
    if (Numero > 0 && List->Active() && !List->IsEmpty()) {
        // With 118 on the last row, asking for 118 stops here. Asking for 40 goes through Locate,
        // and a number not in the list leaves it on its first row.
        List->Last();
        if (F(List, "NUMERO")->AsInteger() != Numero && !List->Locate(QStringLiteral("NUMERO"), Numero))
            List->First();
    }
    show();
}

// Both dates are written whichever one changed, under a single post, so one change makes at most
// one search.
void TFleetFinder::criterionChanged()
{
    if (m_filling || !Criteria->Active())
        return;
    Criteria->Edit();
    F(Criteria, "DEBUT")->setValue(eDebut->date());
    F(Criteria, "FIN")->setValue(eFin->date());
    Criteria->Post();
}

void TFleetFinder::FindWithCriteria()
{
    // Without a template, as before the first ShowMe, there is nothing to run and the list stays
    // as it is.
    if (SQL.isEmpty())
        return;
    // The list opens on its end, which needs its rows counted: the customer's name joined for
    // the screen would cost the server a read per row, so the rows are counted without it.
    QStringList count = SQL;
    // Done first, so the line tests below meet SQL and not comments.
    StripSqlComments(count);
    count.removeIf(
        [](const QString &L) { return L.trimmed().startsWith(QLatin1String("LEFT JOIN CLIENTS")); });
    // Only the first line starting with "SELECT " is replaced, so the template has to keep its
    // main column list on that one line: columns continued below it would remain after COUNT(*).
    // The join dropped above must likewise fit on one line, and no condition may use a column from
    // it.
    for (QString &l : count)
        if (l.trimmed().startsWith(QLatin1String("SELECT "))) {
            l = QStringLiteral("SELECT COUNT(*)");
            break;
        }
    TSqlParams unused;
    ApplyCriteria(Criteria, count, unused);
    // Given to the list before it opens, as the count serves that opening.
    List->setCountSQL(count.join(QLatin1Char('\n')));
    QStringList lines = SQL;
    // Appended as the last line, so the template must not end with an order of its own. The second
    // column settles the order of rows that share a date or a number.
    lines << (m_sort == 0 ? QStringLiteral("ORDER BY OPDATE, NUMERO")
                          : QStringLiteral("ORDER BY NUMERO, OPDATE"));
    OpenTemplateLines(Criteria, List, lines, false);
}

void TFleetFinder::Trier(int By)
{
    // Choosing the order already in use does not query again.
    if (By == m_sort)
        return;
    // The server orders the rows: the list keeps coming a screen at a time.
    const QVariant code = List->Active() && !List->IsEmpty() ? F(List, "CODE")->Value() : QVariant();
    m_sort = By;
    TrierPar->setCurrentIndex(By);
    FindWithCriteria();
    // Returns to the document that was current before the reordering; an empty list had none.
    if (code.isValid())
        List->Locate(QStringLiteral("CODE"), code);
}

// Moves within the list instead of filtering it, at each keystroke: typing 125 looks for 1, then
// 12, then 125. Text that is not a number leaves the current row alone.
void TFleetFinder::eNUMEROChange()
{
    bool ok = false;
    const int n = eNUMERO->text().trimmed().toInt(&ok);
    if (ok && List->Active())
        List->Locate(QStringLiteral("NUMERO"), n);
}

// Shared by the button and the double click. OnSelect receives no argument: the choice is the
// current row of List, so an empty list selects nothing.
void TFleetFinder::select()
{
    if (OnSelect && List->Active() && !List->IsEmpty())
        OnSelect();
}

// ---------------------------------------------------------------------------------- missions

TFindMission::TFindMission(QWidget *parent)
    : TFleetFinder({"FindMission", "QF/Missions.sql", "Missions", "PT", true}, parent)
{
    // Has to precede the first opening, so the calculated fields exist when rows are read and the
    // accented columns below have their fields.
    AddMissionLabels(List);
    AddFleetColumns(Grid, {{"NUMERO", "N°", 70},
                           {"OPDATE", "Date", 90},
                           {"TTC", "Montant", 100},
                           {"Itinéraire", "Itinéraire", 200},
                           {"Denomination", "Client", 200},
                           {"Marchandise", "Marchandise transportée", 160},
                           {"NomChauffeur", "Chauffeur", 150},
                           {"TypeChargement", "Type de chargement", 140},
                           {"Immatriculation", "Matricule", 100}});
}

// Called for the rows List calculates, through the handler set in createList.
void TFindMission::ListCalcFields(TDataSet *D)
{
    MissionLabels(D);
}

// ---------------------------------------------------------------------------------- invoices

TFindFactures::TFindFactures(QWidget *parent)
    : TFleetFinder({"FindFactures", "QF/FCC - 1.sql", "Facture", "PRODUIT", false}, parent)
{
    // No calculated label is added here, so these four columns are fields the template's query
    // must return.
    AddFleetColumns(Grid, {{"NUMERO", "N°", 70},
                           {"OPDATE", "Date", 90},
                           {"Denomination", "Client", 260},
                           {"TTC", "Montant", 110}});
}
