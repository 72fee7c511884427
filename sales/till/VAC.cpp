/*
 * Drives the till window: it builds its pages in code, keeps their settings in the registry, and
 * turns keys, pad presses and table choices into work on the ticket held by Data. Choosing a table
 * or a ticket number reopens the header dataset, after which ScrollBL loads the lines and
 * refreshLine shows them; later dataset events come back to that display through bandChanged. Keys
 * pass through one event filter, which tries the window's own keys before those of the focused
 * control. The constructor makes the widgets, the first show runs FormShow for settings, data and
 * the first ticket, and the destructor undoes this through FormClose.
 */
#include "sales/till/VAC.h"
#include "core/session/OptionNames.h"

#include "components/EntryBox.h"
#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "components/qoSpeedButton.h"
#include "core/mainwindow/TabLayout.h"
#include "core/datamodule/FocusRoutines.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Registry.h"
#include "platform/UserFiles.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "platform/serial/ComPort.h"
#include "sales/till/DataVAC.h"
#include "sales/till/TillGrid.h"
#include "sales/till/TillLayout.h"
#include "sales/till/TillRules.h"
#include "sales/till/VAC_Find.h"
#include "sales/till/regCaisse.h"

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// The largest int stands for "none": tickets start with it as DefaultClient, and
// UpdateBalanceLabel shows no balance for it. TillRules.h excludes the same value, with 0, from
// real products.
constexpr int NoneKey = 2147483647;
// The smallest int, written as a subtraction because the literal 2147483648 does not fit an int.
// OpenBL puts it in its query as the CODE looked for and appends a new ticket whenever it is
// given, whatever the query returned.
constexpr int NewTicket = -2147483647 - 1;

// Names are read as Latin-1, one character for each byte, so a field name with an accent written
// in UTF-8 would come out as two characters and not match.
TField *F(TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromLatin1(Name));
}

// Grow is added to the font's size in points: a 9 point font with Grow 2 gives 11. The font must
// be one sized in points, since pointSize() is -1 for a font set in pixels.
QLabel *boldLabel(const QString &Text, QWidget *Parent, int Grow = 0)
{
    auto *l = new QLabel(Text, Parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + Grow);
    l->setFont(f);
    return l;
}

// A label whose text changes at every line rung keeps a fixed size: a label that may change size
// asks its parents to be laid out again at each new text, and the till would be laid out up to
// its tabs at each line (milliseconds of the cashier's time) to find every widget where it was.
// The holder takes the room the band gives it and hands it to the label.
class TFixedLabelHolder : public QWidget
{
public:
    // The label becomes a child of the holder, which then owns it, but it is put in no layout:
    // that is what keeps its size hints from reaching the band. The Ignored policy lets the band's
    // stretch alone decide the width.
    TFixedLabelHolder(QLabel *Label, QWidget *Parent) : QWidget(Parent), m_label(Label)
    {
        Label->setParent(this);
        Label->move(0, 0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // The width asked for is 0 whatever the text, while the height still follows the label's font,
    // so the row is tall enough without growing sideways.
    QSize sizeHint() const override { return {0, m_label->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Laid out before the window has its size, the band may hand it less than nothing.
    void resizeEvent(QResizeEvent *) override { m_label->setFixedSize(size().expandedTo(QSize(0, 0))); }

private:
    QLabel *m_label;
};

// The total keeps the width of the longest total it showed (at least a six-figure one): a total
// with more figures widens it once, the others only repaint it.
void ShowTotal(QLabel *Total, const QString &Text)
{
    Total->setText(Text);
    const QSize hint = Total->sizeHint();
    // A label 180 wide stays at 180 for a text needing 150 and goes to 200 for one needing 200,
    // where it then stays. The height follows the hint both ways. When neither test holds,
    // setFixedSize is not called and no layout is asked for.
    if (hint.width() > Total->width() || hint.height() != Total->height())
        Total->setFixedSize(qMax(hint.width(), Total->width()), hint.height());
}

// Left at the start and Right at the end of a list's search go to the neighbouring column of its
// grid, neither before the first nor after the last: the search of that column takes the keys,
// or the grid itself on a column without one. Left and Right in the grid do the same.
bool MoveListColumn(TProGrid *Grid, std::initializer_list<std::pair<const char *, QLineEdit *>> Searches,
                    QObject *Watched, const QKeyEvent *Key)
{
    // False hands the key back to the control that had it. The keypad modifier is not in the mask,
    // so arrows that carry it still change column; with Shift, Ctrl or Alt the arrow keeps its
    // editing meaning, such as selecting text.
    if ((Key->key() != Qt::Key_Left && Key->key() != Qt::Key_Right) ||
        (Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int by = Key->key() == Qt::Key_Left ? -1 : 1;
    // -1 means no column known yet: the loop below fills it when the key came from a search box.
    // If it is still negative after that, the key is left to the control.
    int column = Watched == Grid ? Grid->SelectedIndex() : -1;
    for (const auto &[field, edit] : Searches)
        if (Watched == edit) {
            // Inside the text the arrow moves the caret as usual; Left counts as a change of
            // column at the start of the text, Right at its end.
            if (!(by < 0 ? CaretAtStart(edit) : CaretAtEnd(edit)))
                return false;
            column = Grid->ColumnIndex(QString::fromLatin1(field));
        }
    if (column < 0)
        return false;
    const int to = column + by;
    // At the edges the key is consumed without a move: Left on column 0 gives -1, and Right on the
    // last of seven columns, 6, gives 7. Returning true keeps the control from acting on it as
    // well.
    if (to < 0 || to >= Grid->Columns().Count())
        return true;
    Grid->setSelectedIndex(to);
    // In the product list, Left from the designation (column 2) focuses the search of REF_O
    // (column 1), while Right reaches TTC (column 3), which has no search box, so the grid takes
    // the focus.
    for (const auto &[field, edit] : Searches)
        if (Grid->ColumnIndex(QString::fromLatin1(field)) == to) {
            FocusAndSelect(edit);
            return true;
        }
    Grid->setFocus();
    return true;
}

} // namespace

// Data is created first because the navigator and the grids built below are bound to its data
// sources. Nothing is read from the database or the registry here; that waits for FormShow.
TVAC::TVAC(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Salle"));
    setObjectName(QStringLiteral("VAC"));
    Data = new TVACData(this);
    Afficheur = new TComPort(this);
    Afficheur->setObjectName(QStringLiteral("Afficheur"));
    TiroirCaisse = new TComPort(this);
    TiroirCaisse->setObjectName(QStringLiteral("TiroirCaisse"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Set to tick every 400 ms but not started: FormShow starts it once the first ticket is open
    // and FormClose stops it before the ports are closed.
    Timer1->setInterval(400);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Commande = new TClientDataSet(this);
    Commande->setObjectName(QStringLiteral("Commande"));
    // The fields have to be declared before FormShow calls CreateDataSet, which builds the dataset
    // from them and then appends the one record it works with.
    Commande->AddField(QStringLiteral("PARENT"), ftInteger);
    Commande->AddField(QStringLiteral("LASTLINE"), ftInteger);
    Commande->AddField(QStringLiteral("CUMUL"), ftSmallint);
    Commande->AddField(QStringLiteral("Table"), ftInteger);
    Commande->AddField(QStringLiteral("KITCHEN"), ftInteger);

    Navigator = new TqoDataLink(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setCaption(QStringLiteral("Entête BL"));
    Navigator->setDataSource(Data->dsVC);
    Navigator->setVisibleBtns({dxOptions});
    // A scroll without a Sender is ignored. The others pass false, so ScrollBL reloads the lines
    // when the ticket really changed and not at each re-read of the same one.
    Navigator->OnScroll = [this](QObject *Sender) {
        if (Sender)
            ScrollBL(false);
    };

    buildPages();
    // The window previews the keys of its own controls, those built later included.
    watchWidgets(this);
}

// A window that was never shown has not loaded its settings. Running FormClose for it would write
// the widgets' built-in defaults over the values stored in the registry.
TVAC::~TVAC()
{
    if (m_shown)
        FormClose();
}

QString TVAC::SettingsKey()
{
    return QStringLiteral("SOFTWARE/ZQ/QVK/CONFIG/Salle");
}

QString TVAC::TicketsFolder()
{
    // The parts are joined without a separator, so ExeFolder has to end with a slash; the result
    // ends with one too, ready for a file name.
    return ExeFolder + QStringLiteral("Reports/Tickets/");
}

QString TVAC::KitchenFolder()
{
    return ExeFolder + QStringLiteral("Reports/Cuisine/");
}

QString TVAC::HeldTicketsFile(int User)
{
    // Kept in the user's own data folder, never in a shared temporary one.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // writableLocation names a folder without creating it, so it is made here before the file is
    // first written. User 7 gets a file named "7-.xml", which keeps the held tickets of two users
    // of one computer account apart.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QString::number(User) + QStringLiteral("-.xml");
}

// ---- Building ---------------------------------------------------------------------------------

void TVAC::buildPages()
{
    PageDesBL = new QStackedWidget(this);
    PageDesBL->setObjectName(QStringLiteral("PageDesBL"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(PageDesBL);

    ListeDesBL = new QWidget;
    ListeDesBL->setObjectName(QStringLiteral("ListeDesBL"));
    new QVBoxLayout(ListeDesBL);
    PageBL = new QWidget;
    PageBL->setObjectName(QStringLiteral("PageBL"));
    TTables = new QWidget;
    TTables->setObjectName(QStringLiteral("TTables"));
    PageDesBL->addWidget(ListeDesBL);
    PageDesBL->addWidget(PageBL);
    PageDesBL->addWidget(TTables);

    SwitchBL = new QTabWidget(PageBL);
    SwitchBL->setObjectName(QStringLiteral("SwitchBL"));
    KeepTabLayoutStill(SwitchBL);
    SwitchBL->setTabPosition(QTabWidget::South);
    auto *pl = new QVBoxLayout(PageBL);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(SwitchBL);
    tComptoir = new QWidget;
    tComptoir->setObjectName(QStringLiteral("tComptoir"));
    Configuration = new QWidget;
    Configuration->setObjectName(QStringLiteral("Configuration"));
    TAlertes = new QWidget;
    TAlertes->setObjectName(QStringLiteral("TAlertes"));
    SwitchBL->addTab(tComptoir, QStringLiteral("Ticket"));
    SwitchBL->addTab(Configuration, QStringLiteral("Configuration"));
    SwitchBL->addTab(TAlertes, QStringLiteral("Alertes stock"));
    // Connected after the tabs are added: adding the first tab already emits currentChanged, and
    // at that moment StockDisponible, GPX and eCB, which the handler reaches, do not exist yet.
    connect(SwitchBL, &QTabWidget::currentChanged, this, [this](int) {
        runGuarded([this] {
            if (SwitchBL->currentWidget() == tComptoir) {
                // Coming back from the configuration tab is when the stock option takes effect
                // during a session. Unticked, the column is removed from the product list; nothing
                // in this handler puts it back when the option is ticked again.
                Data->AfficherStock = StockDisponible->isChecked();
                if (!Data->AfficherStock)
                    GPX->DeleteColumn(QStringLiteral("STOCK"));
            } else if (SwitchBL->currentWidget() == TAlertes) {
                // The alerts are read each time their tab is opened, so their query costs nothing
                // while the cashier stays on the ticket.
                TDM::RefreshDataSet(Data->Stocks);
            }
            focusEntry();
        });
    });

    buildTicketPage();
    buildConfigurationPage();

    GStocks = MakeTillGrid(TAlertes, "GStocks", Data->dsStocks,
                           {{"REF", "Réf.", 120},
                            {"D", "Désignation", 320},
                            {"STOCK", "Stock disponible", 120},
                            {"STOCKMIN", "Stock min.", 120}});
    auto *al = new QVBoxLayout(TAlertes);
    al->addWidget(GStocks);

    // Has to follow buildTicketPage, which creates InfosPanel, ParentMenus, T0 and cbConception;
    // before it, these pointers hold no widget. The layout object reports choices by signals and
    // leaves the work on the ticket to this window.
    Layout = new TTillLayout(
        Data, {.TablesPage = TTables, .MenuPages = InfosPanel, .ParentMenus = ParentMenus, .TicketGrid = T0},
        this);
    connect(cbConception, &QCheckBox::toggled, Layout, &TTillLayout::SetDesignMode);
    connect(Layout, &TTillLayout::TableChosen, this,
            [this](int Code) { runGuarded([this, Code] { SelectTable(Code); }); });
    connect(Layout, &TTillLayout::ProductChosen, this,
            [this](int Produit) { runGuarded([this, Produit] { InsertProduct(Produit); }); });
    connect(Layout, &TTillLayout::BackToTill, this, [this] { runGuarded([this] { RevenirClick(); }); });
}

// Three stacks are nested here: MainPanel shows the ticket, the customers or the product list;
// inside the ticket, Details shows the lines, the payment or the orders' lines; inside the lines,
// InfosPanel shows the grid or the menus. To bring one page forward, each stack above it must be
// turned too, as the "Ticket" and "Menus" buttons of the pad do.
void TVAC::buildTicketPage()
{
    auto *main = new QHBoxLayout(tComptoir);
    main->setContentsMargins(2, 2, 2, 2);
    Tuiles = new QWidget(tComptoir);
    Tuiles->setObjectName(QStringLiteral("Tuiles"));
    Tuiles->setFixedWidth(250);
    buildPad(Tuiles);
    auto *centre = new QWidget(tComptoir);
    main->addWidget(Tuiles);
    main->addWidget(centre, 1);
    auto *cl = new QVBoxLayout(centre);
    cl->setContentsMargins(0, 0, 0, 0);

    // Header band.
    auto *header = new QWidget(centre);
    header->setObjectName(QStringLiteral("Entete"));
    header->setStyleSheet(QStringLiteral("#Entete { background: #1f2f4f; } QLabel { color: white; }"));
    auto *hl = new QGridLayout(header);
    lDenomination = boldLabel(QString(), header, 2);
    lDenomination->setObjectName(QStringLiteral("Denomination"));
    lNumero = boldLabel(QString(), header, 2);
    lNumero->setObjectName(QStringLiteral("NUMERO"));
    DateBL = new QDateEdit(header);
    DateBL->setObjectName(QStringLiteral("DateBL"));
    DateBL->setCalendarPopup(true);
    DateBL->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    lTotal = boldLabel(QStringLiteral("0,00"), header, 10);
    lTotal->setObjectName(QStringLiteral("TotalTTC"));
    lTotal->setStyleSheet(QStringLiteral("color: #7CFC00;"));
    lTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Measured once with a six-figure text so that the label has its usual width from the start;
    // the plain setText that follows changes the text and leaves that size alone.
    ShowTotal(lTotal, QStringLiteral("000 000,00"));
    lTotal->setText(QStringLiteral("0,00"));
    lTable = boldLabel(QString(), header, 2);
    lTable->setObjectName(QStringLiteral("Table"));
    _Creance = boldLabel(QString(), header);
    _Creance->setObjectName(QStringLiteral("_Creance"));
    eTarif = new QComboBox(header);
    eTarif->setObjectName(QStringLiteral("eTarif"));
    cbConception = new QCheckBox(QStringLiteral("Mode conception"), header);
    cbConception->setObjectName(QStringLiteral("cbConception"));
    cbConception->setStyleSheet(QStringLiteral("color: white;"));
    Transferer = new TqoButton(QStringLiteral("⇄"), header);
    Transferer->setObjectName(QStringLiteral("qoButton4"));
    Transferer->setToolTip(QStringLiteral("Transférer"));
    Transferer->setFixedSize(34, 28);
    hl->addWidget(lDenomination, 0, 0, 1, 3);
    hl->addWidget(boldLabel(QStringLiteral("N° :"), header), 1, 0);
    hl->addWidget(lNumero, 1, 1);
    hl->addWidget(boldLabel(QStringLiteral("DU :"), header), 1, 2);
    hl->addWidget(DateBL, 1, 3);
    hl->addWidget(lTable, 0, 3);
    hl->addWidget(lTotal, 0, 4, 2, 1, Qt::AlignRight);
    hl->addWidget(_Creance, 2, 0, 1, 2);
    hl->addWidget(eTarif, 2, 2, 1, 2);
    hl->addWidget(cbConception, 2, 4);
    hl->addWidget(Transferer, 2, 5);
    cl->addWidget(header);

    // Order band.
    auto *order = new QHBoxLayout;
    order->addWidget(boldLabel(QStringLiteral("Commande :"), centre, 2));
    eCB = new QLineEdit(centre);
    eCB->setObjectName(QStringLiteral("eCB"));
    // A Tag of -2 exempts an entry from enableControls. The order entry needs it because it must
    // keep taking keys while no ticket is ready; the search boxes and the price box carry the same
    // mark.
    eCB->setProperty("Tag", -2);
    QFont big = eCB->font();
    big.setPointSize(big.pointSize() + 4);
    eCB->setFont(big);
    // Emptied at every line rung, as the price box shows each line's price.
    eCB->setStyle(EntryBoxStyle());
    QAction *ellipsis = eCB->addAction(EllipsisIcon(eCB->font()), QLineEdit::TrailingPosition);
    ellipsis->setText(QStringLiteral("…"));
    ellipsis->setObjectName(QStringLiteral("FindPX"));
    connect(ellipsis, &QAction::triggered, this, [this] { runGuarded([this] { FindPX(); }); });
    order->addWidget(eCB, 1);
    cl->addLayout(order);

    MainPanel = new QStackedWidget(centre);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    cl->addWidget(MainPanel, 1);
    PageTVAC = new QWidget;
    PageTVAC->setObjectName(QStringLiteral("TVAC"));
    TClients = new QWidget;
    TClients->setObjectName(QStringLiteral("TClients"));
    TPX = new QWidget;
    TPX->setObjectName(QStringLiteral("TPX"));
    MainPanel->addWidget(PageTVAC);
    MainPanel->addWidget(TClients);
    MainPanel->addWidget(TPX);

    Details = new QStackedWidget(PageTVAC);
    Details->setObjectName(QStringLiteral("Details"));
    (new QVBoxLayout(PageTVAC))->addWidget(Details);
    P_VC = new QWidget;
    P_VC->setObjectName(QStringLiteral("P_VC"));
    DetailsReG = new QWidget;
    DetailsReG->setObjectName(QStringLiteral("DetailsReG"));
    TabBCC = new QWidget;
    TabBCC->setObjectName(QStringLiteral("TabBCC"));
    Details->addWidget(P_VC);
    Details->addWidget(DetailsReG);
    Details->addWidget(TabBCC);

    auto *vl = new QVBoxLayout(P_VC);
    vl->setContentsMargins(0, 0, 0, 0);
    auto *lineBand = new QHBoxLayout;
    lLigne = boldLabel(QString(), P_VC, 2);
    lLigne->setObjectName(QStringLiteral("LigneCourante"));
    // The band takes the row's width whatever it says: a longer line does not ask the window for
    // more room at each line rung.
    auto *ligne = new TFixedLabelHolder(lLigne, P_VC);
    auto *minus = new TqoButton(QStringLiteral("Supprimer"), P_VC);
    minus->setMinimumWidth(90);
    minus->setObjectName(QStringLiteral("Minus"));
    connect(minus, &TqoButton::clicked, this, [this] { runGuarded([this] { MinusClick(); }); });
    e1 = new QLineEdit(P_VC);
    e1->setObjectName(QStringLiteral("e1"));
    e1->setProperty("Tag", -2);
    e1->setFixedWidth(120);
    e1->setStyle(EntryBoxStyle());
    lineBand->addWidget(ligne, 1);
    lineBand->addWidget(new QLabel(QStringLiteral("Prix :"), P_VC));
    lineBand->addWidget(e1);
    lineBand->addWidget(minus);
    vl->addLayout(lineBand);
    InfosPanel = new QStackedWidget(P_VC);
    InfosPanel->setObjectName(QStringLiteral("InfosPanel"));
    vl->addWidget(InfosPanel, 1);
    T0 = new QWidget;
    T0->setObjectName(QStringLiteral("T0"));
    ParentMenus = new QWidget;
    ParentMenus->setObjectName(QStringLiteral("ParentMenus"));
    InfosPanel->addWidget(T0);
    InfosPanel->addWidget(ParentMenus);
    GTICKET = MakeTillGrid(T0, "GTICKET", Data->dsD_VC,
                           {{"REF", "Réf.", 100},
                            {"Designation", "Désignation", 280},
                            {"QTE", "Quantité", 80},
                            {"PUTTC", "Prix TTC", 90},
                            {"MTTC", "Total", 100},
                            {"REMISE", "Remise", 70}});
    GTICKET->setKeepsVerticalBar(true);
    (new QVBoxLayout(T0))->addWidget(GTICKET);

    Reglement = new TregCaisseF(DetailsReG);
    (new QVBoxLayout(DetailsReG))->addWidget(Reglement);
    // The payment page works on the same ticket, so it reports a change through this callback and
    // the window shows the ticket again as it is stored.
    Reglement->OnTicketChanged = [this] { showTicketAsStored(); };

    GBCC = MakeTillGrid(TabBCC, "GBCC", Data->dsDetailsBCC,
                        {{"REF", "Réf.", 100},
                         {"D", "Désignation", 260},
                         {"QTE", "Reste", 80},
                         {"PUHT", "P.U.H.T", 90},
                         {"NUMERO", "N° commande", 90},
                         {"OPDATE", "Date", 90}});
    (new QVBoxLayout(TabBCC))->addWidget(GBCC);

    // Product list.
    auto *pxl = new QVBoxLayout(TPX);
    auto *pxTop = new QHBoxLayout;
    eREF = new QLineEdit(TPX);
    eREF->setObjectName(QStringLiteral("eREF"));
    eREF_O = new QLineEdit(TPX);
    eREF_O->setObjectName(QStringLiteral("eREF_O"));
    eD = new QLineEdit(TPX);
    eD->setObjectName(QStringLiteral("eD"));
    cbAutoRefresh =
        new QCheckBox(QStringLiteral("Rafraichir automatiquement (F5 : Raffrichir manuellement)"), TPX);
    for (QLineEdit *e : {eREF, eREF_O, eD}) {
        e->setProperty("Tag", -2);
        pxTop->addWidget(e);
    }
    pxTop->addWidget(cbAutoRefresh);
    pxl->addLayout(pxTop);
    GPX = MakeTillGrid(TPX, "GPX", Data->dsPrix,
                       {{"REF", "Réf.", 110},
                        {"REF_O", "Réf. d'origine", 110},
                        {"D", "Désignation", 280},
                        {"TTC", "Prix TTC", 90},
                        {"STOCK", "Stock", 70},
                        {"eCOULEUR", "Couleur", 80},
                        {"eTAILLE", "Taille", 70}});
    GPX->OnDblClick = [this](QObject *) {
        runGuarded([this] { InsertProduct(F(Data->Prix, "PRODUIT")->AsInteger()); });
    };
    pxl->addWidget(GPX, 1);
    // textEdited is emitted for typing and not for setText, so filling or clearing a search box
    // from code starts no search. The same holds for the two searches below and for those of the
    // customer list.
    connect(eREF, &QLineEdit::textEdited, this, [this](const QString &t) {
        runGuarded([this, t] { Data->SearchPrix(QStringLiteral("REF"), t); });
    });
    connect(eREF_O, &QLineEdit::textEdited, this, [this](const QString &t) {
        runGuarded([this, t] { Data->SearchPrix(QStringLiteral("REF_O"), t); });
    });
    connect(eD, &QLineEdit::textEdited, this, [this](const QString &t) {
        runGuarded([this, t] { Data->SearchPrix(QStringLiteral("D"), t); });
    });

    // Customer list.
    auto *cxl = new QVBoxLayout(TClients);
    auto *cxTop = new QHBoxLayout;
    ePrincipal = new QLineEdit(TClients);
    ePrincipal->setObjectName(QStringLiteral("ePrincipal"));
    eDenomination = new QLineEdit(TClients);
    eDenomination->setObjectName(QStringLiteral("eDenomination"));
    for (QLineEdit *e : {ePrincipal, eDenomination}) {
        e->setProperty("Tag", -2);
        cxTop->addWidget(e);
    }
    cxl->addLayout(cxTop);
    GClients = new TProGrid(TClients);
    GClients->setObjectName(QStringLiteral("GClients"));
    GClients->OnDblClick = [this](QObject *) { runGuarded([this] { AffecterTiers(); }); };
    cxl->addWidget(GClients, 1);
    // Typing a code or a name brings the list to the first customer it begins.
    const auto searchClients = [this](QLineEdit *Edit, const char *Field) {
        connect(Edit, &QLineEdit::textEdited, this, [this, Field](const QString &t) {
            runGuarded([Field, t] {
                // An emptied box leaves the list where it is instead of jumping to its first row.
                // Case is ignored and a beginning is enough: "du" stops at the first name starting
                // with "Du". DM and its customer list are tested because they belong to the
                // application and not to this window.
                if (!t.isEmpty() && DM && DM->CX && DM->CX->Active())
                    DM->CX->Locate(QString::fromLatin1(Field), t, loCaseInsensitive | loPartialKey);
            });
        });
    };
    searchClients(ePrincipal, "PRINCIPAL");
    searchClients(eDenomination, "RSOUNOM");

    connect(Transferer, &TqoButton::clicked, this, [this] { runGuarded([this] { TransfererClick(); }); });
    // The band follows the record shown, not each field typed into it.
    Data->dsD_VC->OnDataChange = [this](TDataSource *, TField *Field) {
        // A null Field announces a change of record or of the whole set; a given Field is a single
        // value being edited, which is skipped.
        if (!Field)
            bandChanged();
    };
    Data->dsVC->OnDataChange = [this](TDataSource *, TField *Field) {
        if (!Field)
            bandChanged();
    };
}

void TVAC::buildPad(QWidget *Panel)
{
    auto *g = new QGridLayout(Panel);
    g->setSpacing(3);
    g->setContentsMargins(2, 2, 2, 2);
    int row = 0;
    // Each pad action goes through runGuarded, so an action that raises, such as a refused table,
    // ends there and does not travel through Qt's signal code.
    const auto button = [this, Panel](const QString &caption, const char *name, std::function<void()> action,
                                      bool speed = false) {
        // Both branches are cast to the common base because the conditional operator needs one
        // type for its two results.
        TqoCustomButton *b = speed ? static_cast<TqoCustomButton *>(new TqoSpeedButton(caption, Panel))
                                   : static_cast<TqoCustomButton *>(new TqoButton(caption, Panel));
        b->setObjectName(QString::fromLatin1(name));
        // Two line breaks make a caption of three lines, which needs 52 pixels;
        // "Imprimer\ncommande \n(F6)" is such a one, while captions of one or two lines get 38.
        b->setMinimumHeight(caption.count(QLatin1Char('\n')) >= 2 ? 52 : 38);
        connect(b, &TqoCustomButton::clicked, this, [this, action] { runGuarded(action); });
        return b;
    };
    g->addWidget(button(QStringLiteral("Libérer ..."), "Liberer", [this] { LibererClick(); }), row, 0, 1, 2);
    g->addWidget(button(QStringLiteral("▲"), "LignePrecedente",
                        [this] {
                            if (Data->Lines->Active())
                                Data->Lines->Prior();
                        }),
                 row, 2);
    g->addWidget(button(QStringLiteral("▼"), "LigneSuivante",
                        [this] {
                            if (Data->Lines->Active())
                                Data->Lines->Next();
                        }),
                 row++, 3);
    g->addWidget(button(QStringLiteral("Rech... (Ctrl, F)"), "Rechercher", [this] { FindTicket(); }), row++,
                 0, 1, 4);
    // Rows of the number pad from top to bottom; -1 stands for the decimal point and -2 for the
    // backspace. With two rows of buttons above, they fill grid rows 2 to 5.
    const int digits[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, -1, -2}};
    for (const auto &line : digits) {
        for (int c = 0; c < 3; ++c) {
            const int d = line[c];
            if (d >= 0) {
                // qPrintable points into a temporary string that lives until the end of this
                // statement. That is enough, since button copies the name into the object name
                // during the call. The digit goes to PadKey as 96 + d: the 7 sends 103.
                auto *b = button(
                    QString::number(d), qPrintable(QStringLiteral("Pad%1").arg(d)),
                    [this, d] { PadKey(96 + d); }, true);
                b->setProperty("Tag", d);
                g->addWidget(b, row, c);
            } else if (d == -1) {
                g->addWidget(button(
                                 QStringLiteral("."), "PadPoint", [this] { PadKey(110); }, true),
                             row, c);
            } else {
                g->addWidget(button(
                                 QStringLiteral("⌫"), "PadBack", [this] { PadKey(8); }, true),
                             row, c);
            }
        }
        ++row;
    }
    // The operators and Enter stand in the fourth column beside the digits, at rows given as the
    // literals 2 to 5. A row added above the digits shifts the digits through the row counter but
    // not these four.
    g->addWidget(button(
                     QStringLiteral("+"), "PadPlus", [this] { PadKey(107); }, true),
                 2, 3);
    g->addWidget(button(
                     QStringLiteral("-"), "PadMinus", [this] { PadKey(109); }, true),
                 3, 3);
    g->addWidget(button(
                     QStringLiteral("*"), "PadStar", [this] { PadKey(106); }, true),
                 4, 3);
    g->addWidget(button(
                     QStringLiteral("Entr."), "PadEnter", [this] { PadKey(13); }, true),
                 5, 3);
    g->addWidget(button(
                     QStringLiteral("Suppr"), "PadDelete", [this] { PadKey(46); }, true),
                 row, 0);
    g->addWidget(button(QStringLiteral("Encaisser\n(F10)"), "Encaisser", [this] { EncaisserClick(); }), row,
                 1, 1, 3);
    ++row;
    g->addWidget(button(QStringLiteral("Imprimer\n(F11, F12)"), "Imprimer", [this] { ImprimerClick(); }), row,
                 0, 1, 2);
    g->addWidget(button(QStringLiteral("Client (F9)"), "Clients", [this] { ListerClients(); }), row++, 2, 1,
                 2);
    g->addWidget(
        button(QStringLiteral("Imprimer\ncommande \n(F6)"), "ImprimerCuisine", [this] { ImprimerCuisine(); }),
        row, 0, 1, 2);
    g->addWidget(button(QStringLiteral("Tables"), "ShowAllTables", [this] { ShowAllTables(); }), row++, 2, 1,
                 2);
    // -1 is the CODE of the counter in the tables dataset, treated by SelectTable like any other
    // table; FormShow opens the first ticket on it.
    g->addWidget(button(QStringLiteral("Comptoir"), "Comptoir", [this] { SelectTable(-1); }), row, 0, 1, 2);
    g->addWidget(button(QStringLiteral("Ticket"), "BtnTicket",
                        [this] {
                            MainPanel->setCurrentWidget(PageTVAC);
                            Details->setCurrentWidget(P_VC);
                            InfosPanel->setCurrentWidget(T0);
                        }),
                 row, 2);
    g->addWidget(button(QStringLiteral("Menus"), "BtnMenus",
                        [this] {
                            MainPanel->setCurrentWidget(PageTVAC);
                            Details->setCurrentWidget(P_VC);
                            InfosPanel->setCurrentWidget(ParentMenus);
                        }),
                 row++, 3);
    g->setRowStretch(row, 1);
}

void TVAC::buildConfigurationPage()
{
    auto *scroll = new QScrollArea(Configuration);
    scroll->setWidgetResizable(true);
    (new QVBoxLayout(Configuration))->addWidget(scroll);
    auto *inner = new QWidget;
    scroll->setWidget(inner);
    auto *v = new QVBoxLayout(inner);
    const auto section = [inner, v](const QString &title) {
        v->addWidget(boldLabel(title, inner, 2));
        auto *f = new QFormLayout;
        f->setContentsMargins(24, 4, 4, 10);
        v->addLayout(f);
        return f;
    };
    // The initial states given here are those of a first start, when LoadProperties finds no
    // registry key and reads nothing. It repeats the same values as fallbacks for single missing
    // entries, so a changed default must be changed in both places.
    const auto check = [inner](const QString &caption, const char *name, bool checked) {
        auto *c = new QCheckBox(caption, inner);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(checked);
        return c;
    };
    const auto combo = [inner](const char *name) {
        auto *c = new QComboBox(inner);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    QFormLayout *f = section(QStringLiteral("  Ticket de caisse"));
    Files = combo("Files");
    auto *configTicket = new TqoButton(QStringLiteral("Configurer"), inner);
    configTicket->setObjectName(QStringLiteral("Button2"));
    connect(configTicket, &TqoButton::clicked, this, [this] { runGuarded([this] { ConfigureTicket(); }); });
    auto *rowT = new QHBoxLayout;
    rowT->addWidget(Files, 1);
    rowT->addWidget(configTicket);
    f->addRow(QStringLiteral("Modèle :"), rowT);
    f->addRow(cbPrint = check(QStringLiteral("Imprimer directement après validation"), "cbPrint", true));
    f->addRow(StockDisponible =
                  check(QStringLiteral("Afficher le stock disponible"), "StockDisponible", false));
    f->addRow(cbTuiles = check(QStringLiteral("Afficher les tuiles à droite"), "cbTuiles", false));
    // toggled also fires when LoadProperties sets the box, but not if the value stays the same,
    // which is why LoadProperties calls positionnerTuiles itself as well.
    connect(cbTuiles, &QCheckBox::toggled, this, [this] { positionnerTuiles(); });

    f = section(QStringLiteral("  Ticket de cuisine"));
    eCuisine = combo("eCuisine");
    auto *configKitchen = new TqoButton(QStringLiteral("Configurer"), inner);
    configKitchen->setObjectName(QStringLiteral("ConfigureKitchen"));
    connect(configKitchen, &TqoButton::clicked, this, [this] { runGuarded([this] { ConfigureKitchen(); }); });
    auto *rowK = new QHBoxLayout;
    rowK->addWidget(eCuisine, 1);
    rowK->addWidget(configKitchen);
    f->addRow(QStringLiteral("Modèle :"), rowK);
    eKitchenList = combo("eKitchenList");
    PrintersList = combo("PrintersList");
    f->addRow(QStringLiteral("Cuisine :"), eKitchenList);
    f->addRow(QStringLiteral("Imprimante :"), PrintersList);
    connect(eKitchenList, &QComboBox::currentIndexChanged, this,
            [this] { runGuarded([this] { SelectKitchen(); }); });
    connect(PrintersList, &QComboBox::currentIndexChanged, this,
            [this] { runGuarded([this] { SelectPrinter(); }); });
    f->addRow(cbMemoryPrint = check(QStringLiteral("Imprimer les bons mémoire"), "cbMemoryPrint", false));
    f->addRow(cbCumul = check(QStringLiteral("Imprimer le cumul"), "cbCumul", true));
    f->addRow(cbEntireCommand =
                  check(QStringLiteral("Imprimer la commande entière"), "cbEntireCommand", true));

    f = section(QStringLiteral("  Ports COM"));
    cxAfficheur = check(QStringLiteral("Activer l'afficheur"), "cxAfficheur", false);
    C_Afficheur = new TqoButton(QStringLiteral("Paramètres"), inner);
    C_Afficheur->setObjectName(QStringLiteral("C_Afficheur"));
    cxTirroir = check(QStringLiteral("Activer le tirroir caisse"), "cxTirroir", false);
    C_TirroirCaisse = new TqoButton(QStringLiteral("Paramètres"), inner);
    C_TirroirCaisse->setObjectName(QStringLiteral("C_TirroirCaisse"));
    auto *rowA = new QHBoxLayout;
    rowA->addWidget(cxAfficheur, 1);
    rowA->addWidget(C_Afficheur);
    auto *rowD = new QHBoxLayout;
    rowD->addWidget(cxTirroir, 1);
    rowD->addWidget(C_TirroirCaisse);
    f->addRow(rowA);
    f->addRow(rowD);
    eCMD = new QLineEdit(QStringLiteral("$"), inner);
    eCMD->setObjectName(QStringLiteral("eCMD"));
    eCMD->setProperty("Tag", -2);
    f->addRow(QStringLiteral("Commande d'ouverture"), eCMD);
    // clicked, unlike toggled, is not emitted by setChecked. Restoring the two boxes in
    // LoadProperties therefore does not run these handlers, and LoadProperties opens the ports
    // itself once their settings are read.
    connect(cxAfficheur, &QCheckBox::clicked, this, [this] { runGuarded([this] { cxAfficheurClick(); }); });
    connect(cxTirroir, &QCheckBox::clicked, this, [this] { runGuarded([this] { cxTirroirClick(); }); });
    connect(C_Afficheur, &TqoButton::clicked, this, [this] { runGuarded([this] { C_AfficheurClick(); }); });
    connect(C_TirroirCaisse, &TqoButton::clicked, this,
            [this] { runGuarded([this] { C_TirroirCaisseClick(); }); });

    f = section(QStringLiteral("  Mode de recherche"));
    PXPosition = combo("PXPosition");
    PXPosition->addItems(
        {QStringLiteral("Référence"), QStringLiteral("Réf. d'origine"), QStringLiteral("Désignation")});
    CXPosition = combo("CXPosition");
    CXPosition->addItems(
        {QStringLiteral("Code client"), QStringLiteral("Dénomination (Nom ou raison sociale)")});
    f->addRow(QStringLiteral("Rechercher les articles par :"), PXPosition);
    f->addRow(QStringLiteral("Rechercher les clients par :"), CXPosition);

    f = section(QStringLiteral("  Valeurs maximales"));
    ePX = new QDoubleSpinBox(inner);
    ePX->setObjectName(QStringLiteral("ePX"));
    ePX->setProperty("Tag", -2);
    // The range has to be set before the value: a QDoubleSpinBox starts with a maximum of 99.99
    // and would cut 1000000 down to it. The quantity box below follows the same order.
    ePX->setRange(-1e12, 1e12);
    ePX->setGroupSeparatorShown(true);
    ePX->setValue(1000000);
    eQX = new QDoubleSpinBox(inner);
    eQX->setObjectName(QStringLiteral("eQX"));
    eQX->setProperty("Tag", -2);
    eQX->setRange(-1e12, 1e12);
    eQX->setGroupSeparatorShown(true);
    eQX->setValue(10000);
    f->addRow(QStringLiteral("Prix :"), ePX);
    f->addRow(QStringLiteral("Quantité :"), eQX);
    // Connected after the initial values, so setting those did not reach Data. FormShow calls
    // maxValuesChanged once to pass on the limits, including the case where the registry changed
    // nothing.
    connect(ePX, &QDoubleSpinBox::valueChanged, this, [this] { maxValuesChanged(); });
    connect(eQX, &QDoubleSpinBox::valueChanged, this, [this] { maxValuesChanged(); });
    v->addStretch();
}

// ---- Start and settings ---------------------------------------------------------------------------

void TVAC::showEvent(QShowEvent *Event)
{
    // FormShow runs at the first show and shownAgain at the later ones. The flag is raised before
    // FormShow because that runs the event loop through NouveauBon: another show event arriving
    // meanwhile must not start everything twice.
    QWidget::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        runGuarded([this] { FormShow(); });
    } else {
        shownAgain();
    }
}

void TVAC::closeEvent(QCloseEvent *Event)
{
    // Closing neither saves settings nor stops the timer or the ports; these wait for the
    // destructor. A window closed and then shown again goes on as it was, through shownAgain.
    QWidget::closeEvent(Event);
}

// The order matters: settings come before the data and the layout are initialised, the report
// lists come after the settings that name their chosen models, and the first ticket comes when the
// tariff list it selects from is filled.
void TVAC::FormShow()
{
    Commande->CreateDataSet();
    Commande->Append();
    if (!Data->Kitchen->Active())
        Data->Kitchen->CreateDataSet();
    // Clearing and filling the list changes its current index, and each change emits the signal
    // connected to SelectPrinter. The flag marks these changes as the program's own, not a choice
    // of the user. Index 0 is the default printer, so the installed ones start at 1.
    ChangingKitchenPrinter = true;
    PrintersList->clear();
    PrintersList->addItem(QStringLiteral("Par défaut"));
    PrintersList->addItems(QPrinterInfo::availablePrinterNames());
    PrintersList->setCurrentIndex(0);
    ChangingKitchenPrinter = false;

    IsTransfering = false;
    cbConception->setVisible(IsAdmin());
    LoadProperties();
    Data->Initialiser();
    Layout->Build();

    Data->Codes->CreateDataSet();
    Data->Codes->Append();
    loadHeldTickets();
    // Codes holds one record, whose Origine starts from the agent's DEPOT. Without open agents,
    // without that field or with a null in it, Origine keeps what Append gave it.
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *depot = DM->Agents->FindField(QStringLiteral("DEPOT")); depot && !depot->IsNull())
            F(Data->Codes, "Origine")->setValue(depot->Value());
    ListReports();
    Data->F10C = true;
    PageDesBL->setCurrentWidget(PageBL);
    SwitchBL->setCurrentWidget(tComptoir);

    // Tariffs.
    eTarif->clear();
    if (DM && DM->TPrix) {
        if (!DM->TPrix->Active())
            TDM::RefreshDataSet(DM->TPrix);
        // Each entry carries the tariff's CODE as item data. refreshLine finds the ticket's tariff
        // by that code and the handler below writes it back, so the order and wording of the list
        // are free to change.
        for (DM->TPrix->First(); !DM->TPrix->Eof(); DM->TPrix->Next())
            eTarif->addItem(F(DM->TPrix, "LIBELLE")->AsString(), F(DM->TPrix, "CODE")->Value());
    }
    // activated comes from a choice made by the user. With currentIndexChanged, refreshLine's own
    // setCurrentIndex would write the tariff back into each ticket shown. The connection is made
    // here once, as FormShow does not run again.
    connect(eTarif, &QComboBox::activated, this, [this](int i) {
        runGuarded([this, i] {
            if (!IsReady())
                return;
            // A stored ticket is put in edit, changed and posted at once. A ticket still being
            // inserted takes the tariff but stays unposted, because the test below posts in dsEdit
            // alone.
            if (Data->VC->State() == dsBrowse)
                Data->VC->Edit();
            F(Data->VC, "PRIX")->setValue(eTarif->itemData(i));
            if (Data->VC->State() == dsEdit)
                Data->PostBL();
        });
    });

    SelectTable(-1);
    // Comes after SelectTable because opening a new ticket puts its own greeting and a zero total
    // on the display, which this text then replaces.
    SetDisplay(QStringLiteral("BIENVENU(ES)"), DM ? DM->GetRS() : QString());
    maxValuesChanged();
    Timer1->start();
}

void TVAC::FormClose()
{
    SaveProperties();
    storeTicketColumns();
    Timer1->stop();
    Afficheur->Close();
    TiroirCaisse->Close();
    delete FindBL;
}

void TVAC::LoadProperties()
{
    Registry reg;
    if (reg.OpenKey(SettingsKey(), false)) {
        // The fallback serves for a missing entry only: an entry stored empty is returned empty,
        // so an opening command the user cleared does not come back as "$".
        const auto text = [&reg](const char *name, const QString &def) {
            const QString n = QString::fromLatin1(name);
            return reg.ValueExists(n) ? reg.ReadString(n) : def;
        };
        const auto flag = [&reg](const char *name, bool def) {
            return reg.ReadBool(QString::fromLatin1(name), def);
        };
        // At first start the list of models is still empty and setCurrentText on such a list
        // selects nothing. The name is therefore kept as a property, from which ListReports makes
        // the selection once it has filled the list; eCuisine works the same way.
        Files->setProperty("Stored", text("Files.Text", QString()));
        cbPrint->setChecked(flag("cbPrint.Checked", true));
        cxAfficheur->setChecked(flag("cxAfficheur.Checked", false));
        cxTirroir->setChecked(flag("cxTirroir.Checked", false));
        eCMD->setText(text("eCMD.Text", QStringLiteral("$")));
        StockDisponible->setChecked(flag("StockDisponible.Checked", false));
        PXPosition->setCurrentIndex(reg.ReadInteger(QStringLiteral("PXPosition.ItemIndex"), 0));
        CXPosition->setCurrentIndex(reg.ReadInteger(QStringLiteral("CXPosition.ItemIndex"), 0));
        ePX->setValue(text("ePX.Value", QStringLiteral("1000000")).toDouble());
        eQX->setValue(text("eQX.Value", QStringLiteral("10000")).toDouble());
        cbTuiles->setChecked(flag("cbTuiles.Checked", false));
        eCuisine->setProperty("Stored", text("eCuisine.Text", QString()));
        cbMemoryPrint->setChecked(flag("cbMemoryPrint.Checked", false));
        cbCumul->setChecked(flag("cbCumul.Checked", true));
        cbEntireCommand->setChecked(flag("cbEntireCommand.Checked", true));
        if (!Files->property("Stored").toString().isEmpty())
            Files->setCurrentText(Files->property("Stored").toString());
        if (!eCuisine->property("Stored").toString().isEmpty())
            eCuisine->setCurrentText(eCuisine->property("Stored").toString());
    }
    // Set directly from the box because the handler of the tabs runs when a tab changes and not
    // when the settings are loaded.
    Data->AfficherStock = StockDisponible->isChecked();
    restoreTicketColumns();
    positionnerTuiles();
    if (!Data->AfficherStock)
        GPX->DeleteColumn(QStringLiteral("STOCK"));
    if (!CanSeeCosts()) {
        GPX->DeleteColumn(QStringLiteral("CMUP"));
        GPX->DeleteColumn(QStringLiteral("PRIX_REF"));
    }
    // The serial devices: settings from their keys, enabled ports opened, errors ignored.
    Afficheur->LoadSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Afficheur"));
    TiroirCaisse->LoadSettings(QStringLiteral("SOFTWARE/ZQ/COMPTOIR/Tirroir"));
    C_Afficheur->setEnabled(cxAfficheur->isChecked());
    C_TirroirCaisse->setEnabled(cxTirroir->isChecked());
    // A device that cannot be reached is said once, and the till works on without it.
    if (cxAfficheur->isChecked() && !Afficheur->Open() && !m_portsWarned)
        ShowMsg(PortDisabledText(Afficheur, true));
    if (cxTirroir->isChecked() && !TiroirCaisse->Open() && !m_portsWarned)
        ShowMsg(PortDisabledText(TiroirCaisse, false));
    // Raised after both tests, so that with both devices missing each gets its message on the
    // first load. On a later load the ports are still tried, since Open stands before the flag in
    // the conditions, but nothing more is said.
    m_portsWarned = true;
}

QString TVAC::PortDisabledText(TComPort *Port, bool Display)
{
    return QStringLiteral("Le port « %1 » est introuvable ou inutilisable : ").arg(Port->PortName()) +
           (Display ? QStringLiteral("l'afficheur est désactivé.")
                    : QStringLiteral("le tiroir-caisse est désactivé."));
}

// The names must match those in LoadProperties letter for letter; a new setting has to be added on
// both sides, or it is written and not read back.
void TVAC::SaveProperties()
{
    Registry reg;
    reg.OpenKey(SettingsKey(), true);
    reg.WriteString(QStringLiteral("Files.Text"), Files->currentText());
    reg.WriteBool(QStringLiteral("cbPrint.Checked"), cbPrint->isChecked());
    reg.WriteBool(QStringLiteral("cxAfficheur.Checked"), cxAfficheur->isChecked());
    reg.WriteBool(QStringLiteral("cxTirroir.Checked"), cxTirroir->isChecked());
    reg.WriteString(QStringLiteral("eCMD.Text"), eCMD->text());
    reg.WriteBool(QStringLiteral("StockDisponible.Checked"), StockDisponible->isChecked());
    reg.WriteInteger(QStringLiteral("PXPosition.ItemIndex"), PXPosition->currentIndex());
    reg.WriteInteger(QStringLiteral("CXPosition.ItemIndex"), CXPosition->currentIndex());
    reg.WriteString(QStringLiteral("ePX.Value"), QString::number(ePX->value(), 'f', 4));
    reg.WriteString(QStringLiteral("eQX.Value"), QString::number(eQX->value(), 'f', 4));
    reg.WriteBool(QStringLiteral("cbTuiles.Checked"), cbTuiles->isChecked());
    reg.WriteString(QStringLiteral("eCuisine.Text"), eCuisine->currentText());
    reg.WriteBool(QStringLiteral("cbMemoryPrint.Checked"), cbMemoryPrint->isChecked());
    reg.WriteBool(QStringLiteral("cbCumul.Checked"), cbCumul->isChecked());
    reg.WriteBool(QStringLiteral("cbEntireCommand.Checked"), cbEntireCommand->isChecked());
}

void TVAC::positionnerTuiles()
{
    auto *lay = qobject_cast<QHBoxLayout *>(tComptoir->layout());
    if (!lay)
        return;
    // Removed first so that the count is that of the other widgets: with the centre alone left it
    // is 1, which puts the pad on the right, while 0 puts it on the left.
    lay->removeWidget(Tuiles);
    lay->insertWidget(cbTuiles->isChecked() ? lay->count() : 0, Tuiles);
}

void TVAC::maxValuesChanged()
{
    // The boxes accept negative numbers down to -1e12, but the limits passed on stop at 0: -5 is
    // handed to Data as 0.
    Data->MaxQX = std::max(0.0, eQX->value());
    Data->MaxPX = std::max(0.0, ePX->value());
}

void TVAC::ListReports()
{
    const auto list = [](QComboBox *combo, const QString &folder) {
        // Read before the list is cleared, so that a refresh keeps the choice made in this
        // session. It is empty at the first filling, and the stored name is used then.
        const QString current = combo->currentText();
        combo->clear();
        // Both spellings are asked for, and a file that fits both patterns is still listed once,
        // since entryList tests each file against the whole list of patterns.
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.fr3"), QStringLiteral("*.FR3")},
                                                         QDir::Files, QDir::Name | QDir::IgnoreCase);
        // The last four characters are the extension and its dot: "caisse.v2.fr3" is shown as
        // "caisse.v2".
        for (const QString &f : files)
            combo->addItem(f.left(f.size() - 4));
        const QString stored = combo->property("Stored").toString();
        // The list is not editable, so a name that has no file any more selects nothing and the
        // first model, chosen when it was added, stays current.
        combo->setCurrentText(current.isEmpty() ? stored : current);
    };
    list(Files, TicketsFolder());
    list(eCuisine, KitchenFolder());
}

// ---- Tickets --------------------------------------------------------------------------------------

bool TVAC::IsReady() const
{
    return Data->HasTicket();
}

// Ends in one of three ways: the table's unpaid ticket is opened, the current ticket is moved to
// the table during a transfer, or a new ticket is started on it. In layout design, or with an
// unknown code, nothing changes.
void TVAC::SelectTable(int TableCode)
{
    if (Layout->DesignMode())
        return;
    TDataSet *tables = Data->Tables;
    // Read again at each choice because TICKET decides what happens next, and another workstation
    // may have taken or freed the table since the last reading.
    if (tables->Active())
        tables->Refresh();
    else
        tables->Open();
    if (!tables->Locate(QStringLiteral("CODE"), TableCode))
        return;
    PageDesBL->setCurrentWidget(PageBL);
    SwitchBL->setCurrentWidget(tComptoir);
    // What was typed or half scanned at the table left belongs to none: the next code scanned
    // here is read alone.
    eCB->clear();
    focusEntry();
    TField *ticket = F(tables, "TICKET");
    if (!ticket->IsNull()) {
        // A transfer needs a table without a ticket, and this comes before the test of payment, so
        // a table still holding a paid ticket is refused as well. The flag is lowered before the
        // throw: otherwise the next table chosen would still be taken for a transfer target.
        if (IsTransfering) {
            IsTransfering = false;
            throw Exception(QStringLiteral("Vous ne pouvez pas transférer cette table."));
        }
        // A ticket paid in full is closed: the table is let go and its next customer gets a
        // ticket of his own rather than lines added to one already settled (the ticket search
        // still opens it, for a return).
        if (!TVACData::PaidInFull(ticket->AsInteger())) {
            OpenBL(ticket->AsInteger(), TableCode);
            return;
        }
        Data->FreeTable(TableCode);
    }
    // The ticket on screen is moved by changing its TTABLE. A stored one is first put in edit,
    // while one already in edit or insertion goes on in that state. It is then posted,
    // recalculated and shown again, and no other ticket is opened.
    if (IsTransfering) {
        IsTransfering = false;
        if (Data->VC->State() == dsBrowse && !Data->VC->IsEmpty())
            Data->VC->Edit();
        F(Data->VC, "TTABLE")->setAsInteger(TableCode);
        Data->PostBL();
        Data->CalcBL();
        refreshLine();
        return;
    }
    NouveauBon(TableCode);
}

void TVAC::NouveauBon(int TableCode)
{
    Data->F10C = false;
    const QString rs = DM ? DM->GetRS() : QString();
    // Sent before the ticket is opened, so the customer sees the greeting and a zero total while
    // the database works.
    SetDisplay(rs + QStringLiteral("    BIENVENU(ES)"), QStringLiteral("TOTAL : 0.00"));
    OpenBL(NewTicket, TableCode);
    // shown at once; the keys typed meanwhile wait for the new ticket's entry
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Opens the ticket whose CODE is CX, or starts a new one on TableCode when CX is NewTicket or no
// row comes back. For an existing ticket TableCode is not used: the table stored in it stands.
void TVAC::OpenBL(int CX, int TableCode)
{
    MainPanel->setCurrentWidget(PageTVAC);
    Details->setCurrentWidget(P_VC);
    Data->F10C = true;
    TheCode = -1;
    LastBLCode = 0;
    // Set before refreshLine puts the ticket's date in, because a date edit forces its value into
    // its range: the bounds of another year would change the date shown.
    DateBL->setDateRange(FiscalYearStart(), FiscalYearEnd());
    TDataSet *vc = Data->VC;
    vc->Close();
    // The dataset is closed first, as the SQL is replaced beneath it. For a new ticket the query
    // looks for the lowest int; its result serves to give the dataset its fields, on which Append
    // then works.
    Data->QVC->setSQL(QStringLiteral("SELECT *\rFROM BL\rWHERE (CODE=") + QString::number(CX) +
                      QLatin1Char(')'));
    Data->DefaultClient = NoneKey;
    Data->DefaultMP = DM && DM->Agents && DM->Agents->Active()
                          ? DM->Agents->FindField(QStringLiteral("MP"))->Value()
                          : QVariant();
    Data->DefaultDetail = 1;
    // Without DM the first tariff, 1, is used; with it, the tariff is the one DM gives for "no
    // customer". Just above, MP is left as an empty value when no agents are open.
    Data->DefaultPrix = DM ? DM->PrixClient(NoneKey) : 1;
    vc->Open();
    if (vc->IsEmpty() || CX == NewTicket) {
        PageDesBL->setCurrentWidget(PageBL);
        vc->Append();
        // The empty QTime makes midnight: the ticket is dated by the working day, without an hour.
        F(vc, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime()));
        F(vc, "TTABLE")->setAsInteger(TableCode);
    }
    ScrollBL(true);
    // F10C was raised at the top for a ticket reopened and is one of the inputs of the edit lock.
    // It is lowered for a new one, which has been neither paid nor printed, before any line is
    // typed.
    if (CX == NewTicket)
        Data->F10C = false;
    focusEntry();
}

// Opens a ticket by the number the cashier knows, falling back to a new ticket when none is found.
// If the number is in the list of held tickets, it is taken off that list and may be changed
// again.
void TVAC::LoadByNumber(int Numero)
{
    Data->F10C = true;
    TheCode = -1;
    LastBLCode = 0;
    DateBL->setDateRange(FiscalYearStart(), FiscalYearEnd());
    // The number is looked for within the open fiscal year, since the same number can exist in
    // another year.
    QString sql = QStringLiteral("SELECT *\rFROM BL\rWHERE (NUMERO=") + QString::number(Numero) +
                  QStringLiteral(")\rAND   (EXERCICE=") + QString::number(OpenFiscalYear()) +
                  QLatin1Char(')');
    // Under this option another user's ticket is filtered out by the query itself. Its number then
    // behaves like an unknown one and gives a new ticket; the administrator is exempt.
    if (OptTypeGest[Gest::CreatorOnlyEdits] && !IsAdmin())
        sql += QStringLiteral("\rAND (COMMERCIAL=") + QString::number(UserCode) + QLatin1Char(')');
    TDataSet *vc = Data->VC;
    vc->Close();
    Data->QVC->setSQL(sql);
    PageDesBL->setCurrentWidget(PageBL);
    SwitchBL->setCurrentWidget(tComptoir);
    Data->DefaultClient = NoneKey;
    Data->DefaultDetail = 1;
    vc->Open();
    if (vc->IsEmpty()) {
        vc->Append();
        F(vc, "OPDATE")->setAsDateTime(QDateTime(WorkingDate(), QTime()));
        Data->F10C = false;
    }
    ScrollBL(true);
    focusEntry();
    TClientDataSet *held = Data->Instances;
    // Recalling a held ticket resumes it, so its entry goes and F10C is lowered again: the ticket
    // had not been sent to payment, and its lines must not be treated as those of a reopened one.
    if (held->Active() && !held->IsEmpty() && held->Locate(QStringLiteral("NUMERO"), Numero)) {
        held->Delete();
        Data->F10C = false;
    }
}

void TVAC::ScrollBL(bool FromProgram)
{
    eTarif->setVisible(IsReady());
    TDataSet *vc = Data->VC;
    if (!vc->Active())
        return;
    const int code = Data->TicketCode();
    // The lines are reopened for another ticket, for one being inserted, when the program asks, or
    // once after m_reloadLines was raised. With TheCode 412 a mere re-read of ticket 412 skips
    // this, so the page shown and the current line stay in place.
    if (code != TheCode || vc->State() == dsInsert || FromProgram || m_reloadLines) {
        m_reloadLines = false;
        PageDesBL->setCurrentWidget(PageBL);
        MainPanel->setCurrentWidget(PageTVAC);
        Details->setCurrentWidget(P_VC);
        TheCode = code;
        Data->OpenDetails();
    }
    const bool ready = IsReady();
    // enableControls walks through all widgets of the page, so it runs when readiness changes and
    // not at each scroll.
    if (ready != m_controlsReady) {
        m_controlsReady = ready;
        enableControls(ready);
    }
    // These two follow enableControls on purpose: it enables them along with the others when a
    // ticket becomes ready, and the rights must have the last word. They are set at each call,
    // even when the walk was skipped.
    eTarif->setEnabled(IsAdmin() || RightBit(Rights::DocumentTariff));
    DateBL->setEnabled(IsAdmin());
    // The ticket's navigator scrolls at each re-read of a ring, too.
    bandChanged();
    UpdateBalanceLabel();
}

void TVAC::enableControls(bool Ready)
{
    // Buttons are left alone, so a ticket can be opened, searched for or started while none is
    // ready. A widget without a Tag reads as 0 and is therefore switched with the rest.
    for (QWidget *w : tComptoir->findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w) && !qobject_cast<QDateEdit *>(w))
            continue;
        if (w->property("Tag").toInt() == -2)
            continue;
        w->setEnabled(Ready);
    }
}

void TVAC::bandChanged()
{
    // A ring posts the line and re-reads the ticket and its lines, each sending its own event:
    // the band is shown once when the ring is over.
    if (m_ringing > 0) {
        // The change is noted, not lost: whoever ends the ring can see from this flag that the
        // band is out of date. refreshLine lowers it.
        m_bandStale = true;
        return;
    }
    refreshLine();
}

void TVAC::refreshLine()
{
    m_bandStale = false;
    TDataSet *vc = Data->VC;
    if (!vc->Active())
        return;
    // Each line rung shows the band again: what has not changed is left as it is, since the
    // date and price edits repaint even for the same value.
    const QLocale fr(QLocale::French);
    lDenomination->setText(F(vc, "Denomination")->AsString());
    // A ticket being inserted may have no number yet; the label is then left blank.
    lNumero->setText(F(vc, "NUMERO")->IsNull() ? QString() : F(vc, "NUMERO")->AsString());
    lTable->setText(F(vc, "Table")->AsString());
    ShowTotal(lTotal, fr.toString(Data->TotalTTC(), 'f', 2));
    if (!F(vc, "OPDATE")->IsNull()) {
        const QDate date = F(vc, "OPDATE")->AsDateTime().date();
        if (DateBL->date() != date)
            DateBL->setDate(date);
    }
    // findData gives -1 for a tariff that is not in the list, and an index of -1 shows the box
    // without a selection instead of leaving the previous ticket's tariff in it.
    const int tariff = eTarif->findData(F(vc, "PRIX")->Value());
    if (eTarif->currentIndex() != tariff)
        eTarif->setCurrentIndex(tariff);
    TDataSet *lines = Data->Lines;
    const auto showPrice = [this](const QString &Text) {
        // A price being typed is not overwritten while the box has the focus. Once it has left,
        // setText also runs for an unchanged text marked as modified, because it clears that mark.
        if (!e1->hasFocus() && (e1->text() != Text || e1->isModified()))
            e1->setText(Text);
    };
    if (!lines->Active() || lines->IsEmpty()) {
        lLigne->clear();
        showPrice(QString());
        return;
    }
    // Reads like "Café   2 * 1,50 = 3,00". The quantity uses the shortest form with up to ten
    // figures, so 0.5 shows as 0,5 and 2 without decimals, while price and amount have two
    // decimals.
    lLigne->setText(F(lines, "Designation")->AsString() + QStringLiteral("   ") +
                    fr.toString(F(lines, "QTE")->AsFloat(), 'g', 10) + QStringLiteral(" * ") +
                    fr.toString(F(lines, "PUTTC")->AsFloat(), 'f', 2) + QStringLiteral(" = ") +
                    fr.toString(F(lines, "MTTC")->AsFloat(), 'f', 2));
    // The price as the ticket shows it: including tax.
    showPrice(fr.toString(F(lines, "PUTTC")->AsFloat(), 'f', 2));
}

void TVAC::PostLine()
{
    // The balance is read after the post, so that a line just stored can count in what is shown.
    Data->PostLine();
    UpdateBalanceLabel();
}

void TVAC::UpdateBalanceLabel()
{
    const int client = Data->VC->Active() ? F(Data->VC, "CLIENT")->AsInteger() : NoneKey;
    // No balance is shown, nor looked up, for "no customer", which is NoneKey or 0; a header
    // dataset that is closed counts as NoneKey.
    _Creance->setText(client == NoneKey || client == 0
                          ? QString()
                          : QLocale(QLocale::French).toString(ClientBalance(client), 'f', 2));
}

void TVAC::focusEntry()
{
    // A till that is hidden, for instance behind another page, does not ask for the focus. Tabs
    // are also changed from code, and each change ends here.
    if (isVisible())
        eCB->setFocus();
}

void TVAC::runGuarded(const std::function<void()> &Action)
{
    // Actions started by signals and events go through here because an exception must not cross
    // Qt's event delivery. Whether it raised is dropped; the key handling calls Guarded itself
    // since it needs that answer.
    Guarded(Action);
}

// ---- Keys ---------------------------------------------------------------------------------------

void TVAC::watchWidgets(QObject *Root)
{
    // Installing the filter twice on one widget does not double it: Qt moves it to the front. A
    // child met both in this walk and in its ChildAdded event is thus still filtered once.
    Root->installEventFilter(this);
    for (QObject *child : Root->children())
        if (child->isWidgetType())
            watchWidgets(child);
}

bool TVAC::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::ChildAdded) {
        // The child may still be under construction when this event comes, so nothing beyond
        // isWidgetType is asked of it. The controls it later gets send events of their own, as it
        // is now watched too.
        QObject *child = static_cast<QChildEvent *>(Event)->child();
        if (child && child->isWidgetType())
            watchWidgets(child);
        return QWidget::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::FocusIn && Watched == e1) {
        runGuarded([this] { e1Enter(); });
        return QWidget::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::FocusOut && Watched == e1) {
        // Left for another control by the operator: the typed price is the line's. A focus
        // taken by a message box (the refusal itself) is no such move.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(Event)->reason();
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
            runGuarded([this] { ApplyTypedValues(); });
        return QWidget::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::FocusIn && Watched == eCB) {
        // Back in the order entry, the ticket comes back.
        runGuarded([this] {
            // The orders' page (TabBCC) is not in the test and stays open: there the order entry
            // keeps the focus and its arrow keys move through that page's lines.
            if (MainPanel->currentWidget() != PageTVAC || Details->currentWidget() == DetailsReG)
                ShowTicketPage();
        });
        return QWidget::eventFilter(Watched, Event);
    }
    if (Event->type() == QEvent::KeyRelease && Watched == eCB) {
        // The Enter that rang a barcode was the till's: its release, left to the entry, would
        // draw the entry's caret once more after the line was drawn.
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(Watched, Event);
    auto *w = qobject_cast<QWidget *>(Watched);
    // isAncestorOf is true for controls inside this same window. Keys of dialogs opened over the
    // till are left to them, and a key that climbed unanswered to the till itself is not run a
    // second time.
    if (!w || !isAncestorOf(w) || !isVisible())
        return QWidget::eventFilter(Watched, Event);
    auto *k = static_cast<QKeyEvent *>(Event);
    if (Event->type() == QEvent::ShortcutOverride) {
        // The window's keys win over shortcuts of the main window while the till has the focus.
        const int key = k->key();
        // Accepting the override makes Qt deliver the key as an ordinary press, handled further
        // down, instead of firing a shortcut. F1 is outside the range and stays with the main
        // window.
        if ((key >= Qt::Key_F2 && key <= Qt::Key_F12) ||
            (key == Qt::Key_F && (k->modifiers() & Qt::ControlModifier))) {
            Event->accept();
            return true;
        }
        return false;
    }
    bool consumed = false;
    // A key whose action raised has been answered: handed on, every parent would run it again.
    const bool raised = !Guarded([&] {
        // Tried before the control's own keys, so F10 or Ctrl+F do the same wherever the focus is.
        // F2 and F3 are not among the window's keys and act in the order entry alone.
        if (windowKey(k->key(), k->modifiers())) {
            consumed = true;
            return;
        }
        if (Watched == eCB) {
            const int key = k->key();
            if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Down ||
                key == Qt::Key_PageDown) {
                // The arrows move through the dataset of the page shown while the focus stays in
                // the entry, so a line can be picked and a quantity typed at once. The casts give
                // both branches one type.
                TDataSet *d = Details->currentWidget() == TabBCC ? static_cast<TDataSet *>(Data->DBCC)
                                                                 : static_cast<TDataSet *>(Data->Lines);
                if (d->Active())
                    (key == Qt::Key_Up || key == Qt::Key_PageUp) ? d->Prior() : d->Next();
                consumed = true;
            } else if (key == Qt::Key_Right && eCB->cursorPosition() == eCB->text().size() &&
                       !eCB->hasSelectedText()) {
                // Reached with the caret at the end of the text and nothing selected, where Right
                // has nowhere to go; inside the text it still moves the caret.
                FindPX();
                consumed = true;
            } else if (key == Qt::Key_F2) {
                MettreEnAttente();
                consumed = true;
            } else if (key == Qt::Key_F3) {
                AppelerTicket();
                consumed = true;
            } else if (key == Qt::Key_Return || key == Qt::Key_Enter ||
                       (key == Qt::Key_T && (k->modifiers() & Qt::ControlModifier))) {
                EnterBarcode(k->timestamp());
                consumed = true;
            } else if (!k->text().isEmpty()) {
                // eCBKeyPress is given the first character and tells whether it was used up; if
                // not, the key goes on to the edit, which types it.
                consumed = eCBKeyPress(k->text().at(0));
            }
            return;
        }
        if (Watched == e1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            e1Return();
            consumed = true;
            return;
        }
        if (Watched == GPX || Watched == eREF || Watched == eREF_O || Watched == eD) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                (k->key() == Qt::Key_T && (k->modifiers() & Qt::ControlModifier))) {
                // On a closed or empty list Enter inserts nothing, yet it is consumed, so it does
                // not climb to the parents.
                if (Data->Prix->Active() && !Data->Prix->IsEmpty())
                    InsertProduct(F(Data->Prix, "PRODUIT")->AsInteger());
                consumed = true;
            } else if (k->key() == Qt::Key_Escape) {
                ShowTicketPage();
                consumed = true;
            } else {
                consumed = MoveListColumn(GPX, {{"REF", eREF}, {"REF_O", eREF_O}, {"D", eD}}, Watched, k);
            }
            return;
        }
        if (Watched == GClients || Watched == ePrincipal || Watched == eDenomination) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                (k->key() == Qt::Key_T && (k->modifiers() & Qt::ControlModifier))) {
                AffecterTiers();
                consumed = true;
            } else if (k->key() == Qt::Key_Escape) {
                ShowTicketPage();
                consumed = true;
            } else {
                consumed = MoveListColumn(GClients, {{"PRINCIPAL", ePrincipal}, {"RSOUNOM", eDenomination}},
                                          Watched, k);
            }
            return;
        }
    });
    return consumed || raised || QWidget::eventFilter(Watched, Event);
}

bool TVAC::windowKey(int Key, Qt::KeyboardModifiers Mods)
{
    if (Key == Qt::Key_F && (Mods & Qt::ControlModifier)) {
        FindTicket();
        return true;
    }
    switch (Key) {
    // F4 works as a toggle: from the order entry it opens the product search, and from anywhere
    // else it returns to the ticket, which puts the focus back in the entry.
    case Qt::Key_F4:
        if (eCB->hasFocus())
            FindPX();
        else
            ShowTicketPage();
        return true;
    // Outside the product list F5 is not consumed and goes on to the control that has the focus.
    case Qt::Key_F5:
        if (MainPanel->currentWidget() == TPX) {
            TDM::RefreshDataSet(Data->Prix);
            return true;
        }
        return false;
    case Qt::Key_F6:
        ImprimerCuisine();
        return true;
    // With a CompanyTG of 1 the key is consumed but gives no discount, so it does not reach
    // another control either.
    case Qt::Key_F8:
        if (CompanyTG != 1)
            AffecterRemise();
        return true;
    case Qt::Key_F9:
        ListerClients();
        return true;
    case Qt::Key_F10:
        F10();
        return true;
    case Qt::Key_F11:
        F11();
        return true;
    case Qt::Key_F12:
        F12();
        return true;
    default:
        return false;
    }
}

// Turns the stacks from the outside in and leaves InfosPanel as it is: a cashier working from the
// menus comes back to the menus. The focus is given last; by then the pages are in place, so the
// focus handler of the order entry finds nothing to do and does not call this method again.
void TVAC::ShowTicketPage()
{
    PageDesBL->setCurrentWidget(PageBL);
    SwitchBL->setCurrentWidget(tComptoir);
    MainPanel->setCurrentWidget(PageTVAC);
    if (Details->currentWidget() == DetailsReG || Details->currentWidget() == TabBCC)
        Details->setCurrentWidget(P_VC);
    focusEntry();
}

// ---- Held tickets -------------------------------------------------------------------------------

void TVAC::loadHeldTickets()
{
    TempoFile = HeldTicketsFile(UserCode);
    TClientDataSet *held = Data->Instances;
    held->Close();
    // Only the program's own file is read: a FIFO or a link put in its place (the folder is
    // the user's) is neither waited on nor followed.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    try {
        // exists() follows links and is false for one whose target is gone; isSymLink catches that
        // case, so it goes through the reading routine rather than passing for a missing file.
        if (QFileInfo(TempoFile).exists() || QFileInfo(TempoFile).isSymLink()) {
            QByteArray bytes = ReadUserFile(TempoFile, MaxBytes, false);
            // The buffer reads bytes in place without copying them, so the array has to live until
            // the load is over.
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            held->LoadFromStream(&in);
            return;
        }
    } catch (const Exception &) {
        // An unreadable file is replaced by an empty list.
    }
    // Reached when there is no file or when reading it raised. The dataset is closed again because
    // a failed load may have left it partly filled; then an empty list is created and written out,
    // so that the next start finds a file it can read.
    held->Close();
    held->CreateDataSet();
    QByteArray empty;
    QBuffer out(&empty);
    out.open(QIODevice::WriteOnly);
    held->SaveToStream(&out);
    WriteUserFile(TempoFile, empty);
}
