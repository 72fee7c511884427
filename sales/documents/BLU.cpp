/*
 * Specialises the general sales editor for delivery notes. The constructor gives the base a TBLDM,
 * adds the pages for pending orders and for invoices to deliver, and opens their lists when their
 * tab is chosen. As documents are shown, the pages offered follow their state, and F10 leads the
 * operator from the customer through the lines to the next note.
 */
#include "sales/documents/BLU.h"

#include "sales/documents/DocumentHeaderWidgets.h"

#include "components/qoDataSet.h"
#include "platform/Guard.h"
#include "sales/documents/InvoicesToDeliverPage.h"
#include "sales/documents/SalesLists.h"
#include "sales/orders/PendingOrdersPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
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
    .NewestFirst = true,
    .QuantityTiers = true,
};

TBLF::TBLF(QWidget *parent) : TSalesEditor(Elements, new TBLDM, parent)
{
    // The cast holds because the base was just given a TBLDM. Data must be set before the sorting
    // below, which uses Data->BL.
    Data = static_cast<TBLDM *>(Frame());
    Commandes = new TPendingOrdersPage(this);
    Corps->insertTab(1, Commandes, QStringLiteral("Commandes en instance"));
    AddDateCriteria();
    SalesLists::SortByNumberOrDate(Grille, Data->BL);
    BuildPages(this, LineTools(), Criteria(), true, "F. N° ");
    Factures = new TInvoicesToDeliverPage(this);
    Corps->insertTab(2, Factures, QStringLiteral("Factures"));
    // The pages are compared by widget, since an index shifts when a tab is inserted before it.
    // Each visit calls Open again.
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
    // Invoices issued before delivery are delivered by ordinary notes only.
    Corps->setTabVisible(Corps->indexOf(Factures),
                         Ready && Data->BL->FieldByName(QStringLiteral("DETAIL"))->AsInteger() == 0);
}

void TBLF::CustomerChosen(int Client)
{
    HeaderWidgets->TakeDelegateOf(Client);
}

bool TBLF::FormKey(QKeyEvent *Event)
{
    // Only Ctrl and Alt send F10 to the base editor; Shift+F10 behaves like plain F10.
    if (Event->key() != Qt::Key_F10 || (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TSalesEditor::FormKey(Event);
    // F10 walks a note the way it is typed: customer, lines, removal, next note.
    QWidget *focus = QApplication::focusWidget();
    // The search is by object name below From; a name that is not found counts as not inside.
    auto inside = [focus](const char *Name, QWidget *From) {
        QWidget *w = From->findChild<QWidget *>(QString::fromLatin1(Name));
        return w && focus && (focus == w || w->isAncestorOf(focus));
    };
    if (!focus || !isAncestorOf(focus)) {
        rxClient->setFocus();
    } else if (focus == QteEdit || focus == PUEdit) {
        // The focus moves on only once the line is accepted; after a refusal it stays in the
        // quantity or price being typed.
        if (ConfirmLine(0)) {
            HeaderWidgets->eBas->setCurrentIndex(0);
            HeaderWidgets->Chauffeur->setFocus();
        }
    } else if (inside("Bas", this) || inside("eBas", this)) {
        DoNew();
        rxClient->setFocus();
    } else if (focus == eCODE || focus == eDate || focus == SortieDetail) {
        rxClient->setFocus();
    } else {
        GoToNewProductRow();
    }
    // The key counts as handled even when ConfirmLine refused the line.
    return true;
}

void TBLF::LineEditorsShown(bool, bool)
{
    LineShown();
}
