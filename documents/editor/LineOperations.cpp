/*
 * Creates the buttons, tool bar items and comment page for the operations a document offers on its
 * lines, and runs them against the frame's IDocumentLines. An operation starts with ready(), goes
 * through the lock, question or dialog it has, calls the frame, and ends in changed() so that the
 * editor can show the result. A refusal raised by the frame skips the steps after it. LineShown
 * has to be called when the current line changes, since nothing here watches the lines.
 */
#include "documents/editor/LineOperations.h"
#include "documents/lineentry/EntryEdits.h"

#include "core/dialogs/qoMessages.h"
#include "core/services/RateDialog.h"
#include "core/services/Service.h"
#include "documents/editor/LineComment.h"
#include "documents/lineentry/LineEntryRow.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"

#include <QBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Only the widgets of the offered operations are created; the other pointers stay null, which is
// why LineShown and ShowPriceTools test them. Delete needs a Row or a Minus, Comment needs a Row
// and Pages, and Move, Margin and Rate need the Tools layout.
TLineOperations::TLineOperations(IDocumentLines *Lines, Operations Offered, const TPlace &Where,
                                 QObject *Owner)
    : QObject(Owner), m_lines(Lines), m_place(Where), m_offered(Offered)
{
    if (Offered & Delete) {
        if (m_place.Row) {
            m_place.Row->AddMinus();
            Minus = m_place.Row->Minus;
        } else {
            Minus = m_place.Minus;
        }
        connect(Minus, &QToolButton::clicked, this, GuardSlot([this] { DeleteLine(); }));
    }
    if (Offered & Comment) {
        // An editor whose lines name their comment button otherwise has put it in its place.
        if (!m_place.Row->InfosLine)
            m_place.Row->AddInfos(QStringLiteral("BtnInfosLine"));
        InfosLine = m_place.Row->InfosLine;
        connect(InfosLine, &QToolButton::clicked, this, GuardSlot([this] { ShowComment(); }));
        // The comment goes back to the page of the lines, wherever other pages are put.
        m_linesPage = m_place.Pages->widget(0);
        Commentaires = new TLineComment(Lines, m_place.Pages);
        Commentaires->OnDone = [this] { EndInfos(); };
        m_place.Pages->addTab(Commentaires, QStringLiteral("Commentaires"));
        // Reaching the page by its tab shows the line's comment as its button does.
        connect(m_place.Pages, &QTabWidget::currentChanged, this, GuardSlot([this](int Index) {
                    // The signal comes for the other pages too, and only this one has a comment to
                    // load.
                    if (m_place.Pages->widget(Index) == Commentaires)
                        Commentaires->Load();
                }));
    }
    QWidget *bar = m_place.Tools ? m_place.Tools->parentWidget() : nullptr;
    if (Offered & Move) {
        for (const bool up : {true, false}) {
            auto *b = new QToolButton(bar);
            b->setObjectName(up ? QStringLiteral("LineUP") : QStringLiteral("LineDown"));
            b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            b->setToolTip(up ? QStringLiteral("Monter la ligne") : QStringLiteral("Descendre la ligne"));
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, GuardSlot([this, up] { up ? DoUP() : DoDown(); }));
            // Goes in before the stretch that ends the layout: with the stretch alone count() is
            // 1, so up lands at index 0, then count() is 2 and down lands at index 1.
            m_place.Tools->insertWidget(m_place.Tools->count() - 1, b);
            (up ? LineUP : LineDown) = b;
        }
    }
    if (Offered & Margin) {
        Affecter = toolButton(bar, QStringLiteral("Affecter"), QStringLiteral("Affectation des marges"));
        connect(Affecter, &QPushButton::clicked, this, GuardSlot([this] { AffecterMarge(); }));
    }
    if (Offered & Rate) {
        Augmenter = toolButton(bar, QStringLiteral("Augmenter"), m_place.RateCaption);
        connect(Augmenter, &QPushButton::clicked, this, GuardSlot([this] { PlusMoinsPrix(); }));
    }
}

QPushButton *TLineOperations::toolButton(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *b = new QPushButton(Caption, Parent);
    b->setObjectName(Name);
    b->setFocusPolicy(Qt::NoFocus);
    m_place.Tools->insertWidget(m_place.Tools->count() - 1, b);
    return b;
}

bool TLineOperations::ready() const
{
    // An editor that sets no Ready counts as having its document shown.
    return !Ready || Ready();
}

void TLineOperations::changed()
{
    if (Changed)
        Changed();
}

void TLineOperations::DeleteLine()
{
    if (!ready() || !m_lines->HasLine())
        return;
    // The header goes first: if posting it raises, no question is put and no line is deleted.
    if (PostHeader)
        PostHeader();
    m_lines->CheckDeleteLock();
    // A line that may not go is refused before any question.
    if (const QString question = m_lines->DeleteLineQuestion();
        !question.isEmpty() && m_lines->LineDeletable() &&
        MsgDlg(question, mtConfirmation, mbYes | mbNo) != 6)
        return;
    // A line that is not deletable also gets here, without a question, and it is the frame's
    // DeleteLine that refuses it.
    m_lines->DeleteLine();
    changed();
}

void TLineOperations::DoUP()
{
    if (!ready())
        return;
    m_lines->MoveLine(-1);
    changed();
}

void TLineOperations::DoDown()
{
    if (!ready())
        return;
    m_lines->MoveLine(1);
    changed();
}

void TLineOperations::AffecterMarge()
{
    if (!ready())
        return;
    m_lines->CheckLinesMayChange();
    QString text;
    if (!AskText(QStringLiteral("Affectation de marges\rMarge à appliquer"), text))
        return;
    bool ok = false;
    const double margin = TypedNumber(text, ok);
    // Blank text is refused whatever TypedNumber reports for it. Throwing here, before the header
    // is posted, means a typing error stores nothing.
    if (!ok || text.trimmed().isEmpty())
        throw Exception(QStringLiteral("« %1 » n'est pas une valeur numérique correcte.").arg(text));
    if (PostHeader)
        PostHeader();
    m_lines->ApplyMargin(margin);
    changed();
}

void TLineOperations::PlusMoinsPrix()
{
    if (!ready())
        return;
    if (PostHeader)
        PostHeader();
    m_lines->CheckLinesMayChange();
    const auto choice =
        Service<IRateDialog>::Get()->AskRate(m_place.Tools ? m_place.Tools->parentWidget() : nullptr);
    if (!choice)
        return;
    // The dialog gives a rate and a direction, the frame takes one signed rate: 5 with Raise false
    // is passed as -5.
    m_lines->ChangePrices(choice->Raise ? choice->LeTaux : -choice->LeTaux);
    changed();
}

void TLineOperations::ShowComment()
{
    if (!ready() || !Commentaires || !m_lines->HasLine())
        return;
    QTabWidget *pages = m_place.Pages;
    const int at = pages->indexOf(Commentaires);
    pages->setTabEnabled(at, true);
    // currentChanged is not emitted when the index stays the same, so a page already in front is
    // loaded directly.
    if (pages->currentIndex() == at)
        Commentaires->Load();
    else
        pages->setCurrentIndex(at); // loads it
}

void TLineOperations::EndInfos()
{
    // m_linesPage is a QPointer, null once that page is destroyed.
    if (m_place.Pages && m_linesPage)
        m_place.Pages->setCurrentWidget(m_linesPage);
    changed();
}

void TLineOperations::LineShown()
{
    // ready() is tested first, so the frame is not asked for a line while no document is shown.
    const bool line = ready() && m_lines->HasLine();
    if (Minus) {
        Minus->setVisible(line);
        // A line that may not go keeps its button in view, but disabled.
        Minus->setEnabled(line && m_lines->LineDeletable());
    }
    if (InfosLine)
        InfosLine->setVisible(line);
    if (Commentaires) {
        QTabWidget *pages = m_place.Pages;
        // Only a line has a comment. The tabs lay themselves out and repaint whole at every
        // call, even an unchanged one: on each line shown that was the document's whole page.
        const int at = pages->indexOf(Commentaires);
        if (pages->isTabEnabled(at) != line)
            pages->setTabEnabled(at, line);
    }
    for (QToolButton *b : {LineUP, LineDown})
        if (b)
            b->setEnabled(line);
}

void TLineOperations::ShowPriceTools(bool Shown)
{
    for (QPushButton *b : {Affecter, Augmenter})
        if (b)
            b->setVisible(Shown);
}
