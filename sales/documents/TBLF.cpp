#include "sales/documents/TBLF.h"

#include "documents/editor/DocumentWidgets.h"
#include "sales/documents/DocumentHeaderWidgets.h"

#include "components/qoDataSet.h"
#include "components/Recherche.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "documents/lineentry/LineEntryRow.h"
#include "platform/Guard.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/documents/NoteLots.h"
#include "sales/documents/SalesLists.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

const TSalesEditorElements TBLF::Elements = {
    .Caption = "Bon de livraison",
    .LineGrid = "GrilleBL",
    .BodyPages = "CorpsBL",
    .FirstBodyPage = "Détails du bon",
    .ListTemplate = "BL.sql",
    .TtcCaption = "Saisie des prix en TTC",
    .NavigatorCaption = "Entête BL",
    .FirstPage = "Bon de livraison",
    .CancelNewQuestion = nullptr,
    .RetailBox = true,
    .NatureChoice = false,
    .ReadFromEnd = true,
    .QuantityTiers = true,
    .LineDesignation = true,
    .LastPriceHint = true,
};

TBLF::TBLF(QWidget *parent) : TSalesEditor(Elements, new TBLDM, parent)
{
    Data = static_cast<TBLDM *>(Frame());
    Commandes = new TPendingOrdersPage(this);
    Corps->insertTab(1, Commandes, QStringLiteral("Commandes en instance"));
    AddDateCriteria();
    SortByNumberOrDate(Grille, Data->BL);
    BuildPages(this, Rows(), LineTools(), Criteria(), true, "F. N° ", false);
    Factures = new TInvoicesToDeliverPage(this);
    Corps->insertTab(2, Factures, QStringLiteral("Factures"));
    Lots = new TNoteLots(this, Data, HeaderWidgets);
    // The lot of the line being typed stands in its own column, beside the designation.
    AddLineEditor(Lots->eLOT, QStringLiteral("NUMERO"));
    Row->Overlay->AddEditor(rxD, QStringLiteral("D"));
    // The window's keys (F4 to the lines, F10 ...) reach it from the header's new controls too,
    // before a list takes F4 to drop down.
    Lots->eLieu->installEventFilter(this);
    Lots->qoAvailableLots->installEventFilter(this);
    connect(HeaderWidgets->Bdot, &QComboBox::activated, this,
            GuardSlot([this](int) { Lots->DocumentShown(IsReady()); }));
    connect(Corps, &QTabWidget::currentChanged, this, GuardSlot([this](int index) {
                if (Corps->widget(index) == Commandes)
                    Commandes->Open();
                else if (Corps->widget(index) == Factures)
                    Factures->Open();
            }));
}

void TBLF::DocumentShown(bool Ready)
{
    ShowPages(this, Ready, true, Ready);
    if (Lots)
        Lots->DocumentShown(Ready);
    // Invoices issued before delivery are delivered by ordinary notes only.
    Corps->setTabVisible(Corps->indexOf(Factures),
                         Ready && Data->BL->FieldByName(QStringLiteral("DETAIL"))->AsInteger() == 0);
}

void TBLF::CustomerChosen(int Client)
{
    HeaderWidgets->TakeDelegateOf(Client);
    Lots->DocumentShown(IsReady());
}

void TBLF::ProductChosen()
{
    Lots->ProductChosen(ChosenProduct());
}

void TBLF::ClearLine(QWidget *Edit)
{
    TSalesEditor::ClearLine(Edit);
    Lots->Clear();
}

void TBLF::CompleteTypedLine(TSalesDocumentData::TTypedLine &Line)
{
    // A line typed by hand is served from the depot of the note's delegate, from the lot the
    // operator chose for it.
    if (Line.Document == 0 && Line.Depot == 0)
        Line.Depot = Lots->Depot();
    if (Line.Lot == 0 && Line.Document == 0)
        Line.Lot = Lots->ChosenLot(Line.Product);
}

bool TBLF::FormKey(QKeyEvent *Event)
{
    if (Event->key() != Qt::Key_F10 || (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TSalesEditor::FormKey(Event);
    // F10 walks a note the way it is typed: customer, lines, removal, next note.
    QWidget *focus = QApplication::focusWidget();
    auto inside = [focus](QWidget *W) { return W && focus && (focus == W || W->isAncestorOf(focus)); };
    if (!focus || !isAncestorOf(focus)) {
        rxClient->setFocus();
    } else if (focus == QteEdit || focus == PUEdit) {
        if (ConfirmLine(0)) {
            HeaderWidgets->eBas->setCurrentIndex(0);
            HeaderWidgets->Chauffeur->setFocus();
        }
    } else if (inside(Rows().Footer) || inside(HeaderWidgets->eBas)) {
        DoNew();
        rxClient->setFocus();
    } else if (const int at = headerPlace(focus); at >= 0 && at < headerPlace(rxClient)) {
        rxClient->setFocus();
    } else if (at >= 0 && at < headerPlace(Lots->eLieu) && Lots->eLieu->isEnabled() &&
               Lots->eLieu->isVisible()) {
        Lots->eLieu->setFocus();
    } else {
        GoToNewProductRow();
    }
    return true;
}

int TBLF::headerPlace(QWidget *W) const
{
    // The header in the order it is typed: the number and the kind of sale (Enter on the
    // number goes to "Vente en détail"), the customer and what goes with him, the depot the
    // goods leave, the tariff.
    const QWidget *order[] = {eCODE,
                              eDate,
                              SortieDetail,
                              rxClient,
                              HeaderWidgets->InformationsTiers,
                              HeaderWidgets->BCN,
                              HeaderWidgets->Bdot,
                              HeaderWidgets->eInfos,
                              Lots->qoAvailableLots,
                              Lots->eLieu,
                              HeaderWidgets->eTarif,
                              Multiplicateurs};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (W && (W == order[i] || order[i]->isAncestorOf(W)))
            return i;
    return -1;
}

void TBLF::LineEditorsShown(bool NewRow, bool Cleared)
{
    if (Lots)
        Lots->RowShown(NewRow, Cleared);
    LineShown();
}
