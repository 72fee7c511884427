/*
 * Builds the custom reports window and passes the user's choices to TPrintData, which loads,
 * ticks, creates and runs the report files. The criteria live in one record of DM->Events: the
 * widgets write to it through setEvent and are filled again from it through eventOf. The
 * constructor builds the widgets and sets a default period; ShowData then loads the current record
 * of DM->Imprimante, shows the panels that report uses and calls RefreshData to fill them. While
 * m_updating is raised, changes made to dates and ticks by code are not written back as if the
 * user had made them.
 */
#include "admin/reports/TPrintForm.h"
#include "core/session/OptionNames.h"
#include "platform/data/DataSource.h"

#include "admin/ReportFiles.h"
#include "admin/reports/CriteriaPicker.h"
#include "admin/reports/PrintData.h"
#include "components/Recherche.h"
#include "components/qoDataLink.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "core/dialogs/SQLEditor.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString OptionsKey = QStringLiteral("SOFTWARE/ZQ/QVK/CONFIG/Editer");
// Serves both as the caption of cbRefOrigine and as the name of its registry value. Rewording the
// caption would make restoreCriteria look for a value that closeEvent never wrote under the new
// name.
const QString RefOption = QStringLiteral("Afficher la réf. d'origine au lieu de la référence");

// One picker of a criteria panel: its caption, the criteria field it sets and its lookup
// (code, label).
struct Picker {
    const char *Caption;
    const char *Field;
    // Column 0 is the value stored in the criterion, column 1 the text shown. Null means there is
    // no lookup to run: PRODUIT and CHARGE get a search picker, LOT is filled by refillLots, MX
    // and QTE take free text.
    const char *Sql;
};
struct PanelSpec {
    // Matched against TPrintData::HasKey in ShowData to decide whether the panel is shown, and
    // used with a "p" in front as the widget's object name.
    const char *Key;
    QList<Picker> Pickers;
};

// The order of the entries is the order of the panels on screen. The list is built on the first
// call and lives until the program ends, so the reference returned stays valid.
const QList<PanelSpec> &panelSpecs()
{
    static const QList<PanelSpec> specs = {
        {"TPM",
         {{"Itinéraire :", "ITINERAIRE", "SELECT CODE, LIBELLE FROM ITINERAIRE"},
          {"Chauffeur :", "CHAUFFEUR", "SELECT CODE, NOM FROM CHAUFFEURS"},
          {"Matricule :", "MATRICULE", "SELECT CODE, MATRICULE FROM FACTURE"},
          {"TC :", "TC", "SELECT CODE, LIBELLE FROM TC"},
          {"Marchandise :", "PT", "SELECT CODE, LIBELLE FROM PT"}}},
        {"EMBALLAGE", {{"Emballage :", "EMBALLAGE", "SELECT CODE, D FROM PRODUITS WHERE NATURE=4"}}},
        {"MP", {{"Mode de paiement :", "MP", "SELECT CODE, MPAIEMENT FROM MP"}}},
        {"FAMILLETIERS", {{"Famille de tiers :", "FAMILLETIERS", "SELECT CODE, LIBELLE FROM FT"}}},
        {"SECTEUR", {{"Activité :", "ACTIVITY", "SELECT CODE, SECTEUR FROM SECTEURS"}}},
        {"REGION", {{"Régions :", "REGION", "SELECT CODE, REGION FROM REGIONS"}}},
        {"DECOUPAGE", {{"Découpage :", "DECOUPAGE", "SELECT CODE, DECOUPAGE FROM DECOUPAGE"}}},
        {"DELEGUE",
         {{"Tiers, entrepôt :", "DELEGUE",
           "SELECT CODE, RSOUNOM FROM CLIENTS WHERE (FRCLT IN (2, 3, 4, 6, 7))OR(DELEGUE=1)"}}},
        {"PRODUIT", {{"Produit :", "PRODUIT", nullptr}, {"N° de lot :", "LOT", nullptr}}},
        {"FAMILLE", {{"Famille de produits:", "FAMILLE", "SELECT CODE, LIBELLE FROM FAMILLE"}}},
        {"MARQUE", {{"Marque :", "MARQUE", "SELECT CODE, MARQUE FROM MARQUES"}}},
        {"DESTINATION",
         {{"Affectation :", "DESTINATION", "SELECT CODE, LIBELLE FROM DESTINATION WHERE CODE<>0"}}},
        {"FOURNISSEUR",
         {{"Fournisseur :", "FOURNISSEUR", "SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (-1, 0)"}}},
        {"EVACUATION", {{"Type de sortie :", "EVACUATION", "SELECT CODE, LIBELLE FROM TCASSE"}}},
        {"PRIX", {{"Catégorie de prix :", "TARIF", "SELECT CODE, LIBELLE FROM TPRIX"}}},
        {"CLIENT", {{"Client :", "CLIENT", "SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT IN (0, 1)"}}},
        {"CHARGE", {{"Charge :", "CHARGE", nullptr}}},
        {"GROUPE", {{"Groupe :", "GROUPE", "SELECT CODE, PRINCIPAL FROM GROUPES"}}},
        {"UNIT", {{"Unité :", "UNIT", "SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT=2"}}},
        {"CAISSE", {{"Caisse, Banuqe :", "CAISSE", "SELECT CODE, LIBELLE FROM CAISSES"}}},
        {"STRUCTURE", {{"Structure", "STRUCTURE", "SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT=8"}}},
        {"DEPOT", {{"Dépôt :", "DEPOT", "SELECT CODE, RSOUNOM FROM CLIENTS WHERE FRCLT=3"}}},
        {"MX", {{"Matricule :", "MX", nullptr}}},
        {"QTE", {{"Quantité :", "QTE", nullptr}}},
        {"USER", {{"Utilisateur :", "USER", "SELECT CODE, COMMERCIAL FROM COMMERCIAUX"}}},
    };
    return specs;
}

// Gives the criteria dataset, creating it in memory the first time it is needed. Null when there
// is no data module, so callers have to test the result.
TClientDataSet *events()
{
    if (!DM || !DM->Events)
        return nullptr;
    if (!DM->Events->Active())
        DM->Events->CreateDataSet();
    return DM->Events;
}

// Writes one criterion and posts at once, so that a reader of the record sees the new value
// without waiting for another action. A field the dataset doesn't have is skipped without an
// error.
void setEvent(const QString &Field, const QVariant &Value)
{
    TClientDataSet *ev = events();
    if (!ev)
        return;
    // There is a single criteria record: it is appended on the first write and edited afterwards.
    // A record already being edited or inserted is used as it is.
    if (ev->IsEmpty())
        ev->Append();
    else if (ev->State() == dsBrowse)
        ev->Edit();
    if (TField *f = ev->FindField(Field))
        f->setValue(Value);
    ev->Post();
}

// An invalid QVariant stands for "no value", whether the dataset, the record or the field is
// absent. Callers rely on its conversions: toInt gives 0 and toDateTime gives an invalid date.
QVariant eventOf(const QString &Field)
{
    TClientDataSet *ev = events();
    if (!ev || ev->IsEmpty())
        return {};
    TField *f = ev->FindField(Field);
    return f ? f->Value() : QVariant();
}

// Rebuilds a lookup list and puts it back on the value held in the criteria record. If the query
// fails, only the "(Tous)" row remains, and a value that is no longer in the list also falls back
// to that row.
void fillCombo(QComboBox *Combo, const char *Sql, const QVariant &Current)
{
    const QSignalBlocker block(Combo);
    Combo->clear();
    // This row carries 0, so choosing it writes 0 in the criterion, as the combo's slot stores the
    // data of the row.
    Combo->addItem(QStringLiteral("(Tous)"), 0);
    if (Sql && DM) {
        QSqlQuery q(DM->SQLCon());
        q.setForwardOnly(true);
        if (q.exec(QString::fromUtf8(Sql)))
            while (q.next())
                Combo->addItem(q.value(1).toString(), q.value(0));
    }
    const int at = Combo->findData(Current);
    Combo->setCurrentIndex(at < 0 ? 0 : at);
}

// Gives the names of the ticked rows in list order, as displayed; an empty list when nothing is
// ticked.
QStringList checked(QListWidget *List)
{
    QStringList out;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            out << List->item(i)->text();
    return out;
}

} // namespace

// The order matters: applyRights needs the lists, their buttons and the navigator, and
// restoreCriteria needs the check box made by buildCriteria. No report is loaded here; that is
// left to ShowData.
TPrintForm::TPrintForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Impressions - Etats personalisés"));
    Data = new TPrintData(this);

    QWidget *criteria = buildCriteria();
    auto *scroll = new QScrollArea(this);
    // The criteria widget is created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(criteria);
    scroll->setWidgetResizable(true);
    QVBoxLayout *right = buildLists();

    auto *lay = new QHBoxLayout(this);
    lay->addWidget(scroll, 3);
    lay->addLayout(right, 2);
    buildNavigator();
    applyRights();
    restoreCriteria();
}

QWidget *TPrintForm::buildCriteria()
{
    auto *criteria = new QWidget;
    auto *cl = new QVBoxLayout(criteria);
    cl->addWidget(buildPeriodBand(criteria));
    buildPeriodMenu();
    buildPanels(cl);
    cbRefOrigine = new QCheckBox(RefOption, criteria);
    cbRefOrigine->setObjectName(QStringLiteral("cbRefOrigine"));
    cl->addWidget(cbRefOrigine);
    cl->addStretch();
    return criteria;
}

QWidget *TPrintForm::buildPeriodBand(QWidget *criteria)
{
    PeriodBand = new QWidget(criteria);
    PeriodBand->setObjectName(QStringLiteral("PeriodBand"));
    auto *pl = new QHBoxLayout(PeriodBand);
    lDEBUT = new QLabel(QStringLiteral("Date de début :"), PeriodBand);
    eDEBUT = new QDateEdit(PeriodBand);
    eDEBUT->setObjectName(QStringLiteral("eDEBUT"));
    eFIN = new QDateEdit(PeriodBand);
    eFIN->setObjectName(QStringLiteral("eFIN"));
    for (QDateEdit *e : {eDEBUT, eFIN}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    bPeriode = new QToolButton(PeriodBand);
    bPeriode->setObjectName(QStringLiteral("bPeriode"));
    bPeriode->setText(QStringLiteral("Période"));
    bPeriode->setPopupMode(QToolButton::InstantPopup);
    pl->addWidget(lDEBUT);
    pl->addWidget(eDEBUT);
    pl->addWidget(new QLabel(QStringLiteral("Date de la fin :"), PeriodBand));
    pl->addWidget(eFIN);
    pl->addWidget(bPeriode);
    pl->addStretch();
    return PeriodBand;
}

// Must run after buildPeriodBand, because it hangs the menu on bPeriode and connects the two date
// edits created there.
void TPrintForm::buildPeriodMenu()
{
    Periode = new QMenu(QStringLiteral("Période"), this);
    Periode->setObjectName(QStringLiteral("Periode"));
    Periode->addAction(QStringLiteral("Aujourd'hui"), this,
                       GuardSlot([this] { setPeriod(WorkingDate(), WorkingDate()); }));
    Periode->addAction(QStringLiteral("Toute l'année"), this, GuardSlot([this] {
                           const auto y = TPrintData::YearOf(openYear());
                           setPeriod(y.first, y.second);
                       }));
    Periode->addSeparator();
    const QLocale fr(QLocale::French);
    for (int m = 1; m <= 12; ++m) {
        QString name = fr.monthName(m, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        // Months are numbered from 1 to 12 as in QDate, while the quarters below go from 0 to 3
        // and only their caption adds 1: q = 2 reads "3 trimsetre" and calls TheTrimester(2).
        QAction *a = Periode->addAction(name, this, GuardSlot([this, m] { TheMonth(m); }));
        a->setData(m);
    }
    Periode->addSeparator();
    for (int q = 0; q < 4; ++q) {
        QAction *a = Periode->addAction(QStringLiteral("%1 trimsetre").arg(q + 1), this,
                                        GuardSlot([this, q] { TheTrimester(q); }));
        a->setData(q);
    }
    bPeriode->setMenu(Periode);
    // A date typed or picked goes to the criteria record straight away. With an invalid QTime,
    // QDateTime takes midnight, so the criterion holds the start of that day. The test on
    // m_updating keeps readPeriod from writing back the dates it has just read.
    connect(eDEBUT, &QDateEdit::dateChanged, this, GuardSlot([this](QDate d) {
                if (!m_updating)
                    setEvent(QStringLiteral("DEBUT"), QDateTime(d, QTime()));
            }));
    connect(eFIN, &QDateEdit::dateChanged, this, GuardSlot([this](QDate d) {
                if (!m_updating)
                    setEvent(QStringLiteral("FIN"), QDateTime(d, QTime()));
            }));
}

// Makes the four tabs and the buttons below them. The templates tab comes first, and applyRights
// counts on this when it hides the tabs from index 1 onwards.
QVBoxLayout *TPrintForm::buildLists()
{
    Lists = new QTabWidget(this);
    Lists->setObjectName(QStringLiteral("Lists"));
    const auto list = [this](const char *name, const QString &caption, bool ticks) {
        auto *l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        Q_UNUSED(ticks);
        Lists->addTab(l, caption);
        return l;
    };
    Etats = list("Etats", QStringLiteral("Etats"), false);
    Queries = list("Queries", QStringLiteral("Requêtes liées à l'état"), true);
    SharedQueries = list("SharedQueries", QStringLiteral("Requêtes liées aux critères"), true);
    Vues = list("Vues", QStringLiteral("Vues"), false);
    // Moving to another template reads its ticks again, so the ticks shown in the two query lists
    // belong to the current row of Etats.
    connect(Etats, &QListWidget::currentRowChanged, this, GuardSlot([this](int) { SelectFile(); }));
    connect(Etats, &QListWidget::itemDoubleClicked, this,
            GuardSlot([this](QListWidgetItem *) { ImprimerEtat(); }));
    for (QListWidget *l : {Queries, SharedQueries})
        connect(l, &QListWidget::itemChanged, this, GuardSlot([this](QListWidgetItem *) { CheckQueries(); }));

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption,
                                        void (TPrintForm::*slot)()) {
        auto *b = new QPushButton(caption, this);
        // applyRights finds the buttons by these object names in order to hide them; a name
        // changed here has to be changed there too.
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, GuardSlot([this, slot] { (this->*slot)(); }));
        buttons->addWidget(b);
        return b;
    };
    button("NewQuery", QStringLiteral("Nouvelle requête"), &TPrintForm::NewQueryClick);
    button("EditQuery", QStringLiteral("Modifier"), &TPrintForm::EditQueryClick);
    button("NewView", QStringLiteral("Nouvelle vue"), &TPrintForm::NewViewClick);
    auto *right = new QVBoxLayout;
    right->addWidget(Lists);
    right->addLayout(buttons);
    return right;
}

void TPrintForm::buildNavigator()
{
    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(windowTitle());
    Navigator->setVisibleBtns({dxInsert, dxEdit, dxPrint});
    // The bar's commands reach the window only through a navigator bound to data: the
    // chosen report's record.
    auto *dsImprimante = new TDataSource(this);
    dsImprimante->setObjectName(QStringLiteral("dsImprimante"));
    if (DM)
        dsImprimante->setDataSet(DM->Imprimante);
    Navigator->setDataSource(dsImprimante);
    // Commands from the bar end in NavigatorExecute, and Continue is cleared first because this
    // window does the work itself: inserting copies a template, editing opens one and printing
    // runs one.
    Navigator->OnExecute = [this](QObject *, int Index, bool &Continue) {
        Continue = false;
        NavigatorExecute(Index);
    };
}

void TPrintForm::applyRights()
{
    // Users without right 114 neither copy templates nor see the files behind the report.
    if (!HasRight(Rights::CustomReports)) {
        Navigator->setVisibleBtns({dxPrint});
        // Starts at 1 so that the templates stay visible: such a user can still choose a report
        // and print it, the one command left on the bar.
        for (int i = 1; i < Lists->count(); ++i)
            Lists->setTabVisible(i, false);
        for (const char *n : {"NewQuery", "EditQuery", "NewView"})
            if (auto *b = findChild<QPushButton *>(QString::fromLatin1(n)))
                b->hide();
    }
}

// Puts back the saved check box and starts the period on the whole fiscal year. The dates go only
// to the criteria record here; the edits receive them when ShowData calls readPeriod.
void TPrintForm::restoreCriteria()
{
    cbRefOrigine->setChecked(Registry::readValue(OptionsKey, RefOption) == QLatin1String("1"));
    if (TClientDataSet *ev = events()) {
        // An error while writing the default period is swallowed, so the window still opens with
        // whatever dates the record holds. If the first write fails, the second is not tried.
        try {
            setEvent(QStringLiteral("DEBUT"), QDateTime(FiscalYearStart(), QTime()));
            setEvent(QStringLiteral("FIN"), QDateTime(FiscalYearEnd(), QTime()));
        } catch (const std::exception &) {
        }
        Q_UNUSED(ev);
    }
}

// Creates a panel for each entry of panelSpecs, then the stock box and the sales group, and
// registers them in Panels under the key that ShowData tests. They are built once; a change of
// report only shows or hides them.
void TPrintForm::buildPanels(QVBoxLayout *Layout)
{
    for (const PanelSpec &spec : panelSpecs()) {
        auto *panel = new QGroupBox(this);
        panel->setObjectName(QStringLiteral("p") + QString::fromLatin1(spec.Key));
        auto *form = new QVBoxLayout(panel);
        for (const Picker &p : spec.Pickers) {
            auto *row = new QHBoxLayout;
            row->addWidget(new QLabel(QString::fromUtf8(p.Caption), panel));
            const QString field = QString::fromLatin1(p.Field);
            if (field == QLatin1String("PRODUIT") || field == QLatin1String("CHARGE")) {
                const bool product = field == QLatin1String("PRODUIT");
                auto *picker = new TCriteriaPicker(
                    panel, product ? QStringLiteral("Produits") : QStringLiteral("Charges"),
                    product ? QStringLiteral("Liste des produits") : QStringLiteral("Liste des charges"),
                    [this, field, product](int Code, bool ByKey) {
                        Guarded([&] {
                            // Forgetting the product or charge leaves no criterion: a 0 would
                            // be read as one and filter the report on a product nobody has.
                            setEvent(field, Code != 0 ? QVariant(Code) : QVariant());
                            // Enter starts again from every lot; a click keeps the lot chosen.
                            if (product && ByKey)
                                setEvent(QStringLiteral("LOT"), -1);
                            if (product)
                                refillLots();
                        });
                    });
                (product ? ProductPicker : ChargePicker) = picker;
                row->addWidget(picker->Ref);
                row->addWidget(picker->Designation, 1);
                form->addLayout(row);
                continue;
            }
            auto *combo = new QComboBox(panel);
            // The name is "c" followed by the criteria field, and RefreshData drops the first
            // letter to find the field again: "cCLIENT" gives CLIENT. ShowData and refillLots look
            // for "cLOT" in the same way.
            combo->setObjectName(QStringLiteral("c") + field);
            combo->setEditable(!p.Sql && field != QLatin1String("LOT"));
            // Keeps the query on the widget, so RefreshData can fill the combo without going back
            // to panelSpecs. Left empty when there is no lookup.
            combo->setProperty("Sql", p.Sql ? QString::fromUtf8(p.Sql) : QString());
            connect(combo, &QComboBox::activated, this, GuardSlot([combo, field](int) {
                        // Text typed in an editable combo has no data attached, so currentData is
                        // invalid and the text itself becomes the criterion. A row from a lookup
                        // gives its code.
                        const QVariant v = combo->currentData();
                        setEvent(field, v.isValid() ? v : QVariant(combo->currentText()));
                        if (field == QLatin1String("PRODUIT"))
                            setEvent(QStringLiteral("LOT"), -1);
                    }));
            row->addWidget(combo, 1);
            form->addLayout(row);
        }
        Panels.insert(QString::fromLatin1(spec.Key), panel);
        Layout->addWidget(panel);
    }
    auto *stock = new QCheckBox(QStringLiteral("Ne pas inclure les stocks nuls"), this);
    stock->setObjectName(QStringLiteral("cSTOCKDISPONIBLE"));
    connect(stock, &QCheckBox::toggled, this,
            GuardSlot([](bool on) { setEvent(QStringLiteral("STOCKDISPONIBLE"), on ? 1 : 0); }));
    Panels.insert(QStringLiteral("DISPONIBLE"), stock);
    Layout->addWidget(stock);

    auto *sales = new QGroupBox(QStringLiteral("Ventes "), this);
    sales->setObjectName(QStringLiteral("pVENTES"));
    auto *sl = new QVBoxLayout(sales);
    for (const auto &[input, caption] : {std::pair{"GROS", "Inclure les ventes en gros"},
                                         {"DETAIL", "Inclure les ventes en détail"},
                                         {"AVOIR", "Inclure les avoirs"},
                                         {"BL", "Inclure les ventes non facturées (BL, Missions, ...etc)"},
                                         {"PRESTATION", "Inclure les Factures prestation"},
                                         {"RL", "Inclure les retours ..."}}) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), sales);
        box->setObjectName(QStringLiteral("c") + QString::fromLatin1(input));
        // These boxes write nothing to the criteria record when ticked; ImprimerEtat reads them
        // all just before the report runs. COMPTANT and ATERME below do the opposite and write on
        // each toggle.
        SalesBoxes.insert(QString::fromLatin1(input), box);
        sl->addWidget(box);
    }
    auto *settlement = new QLabel(QStringLiteral("Options de règlement"), sales);
    sl->addWidget(settlement);
    for (const auto &[field, caption] :
         {std::pair{"COMPTANT", "&Inclure les ventes comptant"}, {"ATERME", "Inclure les ventes à terme"}}) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), sales);
        box->setObjectName(QStringLiteral("c") + QString::fromLatin1(field));
        const QString f = QString::fromLatin1(field);
        // Ticked before the connect, so this first tick does not run the slot.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, GuardSlot([f](bool on) { setEvent(f, on ? 1 : 0); }));
        sl->addWidget(box);
    }
    Panels.insert(QStringLiteral("VENTES"), sales);
    Layout->addWidget(sales);
}

// Finds the year that the menu's months and quarters apply to: the current record of DM->Exercices
// if there is one, else the global CurrentYear, else today's year.
int TPrintForm::openYear() const
{
    if (DM && DM->Exercices && DM->Exercices->Active() && !DM->Exercices->IsEmpty())
        return DM->Exercices->FieldByName(QStringLiteral("EXERCICE"))->AsInteger();
    return CurrentYear > 0 ? CurrentYear : QDate::currentDate().year();
}

// The edits emit dateChanged only if the date they show changes. Writing both fields directly
// makes sure the record holds the period even when the edits already displayed it.
void TPrintForm::setPeriod(const QDate &Debut, const QDate &Fin)
{
    eDEBUT->setDate(Debut);
    eFIN->setDate(Fin);
    setEvent(QStringLiteral("DEBUT"), QDateTime(Debut, QTime()));
    setEvent(QStringLiteral("FIN"), QDateTime(Fin, QTime()));
}

void TPrintForm::TheMonth(int Month)
{
    const auto p = TPrintData::MonthOf(openYear(), Month);
    setPeriod(p.first, p.second);
}

void TPrintForm::TheTrimester(int Quarter)
{
    const auto p = TPrintData::QuarterOf(openYear(), Quarter);
    setPeriod(p.first, p.second);
}

// Copies the period from the criteria record to the edits. A missing date leaves its edit as it
// was.
void TPrintForm::readPeriod()
{
    m_updating = true;
    const QDateTime debut = eventOf(QStringLiteral("DEBUT")).toDateTime();
    const QDateTime fin = eventOf(QStringLiteral("FIN")).toDateTime();
    if (debut.isValid())
        eDEBUT->setDate(debut.date());
    if (fin.isValid())
        eFIN->setDate(fin.date());
    m_updating = false;
}

// Loads the report under the cursor of DM->Imprimante and fits the window to it. Panels are shown
// or hidden and the lot list enabled before RefreshData, which skips hidden panels and a disabled
// lot list. Without a current record nothing changes.
void TPrintForm::ShowData()
{
    TClientDataSet *imp = DM ? DM->Imprimante : nullptr;
    if (!imp || !imp->Active() || imp->IsEmpty())
        return;
    Data->Load(imp->FieldByName(QStringLiteral("File"))->AsString(),
               imp->FieldByName(QStringLiteral("TAG"))->AsString());
    m_updating = true;
    Etats->clear();
    Etats->addItems(Data->Templates());
    const auto fillTicks = [](QListWidget *l, const QStringList &names) {
        // Adding rows and setting their check state emits itemChanged, which would send these
        // blank ticks to CheckQueries and on to the template's stored ones.
        const QSignalBlocker b(l);
        l->clear();
        for (const QString &n : names) {
            auto *i = new QListWidgetItem(n, l);
            i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
            i->setCheckState(Qt::Unchecked);
        }
    };
    fillTicks(Queries, Data->Queries());
    fillTicks(SharedQueries, Data->SharedQueries());
    Vues->clear();
    Vues->addItems(Data->Views());
    m_updating = false;
    for (auto it = Panels.begin(); it != Panels.end(); ++it)
        it.value()->setVisible(Data->HasKey(it.key()));
    if (auto *lot = findChild<QComboBox *>(QStringLiteral("cLOT")))
        lot->setEnabled(Data->LotEnabled);
    RefreshData();
    PeriodBand->setVisible(Data->DEBUT != 0 || Data->FIN != 0);
    lDEBUT->setVisible(Data->DEBUT != 0);
    eDEBUT->setVisible(Data->DEBUT != 0);
    bPeriode->setVisible(Data->DEBUT != 0);
    // Without a start date the end date has no upper bound.
    const QDate last(DM && DM->Entreprise && DM->Entreprise->Active()
                         ? DM->Entreprise->FieldByName(QStringLiteral("FIN"))->AsInteger()
                         : 9999,
                     12, 31);
    // With FIN at 2025 and a report that has a start date, eFIN stops at 31/12/2025. A FIN of 0
    // makes an invalid QDate, as there is no year 0, and the limit becomes 31/12/9999.
    eFIN->setMaximumDate(Data->DEBUT != 0 && last.isValid() ? last : QDate(9999, 12, 31));
    eDEBUT->setMaximumDate(last.isValid() ? last : QDate(9999, 12, 31));
    readPeriod();
    if (Etats->count() > 0)
        Etats->setCurrentRow(0);
    Navigator->Loaded();
}

// Fills the criteria again from the database while keeping the values in the criteria record. Only
// visible panels are read, which spares the queries of the criteria this report doesn't use.
void TPrintForm::RefreshData()
{
    const auto shown = [this](const QString &Key) {
        QWidget *p = Panels.value(Key);
        // isVisibleTo answers for the panel inside this window, so the test also works while the
        // window itself is not on screen yet.
        return p && p->isVisibleTo(this);
    };
    if (ProductPicker && shown(QStringLiteral("PRODUIT")) && DM && DM->Produits) {
        TDM::RefreshDataSet(DM->Produits);
        ProductPicker->setDataSet(DM->Produits);
        ProductPicker->Clear();
        ProductPicker->ShowChosen(eventOf(QStringLiteral("PRODUIT")).toInt());
    }
    // Unlike the products, which are read again at each call, the charges are loaded only while
    // their dataset is closed.
    if (ChargePicker && shown(QStringLiteral("CHARGE")) && !Data->Charges->Active()) {
        Data->Charges->Open();
        ChargePicker->setDataSet(Data->Charges);
        ChargePicker->Clear();
        ChargePicker->ShowChosen(eventOf(QStringLiteral("CHARGE")).toInt());
    }
    for (QComboBox *c : findChildren<QComboBox *>()) {
        const QString field = c->objectName().mid(1);
        if (!c->parentWidget() || !c->parentWidget()->isVisibleTo(this))
            continue;
        if (field == QLatin1String("LOT")) {
            refillLots();
            continue;
        }
        const QString sql = c->property("Sql").toString();
        // Combos without a query are left alone, so text typed in them survives a refresh.
        if (!sql.isEmpty())
            fillCombo(c, sql.toUtf8().constData(), eventOf(field));
    }
}

// Lists the lots of the product held in the criteria record and selects the lot held there. It
// does nothing while the list is disabled, that is for a report where LotEnabled is false.
void TPrintForm::refillLots()
{
    auto *c = findChild<QComboBox *>(QStringLiteral("cLOT"));
    if (!c || !c->isEnabled())
        return;
    const QSignalBlocker b(c);
    c->clear();
    // For lots, -1 means all of them, where the other lookups use 0. The product picker writes the
    // same -1 when Enter is pressed.
    c->addItem(QStringLiteral("Tous les lots"), -1);
    QSqlQuery q(DM->SQLCon());
    q.prepare(QStringLiteral("SELECT LOT, NUMERO FROM LOTS WHERE PRODUIT=? ORDER BY NUMERO"));
    q.addBindValue(eventOf(QStringLiteral("PRODUIT")).toInt());
    if (q.exec())
        while (q.next())
            c->addItem(q.value(1).toString(), q.value(0));
    const int at = c->findData(eventOf(QStringLiteral("LOT")));
    c->setCurrentIndex(at < 0 ? 0 : at);
}

QString TPrintForm::selected(QListWidget *List) const
{
    return List->currentItem() ? List->currentItem()->text() : QString();
}

// Shows which queries the current template uses. Names are compared in upper case, so the sets
// returned by ReadTicks have to hold upper-case names for a row to match.
void TPrintForm::SelectFile()
{
    const TPrintData::Ticks t = Data->ReadTicks(selected(Etats));
    m_updating = true;
    for (int i = 0; i < Queries->count(); ++i)
        Queries->item(i)->setCheckState(t.Local.contains(Queries->item(i)->text().toUpper()) ? Qt::Checked
                                                                                             : Qt::Unchecked);
    for (int i = 0; i < SharedQueries->count(); ++i)
        SharedQueries->item(i)->setCheckState(
            t.Shared.contains(SharedQueries->item(i)->text().toUpper()) ? Qt::Checked : Qt::Unchecked);
    m_updating = false;
}

// Saves the ticks of both lists whole rather than the one that changed. Without a current template
// there is nothing to attach them to, so the change is not stored.
void TPrintForm::CheckQueries()
{
    if (m_updating || selected(Etats).isEmpty())
        return;
    Data->WriteTicks(selected(Etats), checked(Queries), checked(SharedQueries));
}

// Hands the options that are not in the criteria record to Data, then runs the template. A
// disabled sales box counts as 0 even if it is ticked. The last argument is true only when the
// start date is shown for this report.
void TPrintForm::ImprimerEtat()
{
    Data->ShowOriginalRef = cbRefOrigine->isChecked();
    for (auto it = SalesBoxes.begin(); it != SalesBoxes.end(); ++it)
        Data->SalesTicks.insert(it.key(), it.value()->isChecked() && it.value()->isEnabled() ? 1 : 0);
    Data->Run(selected(Etats), false, PeriodBand->isVisibleTo(this) && eDEBUT->isVisibleTo(this));
}

// Same call as for printing, but with the second argument true and the period argument false; the
// sales boxes are not read.
void TPrintForm::ModifierEtat()
{
    Data->ShowOriginalRef = cbRefOrigine->isChecked();
    Data->Run(selected(Etats), true, false);
}

// Inserting copies the current template: its name is offered as a start, and cancelling the prompt
// creates nothing. The name returned by CopyTemplate is the one listed, and selecting its row runs
// SelectFile on the copy.
void TPrintForm::NavigatorExecute(int Index)
{
    if (Index == dxEdit)
        ModifierEtat();
    else if (Index == dxPrint)
        ImprimerEtat();
    else if (Index == dxInsert) {
        const QString from = selected(Etats);
        if (from.isEmpty())
            throw Exception(QStringLiteral("Aucun état n'a été detecté."));
        QString name = from;
        if (!AskText(QStringLiteral("Veuillez introduire le nom du nouveau modèle d'impression à créer"),
                     name))
            return;
        const QString created = Data->CopyTemplate(from, name);
        Etats->addItem(created);
        Etats->setCurrentRow(Etats->count() - 1);
    }
}

void TPrintForm::NewQueryClick()
{
    newFileClick(QStringLiteral("Veuillez introduire le nom de la nouvelle requête à créer"), false);
}

void TPrintForm::NewViewClick()
{
    newFileClick(QStringLiteral("Veuillez introduire le nom de la nouvelle vue à créer"), true);
}

// Shared by the new query and new view buttons. The right is checked before asking for a name, and
// an empty path from Data means no file was made, so no row is added and no editor opens.
void TPrintForm::newFileClick(const QString &Prompt, bool View)
{
    TPrintData::CheckManageRight();
    QString name;
    if (!AskText(Prompt, name))
        return;
    const QString file = View ? Data->NewView(name) : Data->NewQuery(name);
    if (file.isEmpty())
        return;
    auto *i = new QListWidgetItem(name.trimmed(), View ? Vues : Queries);
    if (!View) {
        // The row is already in the list, so these calls emit itemChanged and reach CheckQueries.
        // As the new query is not ticked, the ticks saved for the template stay the same.
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }
    EditSqlFile(file, Data->ViewFolders(), this);
}

void TPrintForm::EditQueryClick()
{
    TPrintData::CheckManageRight();
    // The tab in front decides what opens: the current view's .View file when it is Vues,
    // otherwise the .sql file of the current row in Queries.
    const bool views = Lists->currentWidget() == Vues;
    const QString name = selected(views ? Vues : Queries);
    if (name.isEmpty())
        return;
    const QString file = Data->FileOf(name, views ? QStringLiteral(".View") : QStringLiteral(".sql"));
    EditSqlFile(file, Data->ViewFolders(), this);
}

// Saves the reference option for the next opening, as the "1" or "0" that restoreCriteria compares
// with.
void TPrintForm::closeEvent(QCloseEvent *e)
{
    Registry::writeValue(OptionsKey, RefOption,
                         cbRefOrigine->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QWidget::closeEvent(e);
}
