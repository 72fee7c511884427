/*
 * Lets an invoice take lines from its customer's delivery notes. Open() saves the header and loads
 * the customer's notes into Convert; the three buttons all lead to Invoice(), which passes the
 * chosen lines or the whole note to TFactureDM and then rereads both sides.
 */
#include "sales/documents/InvoiceDeliveriesPage.h"
#include "components/qoDataSet.h"

#include "platform/Guard.h"
#include "sales/documents/ConvertBL.h"
#include "sales/documents/Facture.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TInvoiceDeliveriesPage::TInvoiceDeliveriesPage(TFF *Editor) : TPageOnDemand(Editor->Corps), m_editor(Editor)
{
    setObjectName(QStringLiteral("LivraisonsPage"));
}

void TInvoiceDeliveriesPage::BuildPage()
{
    auto *v = new QVBoxLayout(this);
    Convert = new TConvertBL(this);
    v->addWidget(Convert, 1);
    auto *h = new QHBoxLayout;
    h->addStretch();
    // Each entry pairs the address of a button member with its caption, object name and action, so
    // the loop both creates the button and stores it.
    const std::initializer_list<std::tuple<QPushButton **, const char *, const char *, TWhat>> buttons{
        {&FacturerSelection, "Facturer la sélection", "FacturerSelection", Selection},
        {&FacturerTout, "Facturer tout le bon", "FacturerTout", WholeNote},
        {&FacturerLigne, "Facturer la ligne sélectionnée", "FacturerLigne", CurrentLine}};
    for (const auto &[button, caption, name, what] : buttons) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QString::fromLatin1(name));
        h->addWidget(*button);
        connect(*button, &QPushButton::clicked, this, GuardSlot([this, what = what] { Invoice(what); }));
    }
    v->addLayout(h);
}

void TInvoiceDeliveriesPage::Open()
{
    // Convert is null until BuildPage has run, so the controls are built before anything uses
    // them.
    Build();
    if (!m_editor->IsReady())
        return;
    m_editor->PostHeaderFor(this);
    Convert->ShowMe(m_editor->Data->Header->FieldByName(QStringLiteral("CLIENT"))->AsInteger(), 0);
}

void TInvoiceDeliveriesPage::Invoice(TWhat What)
{
    Build();
    if (!m_editor->IsReady())
        return;
    const int note = Convert->Note();
    if (!note)
        return;
    // Checked before the header is posted, so that a click with no current line changes nothing.
    if (What == CurrentLine && Convert->CurrentLine().isEmpty())
        return;
    m_editor->PostHeader();
    // The lists and the invoice show what is stored, written or refused.
    struct Reread {
        TInvoiceDeliveriesPage *Page;
        ~Reread()
        {
            Page->Convert->Invoiced();
            Page->m_editor->ForgetLinesAndScroll();
            Page->m_editor->StayOnPage(Page);
        }
    } reread{this};
    TFactureDM *frame = m_editor->Data;
    switch (What) {
    case WholeNote:
        frame->InvoiceWholeNote(note, Convert->Multipliers());
        break;
    case CurrentLine:
        frame->InvoiceNoteLines(note, Convert->CurrentLine(), Convert->Multipliers());
        break;
    case Selection:
        frame->InvoiceNoteLines(note, Convert->Selection(), Convert->Multipliers());
        break;
    }
}
