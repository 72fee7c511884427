/*
 * Runs the invoice editor that product and service invoices share; the two differ here in their
 * table of elements and their family number. The constructor adds the invoice's own controls to
 * the rows and pages TSalesEditor provides, then DocumentShown and LineEditorsShown choose from
 * the header's DETAIL and state which of them show. Reads and writes go through Data, the frame
 * made with the editor. The retention and renumbering actions check IsReady() and post the header
 * before they ask anything, so that they work on a stored invoice.
 */
#include "sales/documents/Facture.h"
#include "core/session/OptionNames.h"

#include "documents/editor/DocumentWidgets.h"
#include "sales/documents/AssociatedDocuments.h"
#include "sales/documents/DocumentHeaderWidgets.h"
#include "documents/editor/LineOperations.h"
#include "components/qoDataSet.h"

#include "platform/Guard.h"
#include "sales/documents/InvoiceDeliveriesPage.h"
#include "sales/documents/SalesLists.h"
#include "sales/orders/PendingOrdersPage.h"

#include "core/datamodule/DataFrame.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueriesXI.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Product invoices choose their nature (NatureChoice), and DETAIL then decides which pages and
// tools DocumentShown offers.
const TSalesEditorElements TFactureF::Elements = {
    .Caption = "Facture produits",
    .LineGrid = "GrilleFacture",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails de la facture",
    .ListTemplate = "F10.sql",
    .TtcCaption = "Saisie des prix : TTC",
    .HtCaption = "Saisie des prix : HT",
    .NavigatorCaption = "Entête Facture",
    .FirstPage = "Facture",
    .CancelNewQuestion = "Désirez vous abandonner la création de cette facture",
    .RetailBox = false,
    .NatureChoice = true,
    .ReadFromEnd = true,
    .LineDesignation = true,
};

// Service invoices have a single nature, 11, so there is no NatureChoice; their list comes from
// its own template.
const TSalesEditorElements TFacturePrestationF::Elements = {
    .Caption = "Facture prestation",
    .LineGrid = "GrilleFacture",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails de la facture",
    .ListTemplate = "F11.sql",
    .TtcCaption = "Saisie des prix : TTC",
    .HtCaption = "Saisie des prix : HT",
    .NavigatorCaption = "Facture",
    .FirstPage = "Facture",
    .CancelNewQuestion = "Désirez vous abandonner la création de cette facture",
    .RetailBox = false,
    .NatureChoice = false,
    .ReadFromEnd = true,
    .LineDesignation = true,
};

TFF::TFF(const TSalesEditorElements &Elements, int Family, QWidget *parent)
    : TSalesEditor(Elements, new TFactureDM(Family), parent)
{
    // The frame was created as a TFactureDM in the initializer above, which is what makes this
    // static_cast valid.
    Data = static_cast<TFactureDM *>(Frame());
    AddDateCriteria();
    SortByNumberOrDate(Grille, Data->BL);
    BuildPages(this, Rows(), LineTools(), Criteria(), false, "BL. N° ", true);
    // The complement of a new invoice: the family's own series, "bis" or "ter".
    eSUPP = new QComboBox(this);
    // Each entry carries the COMPLEMENT it stands for: 10, 20 and 30 for product invoices, 11, 21
    // and 31 for service invoices. DocumentShown finds the entry again by that value.
    eSUPP->setObjectName(QStringLiteral("eSUPP"));
    eSUPP->addItem(QString(), Family);
    eSUPP->addItem(QStringLiteral("bis"), Family + 10);
    eSUPP->addItem(QStringLiteral("ter"), Family + 20);
    QWidget *entete = Rows().Header;
    Rows().HeaderRow->insertWidget(2, eSUPP);
    // The choice is written only while the invoice is being inserted; the complement of a saved
    // invoice is not touched from here.
    connect(eSUPP, &QComboBox::activated, this, GuardSlot([this](int) {
                if (Data->Header->State() == dsInsert)
                    Data->Header->FieldByName(QStringLiteral("COMPLEMENT"))
                        ->setAsInteger(eSUPP->currentData().toInt());
            }));
    // Packs are chosen for the lines typed as delivered: the box keeps its place in the header
    // while the other lines and natures hide it.
    Multiplicateurs->setText(QStringLiteral("Mult..."));
    QSizePolicy keep = Multiplicateurs->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Multiplicateurs->setSizePolicy(keep);
    QBoxLayout *headerRow = Rows().HeaderRow;
    btnEdit = new QToolButton(entete);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setText(QStringLiteral("..."));
    btnEdit->setToolTip(QStringLiteral("Modifier le numéro de la facture"));
    // Hidden from other users, and Renumber() tests IsAdmin() again for itself.
    btnEdit->setVisible(IsAdmin());
    headerRow->insertWidget(headerRow->indexOf(static_cast<QWidget *>(eCODE)) + 1, btnEdit);
    connect(btnEdit, &QToolButton::clicked, this, GuardSlot([this] { Renumber(); }));
    ModifierClient = new QPushButton(QStringLiteral("Modifier le client"), this);
    ModifierClient->setObjectName(QStringLiteral("ModifierClient"));
    auto *second = qobject_cast<QBoxLayout *>(HeaderWidgets->InformationsTiers->parentWidget()->layout());
    second->insertWidget(second->indexOf(HeaderWidgets->InformationsTiers) + 1, ModifierClient);
    connect(ModifierClient, &QPushButton::clicked, this, GuardSlot([this] { ModifierLeClient(); }));
    Associated->AddAllDocumentsPage(HeaderWidgets->eBas);
    QWidget *bas = Rows().Footer;
    QBoxLayout *options = Rows().FooterOptions;
    options->addWidget(new QLabel(QStringLiteral("Ret. de garantie"), bas));
    RetenueGarantie = new QLabel(bas);
    RetenueGarantie->setObjectName(QStringLiteral("RetenueGarantie"));
    RetenueGarantie->setMinimumWidth(110);
    options->addWidget(RetenueGarantie);
    auto *retention = new QToolButton(bas);
    retention->setObjectName(QStringLiteral("btnRetenue"));
    retention->setText(QStringLiteral("..."));
    options->addWidget(retention);
    connect(retention, &QToolButton::clicked, this, GuardSlot([this] { AffecterRetenueGarantie(); }));
    Commandes = new TPendingOrdersPage(this);
    Corps->insertTab(1, Commandes, QStringLiteral("Commandes"));
    Livraisons = new TInvoiceDeliveriesPage(this);
    Corps->insertTab(2, Livraisons, QStringLiteral("Livraisons"));
    // The two pages load when their tab comes to the front, so each visit shows the current
    // customer's orders or notes. The widget is compared, not the index, because the position of a
    // tab is not fixed.
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int index) {
                if (Corps->widget(index) == Commandes)
                    Commandes->Open();
                else if (Corps->widget(index) == Livraisons)
                    Livraisons->Open();
            }));
}

// LastInvoiceCode is shared: both document kinds point LastSaved at it, so opening either invoice
// editor resets it for the other one too.
void TFF::PrepareData()
{
    // With a delay of 0 the invoice saved last stays open to changes only while the window it
    // was saved in lasts: the window opened again starts with none.
    LastInvoiceCode = 0;
    TSalesEditor::PrepareData();
}

// Called with Ready false, the nature counts as 0 and the invoice's own pages and tools are hidden
// or disabled. Controls that act on a stored invoice also stay disabled while a new one is being
// inserted.
void TFF::DocumentShown(bool Ready)
{
    // Lines come from delivery notes into the invoices that invoice deliveries (and service
    // invoices), from orders into those not made of notes alone.
    const int nature = Ready ? Data->Header->FieldByName(QStringLiteral("DETAIL"))->AsInteger() : 0;
    ShowPages(this, Ready, IsPrestation() || nature == 7 || nature == 9, Ready && nature == 7);
    const bool inserting = Ready && Data->Header->State() == dsInsert;
    eSUPP->setVisible(inserting && OptTypeGest[Gest::BisTerNumbering]);
    // findData gives -1 for a complement the box does not list; qMax then falls back on the first
    // entry, the plain series.
    if (inserting)
        eSUPP->setCurrentIndex(
            qMax(0, eSUPP->findData(Data->Header->FieldByName(QStringLiteral("COMPLEMENT"))->AsInteger())));
    showRetention();
    ModifierClient->setEnabled(Ready && !inserting);
    btnEdit->setEnabled(Ready && !inserting);
    // Margins and price changes reprice the product invoices typed as delivered.
    Operations->ShowPriceTools(Ready && nature == 7);
    // By nature: 7 and 9 show the orders only, 8 neither page, 10 the deliveries only, and 11
    // (services) both.
    Corps->setTabVisible(Corps->indexOf(Livraisons), Ready && nature != 7 && nature != 8 && nature != 9);
    Corps->setTabVisible(Corps->indexOf(Commandes), Ready && nature != 8 && nature != 10);
}

// A line that already names a source document or a depot keeps them; only when both are 0 does the
// header's origin apply.
void TFF::CompleteTypedLine(TSalesDocumentData::TTypedLine &Line)
{
    // Lines typed by hand are served from the origin chosen on the header.
    if (Line.Document == 0 && Line.Depot == 0)
        Line.Depot = HeaderWidgets->Origin();
}

// F9 is taken with or without Shift; with Ctrl or Alt it goes on to the base editor like the other
// keys. Returning true marks the key as handled.
bool TFF::FormKey(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F9 && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        AffecterRetenueGarantie();
        return true;
    }
    return TSalesEditor::FormKey(Event);
}

void TFF::AffecterRetenueGarantie()
{
    if (!IsReady())
        return;
    // The lock is tested before the header is posted, so a locked invoice is refused before
    // anything is written or asked.
    if (Data->CanBL() != TDataFrame::LockNone)
        throw Exception(QStringLiteral("Modification impossible."));
    // Retention() gives nothing for an invoice still being inserted and SetRetention() needs its
    // key, hence the post first.
    PostHeader();
    double rate = Data->Retention().Rate;
    if (!AskAmountOrPercent(QStringLiteral("Taux de la retenue de garantie"), rate, true, false))
        return;
    Data->SetRetention(rate);
    // The amount is read back from the database, since only the rate is sent.
    showRetention();
}

void TFF::Renumber()
{
    if (!IsReady() || !IsAdmin())
        return;
    PostHeader();
    // RenumberAsked edits the header itself. When it fails, the pending edit is cancelled so the
    // refused number does not stay in the record, and the exception goes on to the slot's guard,
    // which would otherwise know nothing of the refusal.
    try {
        if (RenumberAsked(Data->BL,
                          QStringLiteral("Veuillez introduire un nouveau numéro pour cette facture")))
            ScrollDocument();
    } catch (...) {
        // A number refused leaves the invoice as it was.
        if (Data->BL->State() == dsEdit)
            Data->BL->Cancel();
        throw;
    }
}

// Writes nothing: it only opens the customer box for typing. CustomerKeptByLines() keeps that box
// closed the rest of the time.
void TFF::ModifierLeClient()
{
    if (!IsReady() || Data->BL->State() == dsInsert)
        return;
    rxClient->setEnabled(true);
    rxClient->setFocus();
    rxClient->selectAll();
}

// A rate of 0 leaves the label empty. A rate of 5 with an amount of 300 gives "5.00 % : 300.00",
// with the decimal sign of the user's locale.
void TFF::showRetention()
{
    const TFactureDM::TRetention r = IsReady() ? Data->Retention() : TFactureDM::TRetention{};
    RetenueGarantie->setText(
        r.Rate == 0 ? QString()
                    : QStringLiteral("%1 % : %2")
                          .arg(QLocale().toString(r.Rate, 'f', 2), QLocale().toString(r.Amount, 'f', 2)));
}

void TFF::LineEditorsShown(bool NewRow, bool)
{
    LineShown();
    // The nature is read only on the row where a new line is typed; on an existing line it stays
    // 0, which hides the pack box.
    const int nature =
        NewRow && IsReady() ? Data->Header->FieldByName(QStringLiteral("DETAIL"))->AsInteger() : 0;
    Multiplicateurs->setVisible(nature == 7 || nature == 9);
}
