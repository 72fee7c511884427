/*
 * Lets a delivery note take lines from its customer's invoices. Open() saves the note's header and
 * lists the invoices in Factures; Deliver() collects the chosen lines, has the operator answer the
 * questions they raise, and sends them to the database in one call.
 */
#include "sales/documents/InvoicesToDeliverPage.h"

#include "components/qoDataSet.h"
#include "documents/editor/LineQuestions.h"
#include "platform/Guard.h"
#include "sales/documents/TBLF.h"
#include "sales/documents/NoteLots.h"
#include "sales/documents/TrouveBL.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TInvoicesToDeliverPage::TInvoicesToDeliverPage(TBLF *Editor) : m_editor(Editor)
{
    setObjectName(QStringLiteral("FacturesPage"));
    auto *v = new QVBoxLayout(this);
    Factures = new TFacture_To_BL(this);
    v->addWidget(Factures, 1);
    auto *h = new QHBoxLayout;
    h->addStretch();
    LivrerSelection = new QPushButton(QStringLiteral("Livrer la sélection"), this);
    LivrerTout = new QPushButton(QStringLiteral("Livrer toute la facture"), this);
    LivrerLigne = new QPushButton(QStringLiteral("Livrer la ligne sélectionnée"), this);
    // Same order as the buttons in the loop below: i moves on as each slot captures its own value,
    // so both lists must change together.
    const int takes[] = {TFTrouveBL::Selection, TFTrouveBL::Every, TFTrouveBL::CurrentLine};
    int i = 0;
    for (QPushButton *b : {LivrerSelection, LivrerTout, LivrerLigne}) {
        h->addWidget(b);
        connect(b, &QPushButton::clicked, this, GuardSlot([this, what = takes[i++]] { Deliver(what); }));
    }
    v->addLayout(h);
}

void TInvoicesToDeliverPage::Open()
{
    if (!m_editor->IsReady())
        return;
    m_editor->PostHeaderFor(this);
    // The lots offered are those of the depot the note serves from, as its own lot edit offers them.
    Factures->ShowMe(m_editor->Lots->Depot(),
                     m_editor->Data->BL->FieldByName(QStringLiteral("CLIENT"))->AsInteger(),
                     m_editor->Lots->qoAvailableLots->isChecked());
}

void TInvoicesToDeliverPage::Deliver(int What)
{
    if (!m_editor->IsReady())
        return;
    const int invoice = Factures->Document();
    // The lines are copied out before the header is posted, and an empty choice ends here with
    // nothing written.
    auto lines = Factures->Take(static_cast<TFTrouveBL::TTake>(What));
    if (!invoice || lines.isEmpty())
        return;
    m_editor->PostHeader();
    // A kit's recipe and its components' lots, asked as on a line typed; declining one takes
    // nothing at all.
    for (TSalesDocumentData::TTakenLine &l : lines)
        while (const std::optional<TLineOutcome> q = m_editor->Data->DeliveryQuestion(invoice, l))
            if (!AskLineQuestion(*q, l.Answers, this))
                return;
    // Declared after the questions, so declining one rereads nothing. From here on the lists and
    // the note are reread on success and on an exception alike.
    struct Reread {
        TInvoicesToDeliverPage *Page;
        ~Reread()
        {
            Page->Factures->Taken();
            Page->m_editor->ForgetLinesAndScroll();
            Page->m_editor->StayOnPage(Page);
        }
    } reread{this};
    m_editor->Data->DeliverInvoiceLines(invoice, lines, Factures->UseMult->isChecked());
}
