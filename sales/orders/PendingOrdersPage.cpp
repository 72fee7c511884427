/*
 * Lists what a customer's orders still have to deliver and turns the chosen lines into lines of
 * the current document. Open posts the header, then shows the pending lines of its customer;
 * Deliver takes the lines chosen in Reliquats and passes them one by one to the sales editor, as
 * if they had been typed. The widgets are made by BuildPage on demand, so both methods call Build
 * before touching them.
 */
#include "sales/orders/PendingOrdersPage.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "sales/documents/SalesEditor.h"
#include "sales/orders/ReliquatsBCC.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TPendingOrdersPage::TPendingOrdersPage(TSalesEditor *Editor) : TPageOnDemand(Editor->Corps), m_editor(Editor)
{
    setObjectName(QStringLiteral("CommandesPage"));
}

void TPendingOrdersPage::BuildPage()
{
    auto *v = new QVBoxLayout(this);
    Reliquats = new TReliquatsBCC(this);
    v->addWidget(Reliquats, 1);
    auto *h = new QHBoxLayout;
    LivrerTout = new QPushButton(QStringLiteral("Livrer tout le bon"), this);
    LivrerTout->setObjectName(QStringLiteral("LivrerTout"));
    LivrerSelection = new QPushButton(QStringLiteral("Livrer la sélection"), this);
    LivrerSelection->setObjectName(QStringLiteral("LivrerSelection"));
    LivrerLigne = new QPushButton(QStringLiteral("Livrer la ligne sélectionnée"), this);
    LivrerLigne->setObjectName(QStringLiteral("LivrerLigne"));
    h->addStretch();
    for (QPushButton *b : {LivrerTout, LivrerSelection, LivrerLigne})
        h->addWidget(b);
    v->addLayout(h);
    connect(LivrerTout, &QPushButton::clicked, this,
            GuardSlot([this] { Deliver(TReliquatsBCC::WholeOrder); }));
    connect(LivrerSelection, &QPushButton::clicked, this,
            GuardSlot([this] { Deliver(TReliquatsBCC::Selection); }));
    connect(LivrerLigne, &QPushButton::clicked, this,
            GuardSlot([this] { Deliver(TReliquatsBCC::CurrentLine); }));
}

void TPendingOrdersPage::Open()
{
    Build();
    if (!m_editor->IsReady())
        return;
    // The customer is read from the header just below, so a change still pending there is posted
    // first.
    m_editor->PostHeaderFor(this);
    TDataSet *h = m_editor->Frame()->Header;
    Reliquats->ShowMe(h->FieldByName(QStringLiteral("CLIENT"))->AsInteger());
}

int TPendingOrdersPage::Deliver(int What)
{
    Build();
    if (!m_editor->IsReady())
        return 0;
    const auto take = static_cast<TReliquatsBCC::TTake>(What);
    const QList<TPendingLine> lines = Reliquats->Take(take);
    TSalesDocumentData *frame = m_editor->Frame();
    // Without a current line nothing happens at all. The two other choices go on even with an
    // empty list: the header is posted and the page refreshed, and 0 is returned.
    if (take == TReliquatsBCC::CurrentLine && lines.isEmpty())
        return 0;
    // Tested before the header is posted, so this refusal writes nothing.
    if (frame->CanDocument() != 0)
        throw Exception(QStringLiteral("Insertion impossible."));
    m_editor->PostHeader();
    frame->CheckCustomer();
    const TDataSet *header = frame->Header;
    const int client = header->FieldByName(QStringLiteral("CLIENT"))->AsInteger();
    const int tariff = header->FieldByName(QStringLiteral("PRIX"))->AsInteger();
    int written = 0;
    // Each line is written as it is served: a refusal stops there and the lines before it
    // stay delivered.
    struct Refresh {
        TPendingOrdersPage *Page;
        int What;
        TSalesEditor *Editor;
        // Run by the destructor, the refresh happens on each way out of the loop, including an
        // exception. It is declared after the checks, so a refusal there skips it.
        ~Refresh()
        {
            Page->Reliquats->Served(static_cast<TReliquatsBCC::TTake>(What));
            Editor->ForgetLinesAndScroll();
            Editor->StayOnPage(Page);
        }
    } refresh{this, What, m_editor};
    for (const TPendingLine &l : lines) {
        m_editor->GoToNewProductRow();
        TSalesDocumentData::TTypedLine t;
        t.Product = l.Product;
        t.Price = l.Price;
        // The order's price as it was sold (whole), or, for an order line without price, the
        // price the product is sold at today.
        t.WholePrice = true;
        // A price of 12.50 on the order is kept; 0 is replaced by the result of GetPrice for this
        // customer and tariff, and the reading is passed along in PriceRead.
        if (t.Price <= 0) {
            TSalesDocumentData::TPriceRead read{client, l.Product, tariff, {}};
            GetPrice(client, l.Product, tariff, read.Price);
            t.Price = read.Price.Prix;
            t.PriceRead = read;
        }
        t.Discount = l.Discount;
        t.Vat = l.Vat;
        t.VatShown = true;
        t.Quantity = l.Quantity;
        t.Lot = l.Lot;
        t.Depot = l.Depot;
        // A line taken from an order refers to it by minus the order line's number.
        t.LineBC = -l.Line;
        t.Document = l.Order;
        t.Numero = m_editor->Number();
        const TLineOutcome o = m_editor->ConfirmTypedLine(t);
        // Only written lines count. A refusal with a text ends the loop, while one without a text
        // moves on to the next line. Of three lines with the second refused with a text, 1 is
        // returned and the third is not tried.
        if (o.What == TLineOutcome::Written)
            ++written;
        else if (o.What == TLineOutcome::Refused && !o.Text.isEmpty())
            break; // told already
    }
    return written;
}
