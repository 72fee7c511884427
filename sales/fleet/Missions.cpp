/*
 * Shows one mission at a time as a sheet of data-bound edits and keeps the rest of the window in
 * step with the current record. The constructor builds the sheet in two passes and then wires it.
 * Opening, scrolling, inserting, deleting and posting from the navigator lead to ScrollBR, which
 * refreshes the number, the author, the two balances and the enabled state. The number box is not
 * data-bound: its text is handed to PostMission on saving. Part of the year may be loaded at
 * first, so moves towards its beginning read the remainder before the navigator acts.
 */
#include "sales/fleet/Missions.h"

#include "components/GMButtons.h"
#include "components/qoDBEdit.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/mainwindow/FirstShow.h"
#include "core/datamodule/Globals.h"
#include "core/dialogs/OptionsControls.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FleetFinder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}
} // namespace

TMissions::TMissions(QWidget *parent)
    : TFleetWindow(QStringLiteral("Missions"), QStringLiteral("Missions"), QStringLiteral("Liste des BE"),
                   QStringLiteral("Bon d'entrée"), 404, parent)
{
    setObjectName(QStringLiteral("Missions"));
    Data = new TMissionsData(this);
    TDataSource *ds = Data->dsMissions;
    Navigator->setDataSource(ds);

    auto *grid = new QGridLayout(SheetPage);
    const int row = buildPartyRows(grid, ds);
    buildMissionEdits(grid, ds, row);
    // Has to run after both build passes, since it gathers what they put on the sheet. The grid
    // makes the sheet the parent of each widget added to it, so the parent test keeps the pickers
    // and edits themselves and drops their inner widgets, which are disabled along with them. The
    // number box stays out so that a number can be typed even when no mission is shown.
    for (QWidget *w : SheetPage->findChildren<QWidget *>())
        if (w != eNUMERO && w->parentWidget() == SheetPage)
            m_edits << w;
    wireSheet();
}

// Lays out the number and the parties two to a row and returns the first free row, where
// buildMissionEdits carries on. The counter moves on only with the last widget of a row: the
// number takes row 0, the customer 1, the route and goods 2, the loading type and driver 3, the
// vehicle 4 and the supplier 5, so 6 is returned.
int TMissions::buildPartyRows(QGridLayout *grid, TDataSource *ds)
{
    int row = 0;
    grid->addLayout(numberRow(ds, QStringLiteral("NATURE"), QStringLiteral("Non facturable")), row++, 0, 1,
                    2);

    // Without the data module the pickers are still built, only with no list to choose from.
    eClient = dbPicker(ds, QStringLiteral("CLIENT"), QStringLiteral("Client :"), DM ? DM->CX : nullptr,
                       QStringLiteral("RSOUNOM"));
    grid->addWidget(eClient, row, 0);
    Creance = balanceLabel(QStringLiteral("Creance"));
    grid->addWidget(Creance, row++, 1);
    eItineraire = dbPicker(ds, QStringLiteral("ITINERAIRE"), QStringLiteral("Itinéraire :"),
                           DM ? DM->Itineraires : nullptr, QStringLiteral("LIBELLE"));
    grid->addWidget(eItineraire, row, 0);
    eProduit = dbPicker(ds, QStringLiteral("PRODUIT"), QStringLiteral("Marchandise :"), DM ? DM->PT : nullptr,
                        QStringLiteral("LIBELLE"));
    grid->addWidget(eProduit, row++, 1);
    grid->addWidget(dbPicker(ds, QStringLiteral("TC"), QStringLiteral("Type de chargement :"),
                             DM ? DM->TC : nullptr, QStringLiteral("LIBELLE")),
                    row, 0);
    eChauffeur = dbPicker(ds, QStringLiteral("CHAUFFEUR"), QStringLiteral("Chauffeur :"),
                          DM ? DM->Chauffeurs : nullptr, QStringLiteral("NAME"));
    grid->addWidget(eChauffeur, row++, 1);
    grid->addWidget(dbPicker(ds, QStringLiteral("MATRICULE"), QStringLiteral("Matricule :"),
                             DM ? DM->Flotte : nullptr, QStringLiteral("MATRICULE")),
                    row++, 0);
    eFournisseur = dbPicker(ds, QStringLiteral("FOURNISSEUR"), QStringLiteral("Sous-traitant :"),
                            DM ? DM->FX : nullptr, QStringLiteral("RSOUNOM"));
    grid->addWidget(eFournisseur, row, 0);
    Dette = balanceLabel(QStringLiteral("Dette"));
    grid->addWidget(Dette, row++, 1);
    return row;
}

void TMissions::buildMissionEdits(QGridLayout *grid, TDataSource *ds, int row)
{
    // The rest of the sheet: two columns of data-bound edits.
    struct Entry {
        const char *Field;
        const char *Caption;
        bool ReadOnly;
    };
    const Entry entries[] = {{"FC", "Facture/ BL N°", false},
                             {"DATE_FC", "Date :", false},
                             {"PUHT", "Prix HT :", false},
                             {"TTVA", "Taux TVA :", false},
                             {"TVA", "TVA :", true},
                             {"TTC", "TTC :", true},
                             {"PA_HT", "Prix d'achat", false},
                             {"IMMO", "Temps", false},
                             {"PF_IMMO", "Prix d'achat immo.", false},
                             {"PC_IMMO", "Prix de vente immo.", false},
                             {"HDEPART", "Départ :", false},
                             {"HRETOUR", "Retour :", false},
                             {"KMD", "Km départ :", false},
                             {"KMR", "Km retour :", false}};
    int column = 0;
    // The entries fill the grid from left to right, so their order in the table is their order on
    // the sheet. The heading relies on an even number of entries before PUHT: with an odd number,
    // column 0 of its row would already hold an edit and the two would overlap.
    for (const Entry &e : entries) {
        // The customer's price and its taxes under their heading, on a row of their own.
        if (QByteArray(e.Field) == "PUHT") {
            auto *heading = new QLabel(QStringLiteral("Prix appliqué au client"), this);
            heading->setObjectName(QStringLiteral("PrixClient"));
            grid->addWidget(heading, row, 0, 1, 2);
            ++row;
        }
        TqoDBEdit *edit = dbEdit(ds, QString::fromLatin1(e.Field), QString::fromUtf8(e.Caption));
        edit->setReadOnly(e.ReadOnly);
        grid->addWidget(edit, row, column);
        // The row advances only after the right-hand column. Starting at row 6, FC goes to (6,0)
        // and adds 0, DATE_FC goes to (6,1) and adds 1, and the heading then takes row 7 and
        // pushes PUHT to (8,0).
        row += column;
        column = 1 - column;
    }
    grid->setRowStretch(row + 1, 1);
}

void TMissions::wireSheet()
{
    // The customer and supplier lists are ordered by the column their picker shows.
    OrderListOnFocus(eClient);
    OrderListOnFocus(eFournisseur);
    eClient->OnChange = [this](QObject *) { eClientChange(); };
    eFournisseur->OnChange = [this](QObject *) { eFournisseurChange(); };
    Navigator->OnScroll = [this](QObject *) { ScrollBR(); };
    connect(eNUMERO, &QLineEdit::returnPressed, this, GuardSlot([this] { eNUMEROKeyDown(); }));
    // Another fiscal year chosen: the pending edit goes and the missions of that year come.
    FollowFiscalYear(this, [this] {
        if (Data->Missions->State() == dsEdit || Data->Missions->State() == dsInsert)
            Data->Missions->Cancel();
        OpenBE();
    });
}

TMissions::~TMissions() = default;

TDataSet *TMissions::Documents() const
{
    return Data->Missions;
}

TFleetFinder *TMissions::CreateFinder(QWidget *Parent)
{
    return new TFindMission(Parent);
}

TDataSet *TMissions::WindowDataSet(WindowData Role)
{
    // The refresh declared in Register.cpp asks for this role and gives up on a null answer.
    return Role == WindowData::Missions ? Data->Missions : nullptr;
}

void TMissions::ReloadDocuments()
{
    // A mission saved elsewhere may be of any date of the year.
    Data->ReadWholeYear(true);
    ScrollBR();
}

void TMissions::FormShow()
{
    OpenBE();
}

void TMissions::OpenBE()
{
    // While this is set ScrollBR returns at once, so scroll events raised during the opening do
    // not read a half-opened record. Done clears it if the opening throws.
    m_opening = true;
    struct Done {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{m_opening};
    Data->OpenBE();
    // Cleared by hand as well, because done is still alive here and ScrollBR would otherwise skip
    // the refresh.
    m_opening = false;
    ScrollBR();
}

void TMissions::ScrollBR()
{
    if (m_opening)
        return;
    TqoDataSet *m = Data->Missions;
    // A mission being inserted counts as shown even if the data set holds no other record.
    const bool shown = m->Active() && (!m->IsEmpty() || m->State() == dsInsert);
    eClientChange();
    eFournisseurChange();
    // During an insert the box holds the proposed or typed number, which the record does not have
    // yet; overwriting it would lose what PostMission is to be given.
    if (m->State() != dsInsert)
        eNUMERO->setText(shown ? F(m, "NUMERO")->AsString() : QString());
    EtabliPar->setText(shown && DM ? DM->NomDuCommercial(F(m, "COMMERCIAL")->AsInteger()) : QString());
    for (QWidget *w : m_edits)
        w->setEnabled(shown);
}

// Runs when the picker changes, on each refresh by ScrollBR and when the main window has re-read
// its lists, so it works out for itself whether there is a record. A mission without a customer
// gets a blank label rather than the balance of customer 0.
void TMissions::eClientChange()
{
    TqoDataSet *m = Data->Missions;
    const bool shown = m->Active() && (!m->IsEmpty() || m->State() == dsInsert);
    Creance->setText(shown && !F(m, "CLIENT")->IsNull()
                         ? QStringLiteral("Créance : ") + CustomerBalanceText(F(m, "CLIENT")->AsInteger())
                         : QString());
}

void TMissions::eFournisseurChange()
{
    TqoDataSet *m = Data->Missions;
    const bool shown = m->Active() && (!m->IsEmpty() || m->State() == dsInsert);
    Dette->setText(shown && !F(m, "FOURNISSEUR")->IsNull()
                       ? QStringLiteral("Dette : ") + SupplierBalanceText(F(m, "FOURNISSEUR")->AsInteger())
                       : QString());
}

void TMissions::eNUMEROKeyDown()
{
    TqoDataSet *m = Data->Missions;
    if (m->State() == dsInsert) {
        // The number of a new mission is not looked up: Enter just moves on to the date.
        eOPDATE->setFocus();
        return;
    }
    bool ok = false;
    const int n = eNUMERO->text().trimmed().toInt(&ok);
    // What was typed on the mission is kept before another one is shown, as any move does.
    if (m->State() == dsEdit)
        m->Post();
    // An unknown number leaves the current mission shown.
    if (ok)
        Data->LocateInYear(QStringLiteral("NUMERO"), n);
    // Also puts the number of the mission shown back in the box when the text was not a whole
    // number, such as "12a", or was not found.
    ScrollBR();
}

// Continue is set to false for the actions carried out entirely here, so that the navigator does
// not repeat them. The moves leave it alone: they only make sure the records are loaded and let
// the navigator do the moving.
void TMissions::navigatorExecute(int Index, bool &Continue)
{
    TqoDataSet *m = Data->Missions;
    switch (Index) {
    case dxFirst:
        // The window holds the year's last missions: the rest is read when asked for.
        Data->ReadWholeYear();
        break;
    case dxPrior:
        // Earlier missions are needed only when standing on the first loaded record; further down,
        // the previous one is already in memory.
        if (m->State() == dsBrowse && m->RecNo() <= 1)
            Data->ReadWholeYear();
        break;
    case dxInsert:
        Continue = false;
        m->Append();
        // Comes before the number is proposed: it enables the edits for the new record and leaves
        // the number box alone during an insert. The number is then selected so that typing
        // replaces it.
        ScrollBR();
        eNUMERO->setText(QString::number(TMissionsData::NextNUMERO()));
        eNUMERO->setFocus();
        eNUMERO->selectAll();
        break;
    case dxDelete:
        Continue = false;
        // A mission not yet saved is dropped without a question; only a stored one asks for
        // confirmation.
        if (m->State() == dsInsert) {
            m->Cancel();
        } else if (!m->IsEmpty() &&
                   MsgDlg(QStringLiteral("Êtes vous sûr de vouloir supprimer ce bon de mission ?"),
                          mtConfirmation, mbYes | mbNo) == 6) {
            m->Delete();
        }
        ScrollBR();
        break;
    case dxPost:
        Continue = false;
        if (m->State() == dsEdit || m->State() == dsInsert) {
            // An empty or non-numeric box makes toInt return 0, and PostMission then receives 0.
            Data->PostMission(eNUMERO->text().trimmed().toInt());
            ScrollBR();
        }
        break;
    case dxSearch:
        Continue = false;
        Rechercher();
        break;
    case dxPrint:
        Continue = false;
        // Pending input is posted first, so that the printout is asked for a stored mission.
        if (m->State() == dsEdit || m->State() == dsInsert)
            Data->PostMission(eNUMERO->text().trimmed().toInt());
        printCurrent(QStringLiteral("MISSIONS"), QStringLiteral("TPM/Missions"), QStringLiteral("Missions"));
        break;
    default:
        break;
    }
}

// Anything still pending at this point is discarded, which leaves no open edit behind in the data
// set.
void TMissions::closeEvent(QCloseEvent *e)
{
    // The main window has saved what was typed before the tab closes.
    if (Data->Missions->State() == dsEdit || Data->Missions->State() == dsInsert)
        Data->Missions->Cancel();
    QWidget::closeEvent(e);
}
