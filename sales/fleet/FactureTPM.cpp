/*
 * Runs the mission invoice window: it builds the header, the two pages and the totals over the
 * datasets of Data, then keeps them in step with the current invoice. Navigator moves and finished
 * actions go through ScrollBL, which loads the invoice's missions when its key differs from
 * TheCode and sets what may be edited. Before missions are added, the header goes through
 * postHeader, so that they join an invoice already saved. Three members steer this: m_opening
 * silences ScrollBL during a reload, TheCode tells which missions are loaded, and m_page holds the
 * last page accepted by pageChanged.
 */
#include "sales/fleet/FactureTPM.h"

#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/mainwindow/FirstShow.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsControls.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/WindowPlacement.h"
#include "core/dialogs/qoMessages.h"
#include "core/services/Service.h"
#include "core/services/ThirdPartyInfo.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/FleetFinder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

// True for a changed invoice and for a new one alike; postHeader and closeEvent use it to tell
// whether there is something to save.
bool editing(const TDataSet *D)
{
    return D->State() == dsEdit || D->State() == dsInsert;
}
} // namespace

TTPMF::TTPMF(QWidget *parent)
    : TFleetWindow(QStringLiteral("Facture TPM"), QStringLiteral("Facture TPM"),
                   QStringLiteral("Liste des BL"), QStringLiteral("Facture"), 403, parent)
{
    setObjectName(QStringLiteral("TPMF"));
    // Created before the builders run, since they hand its data sources to the edits and grids.
    Data = new TFTPMData(this);
    TDataSource *ds = Data->dsFacture;
    Navigator->setDataSource(ds);

    auto *v = new QVBoxLayout(SheetPage);
    v->addLayout(buildHeader(ds));
    CorpsBL = new QTabWidget(this);
    CorpsBL->setObjectName(QStringLiteral("CorpsBL"));
    CorpsBL->addTab(buildDetailsPage(), QStringLiteral("Détails de la facture"));
    CorpsBL->addTab(buildMissionsPage(), QStringLiteral("Missions"));
    v->addWidget(CorpsBL, 1);
    v->addLayout(buildTotals(ds));
    // Collects what ScrollBL disables when there is no invoice. It must run after the layouts are
    // added, because that is what makes their widgets children of SheetPage. The search is
    // recursive, so the parent test keeps out widgets nested in the tabs; CorpsBL itself is taken.
    // eNUMERO stays out, so a number can still be typed.
    for (QWidget *w : SheetPage->findChildren<QWidget *>())
        if (w != eNUMERO && w->parentWidget() == SheetPage && !qobject_cast<QLabel *>(w))
            m_edits << w;
    // Comes last: the handlers use widgets from all the builders.
    wireSheet();
}

QGridLayout *TTPMF::buildHeader(TDataSource *ds)
{
    auto *header = new QGridLayout;
    header->addLayout(numberRow(ds, QStringLiteral("NOTVA"), QStringLiteral("Exon. TVA")), 0, 0, 1, 2);
    // Without DM the picker is still made, only with no list behind it; eMP below follows the same
    // rule.
    rxClient = dbPicker(ds, QStringLiteral("CLIENT"), QStringLiteral("Client :"), DM ? DM->CX : nullptr,
                        QStringLiteral("RSOUNOM"));
    header->addWidget(rxClient, 1, 0);
    auto *balance = new QHBoxLayout;
    balance->addWidget(new QLabel(QStringLiteral("Créance :"), this));
    Creance = balanceLabel(QStringLiteral("Creance"));
    balance->addWidget(Creance);
    InformationsTiers = new QPushButton(QStringLiteral("Informations sur le tiers"), this);
    InformationsTiers->setObjectName(QStringLiteral("InformationsTiers"));
    balance->addWidget(InformationsTiers);
    balance->addStretch();
    header->addLayout(balance, 1, 1);
    eMP = dbPicker(ds, QStringLiteral("MP"), QStringLiteral("Mode de paiement :"), DM ? DM->MP : nullptr,
                   QStringLiteral("MPAIEMENT"), 130);
    header->addWidget(eMP, 2, 0);
    header->addWidget(
        dbEdit(ds, QStringLiteral("INFOS"), QStringLiteral("Informations complémentaires :"), 190), 2, 1);
    return header;
}

QWidget *TTPMF::buildDetailsPage()
{
    auto *details = new QWidget;
    auto *dl = new QVBoxLayout(details);
    DF_G = new TProGrid(details);
    DF_G->setObjectName(QStringLiteral("DF_G"));
    DF_G->setDataSource(Data->dsDF);
    AddMissionColumns(DF_G, "Prix unitaire HT");
    dl->addWidget(DF_G, 1);
    // The delete button rides on the invoice's current mission.
    m_dfOverlay = new TLineEntryOverlay(DF_G);
    MinusDF = new QPushButton(QStringLiteral("−"));
    MinusDF->setObjectName(QStringLiteral("MinusDF"));
    MinusDF->setToolTip(QStringLiteral("Supprime cette ligne"));
    MinusDF->setFixedWidth(26);
    m_dfOverlay->AddEditor(MinusDF, QStringLiteral("NUMERO"));
    MinusDF->hide();
    // A second source on DF, so that the button can follow the current mission without touching
    // the handler of dsDF, which feeds the grid. A notification that names a field concerns one
    // value and leaves the button where it is.
    auto *dfMoves = new TDataSource(this);
    dfMoves->setDataSet(Data->DF);
    dfMoves->OnDataChange = [this](TDataSource *, TField *Field) {
        if (!Field)
            navDFScroll();
    };
    return details;
}

// The grid is bound here, but its missions are read when pageChanged enters this page.
QWidget *TTPMF::buildMissionsPage()
{
    auto *missions = new QWidget;
    auto *ml = new QVBoxLayout(missions);
    MissionsG = new TProGrid(missions);
    MissionsG->setObjectName(QStringLiteral("MissionsG"));
    MissionsG->setDataSource(Data->dsMissions);
    AddMissionColumns(MissionsG, "Prix HT");
    ml->addWidget(MissionsG, 1);
    auto *buttons = new QHBoxLayout;
    InvoiceAll = new QPushButton(QStringLiteral("Tout facturer"), missions);
    InvoiceAll->setObjectName(QStringLiteral("InvoiceAll"));
    InvoiceMission = new QPushButton(QStringLiteral("Facturer cette mission"), missions);
    InvoiceMission->setObjectName(QStringLiteral("InvoiceMission"));
    buttons->addWidget(InvoiceAll);
    buttons->addWidget(InvoiceMission);
    buttons->addStretch();
    ml->addLayout(buttons);
    return missions;
}

QHBoxLayout *TTPMF::buildTotals(TDataSource *ds)
{
    auto *totals = new QHBoxLayout;
    for (auto [field, caption] : {std::pair{"HT", "Total HT"},
                                  {"REMISE", "Remise"},
                                  {"TVA", "TVA"},
                                  {"TIMBRE", "Timbre"},
                                  {"TTC", "Total TTC"}}) {
        TqoDBEdit *e = dbEdit(ds, QString::fromLatin1(field), QString::fromUtf8(caption), 70);
        // Only the discount can be typed: the test gives false for REMISE and true for HT, TVA,
        // TIMBRE and TTC, which the database computes.
        e->setReadOnly(QLatin1String(field) != QLatin1String("REMISE"));
        totals->addWidget(e);
    }
    return totals;
}

void TTPMF::wireSheet()
{
    // Called without FromCode, so a scroll event that stays on the same saved invoice does not
    // read its missions again.
    Navigator->OnScroll = [this](QObject *) { ScrollBL(); };
    rxClient->OnChange = [this](QObject *) { ChangeCustomer(); };
    OrderListOnFocus(rxClient);
    connect(eNUMERO, &QLineEdit::returnPressed, this, GuardSlot([this] { ValiderNumero(); }));
    connect(InvoiceAll, &QPushButton::clicked, this, GuardSlot([this] { InvoiceAllClick(); }));
    connect(InvoiceMission, &QPushButton::clicked, this, GuardSlot([this] { InvoiceMissionClick(); }));
    connect(MinusDF, &QPushButton::clicked, this, GuardSlot([this] { MinusDFClick(); }));
    connect(CorpsBL, &QTabWidget::currentChanged, this, GuardSlot([this](int i) { pageChanged(i); }));
    // Does nothing for an invoice without a customer, whose CLIENT would not be a usable code.
    connect(InformationsTiers, &QPushButton::clicked, this, GuardSlot([this] {
                if (hasCustomer())
                    Service<IThirdPartyInfo>::Get()->ShowThirdPartyInfo(
                        F(Data->Facture, "CLIENT")->AsInteger(), this);
            }));
    FollowFiscalYear(this, [this] {
        ShowSheet();
        OpenBL();
    });
}

TTPMF::~TTPMF() = default;

TDataSet *TTPMF::Documents() const
{
    return Data->Facture;
}

TFleetFinder *TTPMF::CreateFinder(QWidget *Parent)
{
    return new TFindFactures(Parent);
}

namespace
{
// FormShow reads the placement under this key and closeEvent writes it, so both must use the same
// one.
const QString PlacementKey = QStringLiteral("SOFTWARE/ZQ/N8/CONFIG/BL");
} // namespace

void TTPMF::FormShow()
{
    OpenBL();
    RestoreWindowPlacement(this, PlacementKey, true);
}

void TTPMF::OpenBL()
{
    m_opening = true;
    // Clears the flag even when the reading throws; left set, it would make ScrollBL return at
    // once from then on.
    struct Done {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{m_opening};
    Data->OpenBL();
    // The customers are ordered by name when the picker gets the focus (OrderListOnFocus), not
    // here: ordering them reads every one before the invoice is shown.
    TheCode = -1;
    // Cleared by hand as well, because Done acts only at the end of the function and ScrollBL
    // below would otherwise do nothing.
    m_opening = false;
    ScrollBL(true);
    eNUMERO->setFocus();
}

// An invoice being inserted counts although the dataset may still be empty. A null CLIENT and the
// value 2147483647 both mean that no customer is chosen.
bool TTPMF::hasCustomer() const
{
    const TqoDataSet *f = Data->Facture;
    if (!f->Active() || (f->IsEmpty() && f->State() != dsInsert))
        return false;
    const TField *c = F(f, "CLIENT");
    return !c->IsNull() && c->AsInteger() != 2147483647;
}

// Brings the whole sheet in line with the current invoice. FromCode forces the missions to be read
// again when the key is the same but they may have changed, as after invoicing one.
void TTPMF::ScrollBL(bool FromCode)
{
    if (m_opening)
        return;
    TqoDataSet *f = Data->Facture;
    const bool inserting = f->State() == dsInsert;
    const bool shown = f->Active() && (!f->IsEmpty() || inserting);
    ChangeCustomer();
    const int code = shown ? F(f, "CODE")->AsInteger() : -1;
    // A new invoice passes this test at each call, whatever its key.
    if (shown && (code != TheCode || inserting || FromCode)) {
        TheCode = code;
        Data->OpenDF();
    }
    if (!shown) {
        TheCode = -1;
        Data->OpenDF();
    }
    // The number of a new invoice lives only in the edit until it is saved, so copying the field
    // here would wipe out what is proposed or typed.
    if (!inserting)
        eNUMERO->setText(shown ? F(f, "NUMERO")->AsString() : QString());
    EtabliPar->setText(shown && DM ? DM->NomDuCommercial(F(f, "COMMERCIAL")->AsInteger()) : QString());
    for (QWidget *w : m_edits)
        w->setEnabled(shown);
    CorpsBL->setTabEnabled(1, shown);
    // The customer stays as it is once a mission is on the invoice.
    const bool noMission = !Data->DF->Active() || Data->DF->IsEmpty();
    // Has to follow the loop, which enables the picker along with the other edits, and OpenDF,
    // which decides whether DF has missions.
    rxClient->setEnabled(shown && noMission);
    navDFScroll();
}

void TTPMF::navDFScroll()
{
    // Shown only while the invoice has missions, always on the current one.
    const bool missions = Data->DF->Active() && !Data->DF->IsEmpty();
    MinusDF->setVisible(missions);
    if (missions) {
        m_dfOverlay->Place();
        MinusDF->raise();
    }
}

void TTPMF::ChangeCustomer()
{
    // Runs when the picker changes and at each ScrollBL; the text is emptied without a customer,
    // so the previous one's balance does not stay on screen.
    Creance->setText(hasCustomer() ? CustomerBalanceText(F(Data->Facture, "CLIENT")->AsInteger())
                                   : QString());
}

// Does nothing unless the invoice is being edited, so callers need not check first. Text that is
// not a whole number is passed on as 0: " 12 " gives 12, "12a" gives 0.
void TTPMF::postHeader()
{
    if (editing(Data->Facture)) {
        Data->PostHeader(eNUMERO->text().trimmed().toInt());
        // Saving can give the invoice its key. Recording it here spares the next plain ScrollBL a
        // second reading of the missions.
        TheCode = F(Data->Facture, "CODE")->AsInteger();
        // Shows the number as saved, which may differ from the typed one.
        eNUMERO->setText(F(Data->Facture, "NUMERO")->AsString());
    }
}

void TTPMF::pageChanged(int Index)
{
    // Also ends the nested call that setCurrentIndex(left) causes below, since m_page still holds
    // that page.
    if (Index == m_page)
        return;
    const int left = m_page;
    // A page opens only on an invoice with a customer.
    if (!hasCustomer()) {
        CorpsBL->setCurrentIndex(left);
        return;
    }
    try {
        // Missions join a stored invoice only: the header is numbered and saved first.
        if (left != 0 || Index == 1)
            postHeader();
    } catch (...) {
        // Goes back to the page left, then lets the error travel on to be reported.
        CorpsBL->setCurrentIndex(left);
        throw;
    }
    // Changed only once the header is saved, so a failure leaves it on the page still shown.
    m_page = Index;
    if (Index == 0) {
        // Missions may have joined the invoice while the other page was open; the key is the same,
        // so the reading is forced.
        ScrollBL(true);
    } else {
        Data->OpenMissions();
    }
}

void TTPMF::ValiderNumero()
{
    TqoDataSet *f = Data->Facture;
    if (f->State() == dsInsert) {
        eOPDATE->setFocus();
        return;
    }
    bool ok = false;
    // Read before postHeader, which writes the saved number over the typed text.
    const int n = eNUMERO->text().trimmed().toInt(&ok);
    // What was typed on the invoice is kept before another one is shown.
    postHeader();
    if (ok)
        f->Locate(QStringLiteral("NUMERO"), n);
    // Writes the current invoice's number back, replacing text that was not a number.
    ScrollBL();
}

bool TTPMF::missionsDone(bool Done) const
{
    // A false result with no refusal text stays silent.
    if (!Done && !Data->Refusal.isEmpty())
        ShowMsg(Data->Refusal);
    return Done;
}

void TTPMF::InvoiceAllClick()
{
    postHeader();
    // After a refusal the Missions page stays open.
    if (!missionsDone(Data->InvoiceAll()))
        return;
    CorpsBL->setCurrentIndex(0);
    ScrollBL(true);
}

void TTPMF::InvoiceMissionClick()
{
    postHeader();
    // The page does not change, but DF is read again, which also locks the customer once a mission
    // is there.
    if (missionsDone(Data->InvoiceMission()))
        ScrollBL(true);
}

void TTPMF::MinusDFClick()
{
    // The line is checked first, so no question is asked when there is nothing to take off.
    if (!Data->HasMissionLine() ||
        MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette mission ?"), mtConfirmation,
               mbYes | mbNo) != 6)
        return;
    if (missionsDone(Data->DeleteLine()))
        ScrollBL();
}

void TTPMF::navigatorExecute(int Index, bool &Continue)
{
    TqoDataSet *f = Data->Facture;
    // Returning to the details page passes through pageChanged, which saves a header still being
    // typed. A search leaves the page alone.
    if (Index != dxSearch)
        CorpsBL->setCurrentIndex(0);
    switch (Index) {
    case dxInsert:
        Continue = false;
        f->Append();
        // A new invoice starts with the payment mode of the current row of Agents.
        if (DM)
            F(f, "MP")->setValue(DM->Agents->FieldByName(QStringLiteral("MP"))->Value());
        ScrollBL(true);
        // Must follow ScrollBL, which leaves this edit untouched during an insertion; before this
        // line it still shows the previous invoice's number.
        eNUMERO->setText(QString::number(TFTPMData::NumeroMax()));
        eNUMERO->setEnabled(true);
        break;
    case dxDelete:
        Continue = false;
        // An invoice not yet saved is dropped without a question, having nothing stored to delete.
        if (f->State() == dsInsert) {
            f->Cancel();
        } else if (!f->IsEmpty() &&
                   MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer cette facture ?"),
                          mtConfirmation, mbYes | mbNo) == 6) {
            Data->DeleteInvoice();
        }
        ScrollBL(true);
        break;
    case dxPost:
        Continue = false;
        postHeader();
        ScrollBL();
        break;
    case dxSearch:
        Continue = false;
        Rechercher();
        // Returns rather than breaks, so that the number edit does not take the focus from the
        // finder.
        return;
    case dxPrint:
        Continue = false;
        // Saved first, so the printed invoice matches the screen.
        if (editing(f))
            postHeader();
        printCurrent(QStringLiteral("FACTURE"), QStringLiteral("Facture TPM"), QStringLiteral("Facture"));
        break;
    default:
        break;
    }
    eNUMERO->setFocus();
    eNUMERO->selectAll();
}

void TTPMF::closeEvent(QCloseEvent *e)
{
    // A refused header keeps the window open with what was typed.
    if (editing(Data->Facture) && !Guarded([this] { postHeader(); })) {
        e->ignore();
        return;
    }
    StoreWindowPlacement(this, PlacementKey, true);
    // The pointer is cleared along with the finder, so nothing reaches a deleted one if the window
    // is used again.
    delete Finder;
    Finder = nullptr;
    QWidget::closeEvent(e);
}
