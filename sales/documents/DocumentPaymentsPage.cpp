/*
 * Ties a payments list and an instalments grid to the tabs of a sales editor. Both load when their
 * tab comes to the front, and the header is posted first because their rows hang on a stored
 * document key. For payments, pageChanged posts, checks the document, then opens the list or
 * returns to tab 0. For instalments, OpenEcheances keeps the key in m_key, which new rows and the
 * Enter handling then rely on.
 */
#include "sales/documents/DocumentPaymentsPage.h"
#include "documents/lineentry/EntryEdits.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/mainwindow/TMF.h"
#include "documents/payments/PaymentForms.h"
#include "core/services/PaymentDocument.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/SalesEditor.h"
#include "sales/documents/SalesPricing.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QShortcut>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Climbs from W itself through its parents to the nearest TqoTabsheet and gives its WTag, or 0
// when there is none on the way.
int WindowNumber(const QWidget *W)
{
    for (const QWidget *p = W; p; p = p->parentWidget())
        if (auto *sheet = qobject_cast<const TqoTabsheet *>(p))
            return sheet->WTag;
    return 0;
}

} // namespace

bool TDocumentPaymentsPage::CustomerPaymentsOpen()
{
    // With no main window there is no button to read the right from, so the tab stays open. The
    // same answer is given below when no ribbon button is named regClt.
    if (!MF)
        return true;
    for (QToolButton *b : MF->RibbonButtons())
        // The main window is disabled while it opens a window (this one): the button's own
        // state is the user's right, not its window's.
        if (b->objectName() == QLatin1String("regClt"))
            return b->isEnabledTo(b->window());
    return true;
}

TDocumentPaymentsPage::TDocumentPaymentsPage(QWidget *Host, QTabWidget *Pages, QWidget *Page,
                                             TqoDataLink *Navigator, std::function<void()> Post,
                                             std::function<void()> Back)
    : QObject(Host), m_host(Host), m_pages(Pages), m_page(Page), m_navigator(Navigator),
      m_post(std::move(Post)), m_back(std::move(Back))
{
    setObjectName(QStringLiteral("DocumentPayments"));
    // The cast gives nullptr both when nothing is created and when the form is of another type.
    // Mvt then stays null, and pageChanged answers with the "not available" message.
    Mvt = qobject_cast<TPaymentDocumentList *>(
        FormRegistry::instance().create(QStringLiteral("TRGCDOCUMENT"), Page));
    if (Mvt) {
        Mvt->Host = Host;
        // A widget takes one layout, so an existing one is reused. Its addWidget also makes the
        // list a child of Page.
        auto *lay = Page->layout() ? Page->layout() : new QVBoxLayout(Page);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(Mvt);
    }
    Pages->setTabVisible(Pages->indexOf(Page), CustomerPaymentsOpen());
    connect(Pages, &QTabWidget::currentChanged, this, GuardSlot([this](int Index) { pageChanged(Index); }));
}

void TDocumentPaymentsPage::pageChanged(int Index)
{
    // setCurrentIndex(0) emits currentChanged at once and so calls this method again from within
    // itself. The flag drops that inner call, so a forced return to the document does not run
    // m_back.
    if (m_switching)
        return;
    m_switching = true;
    // Clears the flag however the method ends, including by an exception. Left set, it would make
    // the page ignore later tab changes.
    struct Restore {
        bool &Flag;
        ~Restore() { Flag = false; }
    } restore{m_switching};
    if (m_pages->widget(Index) != m_page) {
        if (MF)
            MF->SetNavigator(m_navigator);
        if (m_back)
            m_back();
        return;
    }
    // Leaving the document saves what was typed; the payments need a saved document.
    auto back = [this] { m_pages->setCurrentIndex(0); };
    // When the header cannot be saved, the document tab is put back before the error goes on, so
    // the operator sees the message over the fields to correct.
    try {
        if (m_post)
            m_post();
    } catch (...) {
        back();
        throw;
    }
    if (!Mvt) {
        back();
        throw Exception(FormRegistry::notAvailableMessage(QStringLiteral("TRGCDOCUMENT")));
    }
    IPaymentDocument *doc = PaymentDocumentOf(m_host);
    // The return is silent here: a document with key 0, or with an amount of 0.00 or less, simply
    // brings its own tab back.
    if (!doc || doc->PaymentDocumentKey() == 0 || doc->PaymentAmount() <= 0) {
        back();
        return;
    }
    // Set before the opening so that the list already carries its window's number while it loads.
    Mvt->Tag = WindowNumber(m_host);
    if (!Mvt->OpenFromDocument(doc->PaymentThirdParty(), doc->PaymentDocumentKind(),
                               int(doc->PaymentDocumentKey()), doc->PaymentAmount()))
        back();
}

// ---- Instalments ----------------------------------------------------------------------

TInstalmentsPage::TInstalmentsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabEcheances"));
    Echeances = new TSQLQuery(this);
    Echeances->setObjectName(QStringLiteral("Echeances"));
    Echeances->setConnectionName(TDM::SQLConName);
    Echeances->setSQL(QStringLiteral("SELECT * FROM ECHEANCES\nWHERE DOCUMENT=:DOCUMENT\nORDER BY ECHEANCE"));
    // Fills a new row before the operator types in it. The number is one above the highest stored
    // for the document: with 1, 2 and 5 stored it is 6, and with none COALESCE turns the null into
    // 0, which gives 1.
    Echeances->OnNewRecord = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("DOCUMENT"))->setValue(m_key);
        D->FieldByName(QStringLiteral("ECHEANCE"))
            ->setAsInteger(SelectValue(TDM::SQLConName,
                                       QStringLiteral("SELECT COALESCE(MAX(ECHEANCE), 0) + 1 FROM ECHEANCES "
                                                      "WHERE DOCUMENT=?"),
                                       {m_key})
                               .toInt());
        D->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(WorkingDate(), QTime(0, 0)));
    };
    dsEcheances = new TDataSource(this);
    dsEcheances->setDataSet(Echeances);
    auto *v = new QVBoxLayout(this);
    EcheancesG = new TProGrid(this);
    EcheancesG->setObjectName(QStringLiteral("EcheancesG"));
    EcheancesG->setDataSource(dsEcheances);
    AddGridColumns(EcheancesG,
                   {{"ECHEANCE", "N° d'éch.", 80}, {"OPDATE", "Date", 110}, {"MONTANT", "Montant", 110}});
    v->addWidget(EcheancesG, 1);
    auto *row = new QHBoxLayout;
    auto *number = eEcheance = new QLineEdit(this);
    number->setObjectName(QStringLiteral("eEcheance"));
    auto *date = eDateEcheance = new QDateEdit(this);
    date->setObjectName(QStringLiteral("eDateEcheance"));
    date->setCalendarPopup(true);
    auto *amount = eMontant = new QLineEdit(this);
    amount->setObjectName(QStringLiteral("eMontant"));
    row->addWidget(new QLabel(QStringLiteral("N° d'éch."), this));
    row->addWidget(number);
    row->addWidget(new QLabel(QStringLiteral("Date"), this));
    row->addWidget(date);
    row->addWidget(new QLabel(QStringLiteral("Montant"), this));
    row->addWidget(amount);
    row->addStretch();
    v->addLayout(row);
    // The three edits send their key presses through eventFilter, which is what makes Enter walk
    // from one to the next.
    for (QWidget *w : std::initializer_list<QWidget *>{number, date, amount})
        w->installEventFilter(this);

    navEcheances = new TqoDataLink(this);
    navEcheances->setObjectName(QStringLiteral("navEcheances"));
    navEcheances->setCaption(QStringLiteral("Echéances"));
    navEcheances->setDataSource(dsEcheances);
    navEcheances->setVisibleBtns({dxFirst, dxPrior, dxNext, dxLast, dxInsert, dxDelete, dxPost, dxCancel});
    navEcheances->OnExecute = [this, number](QObject *, int, bool &) { number->setFocus(); };
    // The edits follow the current instalment.
    navEcheances->OnScroll = [this, number, date, amount](QObject *) {
        // The insert state is tested apart from IsEmpty, so the first row being typed on a
        // document without instalments still shows its proposed number and date. With no current
        // row the texts are blank and the date is the working date.
        const bool any = Echeances->Active() && (!Echeances->IsEmpty() || Echeances->State() == dsInsert);
        number->setText(any ? Echeances->FieldByName(QStringLiteral("ECHEANCE"))->AsString() : QString());
        date->setDate(any ? Echeances->FieldByName(QStringLiteral("OPDATE"))->AsDateTime().date()
                          : WorkingDate());
        amount->setText(any ? Echeances->FieldByName(QStringLiteral("MONTANT"))->AsString() : QString());
    };
}

void TInstalmentsPage::OpenEcheances(const QVariant &Key)
{
    // Kept before the query opens, because OnNewRecord and the Enter handling take the document
    // from m_key and not from the query's parameter.
    m_key = Key;
    // A row left half typed is cancelled, not posted, before the query moves to another document.
    if (Echeances->State() == dsInsert || Echeances->State() == dsEdit)
        Echeances->Cancel();
    Echeances->Close();
    Echeances->ParamByName(QStringLiteral("DOCUMENT"))->setValue(Key);
    Echeances->Open();
    // Called by hand so that the edits show the newly read rows and drop the values of the
    // previous document.
    if (navEcheances->OnScroll)
        navEcheances->OnScroll(this);
}

bool TInstalmentsPage::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *key = static_cast<QKeyEvent *>(Event);
    // Keys other than the two Enter keys go on to the edit as usual. Enter itself is consumed by
    // the final return, even when nothing could be saved.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QLineEdit *number = eEcheance, *amount = eMontant;
    QDateEdit *date = eDateEcheance;
    // Qt does not support exceptions leaving an event handler, and Post can fail, so the work runs
    // inside Guarded.
    Guarded([&] {
        if (Watched == number) {
            date->setFocus();
        } else if (Watched == date) {
            amount->setFocus();
            amount->selectAll();
        } else if (Watched == amount && Echeances->Active() && !m_key.isNull()) {
            // The last column saves the instalment and goes on to a new one.
            const double value = LineEditValue(amount);
            bool okNumber = false;
            const int n = number->text().trimmed().toInt(&okNumber);
            // In browse state the current row is edited, or a first one appended when there is
            // none. A row already being typed is carried on with, which keeps its insert state for
            // the test further down.
            if (Echeances->State() == dsBrowse) {
                if (Echeances->IsEmpty())
                    Echeances->Append();
                else
                    Echeances->Edit();
            }
            // A blank, non-numeric or non-positive number is not written, so the row keeps the one
            // it has, such as the number OnNewRecord proposed.
            if (okNumber && n > 0)
                Echeances->FieldByName(QStringLiteral("ECHEANCE"))->setAsInteger(n);
            Echeances->FieldByName(QStringLiteral("OPDATE"))->setValue(QDateTime(date->date(), QTime(0, 0)));
            Echeances->FieldByName(QStringLiteral("MONTANT"))->setAsFloat(value);
            // Read before Post, because posting ends the insert state and the answer would then be
            // lost.
            const bool wasNew = Echeances->State() == dsInsert;
            Echeances->Post();
            // Moves on to the next instalment, or to a new one past the end. With rows 1, 2 and 3,
            // Enter on the amount of row 1 shows row 2, and on row 3 it starts number 4. A row
            // that was itself new is followed by another new one.
            Echeances->Next();
            if (wasNew || Echeances->Eof())
                Echeances->Append();
            navEcheances->OnScroll(this);
            number->setFocus();
            number->selectAll();
        }
    });
    return true;
}

TDocumentPaymentsPage *AttachDocumentPayments(TSalesEditor *Editor, const QString &Caption)
{
    Editor->Tabs->setTabText(Editor->Tabs->indexOf(Editor->TBMvt), Caption);
    // F7 from the payments (their list takes the keys) goes back to the document, as F7 came.
    auto *back = new QShortcut(QKeySequence(Qt::Key_F7), Editor->TBMvt, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    // Changing the index goes through pageChanged like a click on the tab, so the navigator and
    // the document are refreshed the same way.
    QObject::connect(back, &QShortcut::activated, Editor, [Editor] { Editor->Tabs->setCurrentIndex(0); });
    // The posting callback does nothing while the editor is not ready. pageChanged then goes on to
    // its own tests of the key and the amount.
    return new TDocumentPaymentsPage(
        Editor, Editor->Tabs, Editor->TBMvt, Editor->Navigator,
        [Editor] {
            if (Editor->IsReady())
                Editor->PostHeader();
        },
        [Editor] { Editor->ChangeCustomer(nullptr); });
}

TInstalmentsPage *AddInstalmentsPage(TSalesEditor *Editor)
{
    auto *page = new TInstalmentsPage(Editor->Corps);
    Editor->Corps->addTab(page, QStringLiteral("Echéances"));
    QObject::connect(Editor->Corps, &QTabWidget::currentChanged, page, GuardSlot([Editor, page](int Index) {
                         if (Editor->Corps->widget(Index) != page || !Editor->IsReady())
                             return;
                         // Posted before DocumentKey is read, so that the instalments are opened
                         // for a document already saved. If posting throws, they are not re-read.
                         Editor->PostHeaderFor(page);
                         page->OpenEcheances(Editor->Frame()->DocumentKey());
                     }));
    return page;
}
