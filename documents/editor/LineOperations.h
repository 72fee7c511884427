#pragma once

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TLineComment;
class TLineEntryRow;

// What a document's data frame offers the operations its editor shares with the others on
// the current line and on all its lines. The rules are the frame's: the questions, the edit
// lock and the refusals in their French texts; the editor only shows the buttons and the
// dialogs. A frame implements what its editor offers: deleting a line at least.
class IDocumentLines
{
public:
    virtual ~IDocumentLines() = default;

    // A line of the document is current (not an entry or placeholder row).
    virtual bool HasLine() const = 0;
    // The current line may be deleted: no later document took any of it over.
    virtual bool LineDeletable() const = 0;
    // The question the operator answers "Oui" before the current line goes, put by the
    // editor; empty: the line goes without one.
    virtual QString DeleteLineQuestion() const { return {}; }
    // Raises the document's edit lock before the question is put: a locked document is
    // refused without asking. None by default.
    virtual void CheckDeleteLock() const {}
    // Deletes the current line (the lock and a line taken over refuse).
    virtual void DeleteLine() = 0;

    // Moves the current line one place up (-1) or down (1) in the display order; nothing for
    // the first line up, nor onto the entry rows.
    virtual void MoveLine(int) {}

    // The rich-text comment of the current line, and its colour where the lines keep one.
    struct TLineNote {
        QString Text;    // Qt rich text; empty: none
        QVariant Colour; // COULEURS.CODE; null: none
    };
    virtual bool NotesHaveColour() const { return false; }
    virtual TLineNote LineNote() const { return {}; }
    // Stores the note on the current line; a text of blanks is stored as none.
    virtual void SetLineNote(const TLineNote &) {}

    // Refuses ("Modification impossible.") when the prices of the lines may not change.
    virtual void CheckLinesMayChange() const {}
    // Prices every product line at its cost plus Margin percent.
    virtual void ApplyMargin(double) {}
    // Raises (Rate above 0) or lowers every price by Rate percent.
    virtual void ChangePrices(double) {}
};

// The operations every document editor offers on its lines, built once: the line's own
// buttons ("Supprime cette ligne" and the comment), the line tool bar (the line up and down,
// "Affectation des marges", "+/- les prix (%)") and the "Commentaires" page with the line's
// rich text. An editor embeds it with the operations its documents offer, says where the
// widgets go, and hands it its frame's IDocumentLines.
class TLineOperations : public QObject
{
    Q_OBJECT
public:
    enum Operation {
        Delete = 0x01,  // "Supprime cette ligne", on the line
        Move = 0x02,    // line up and down, on the tool bar
        Comment = 0x04, // the line's comment button and the "Commentaires" page
        Margin = 0x08,  // "Affectation des marges"
        Rate = 0x10,    // "+/- les prix (%)" through "Augmenter / réduire"
        All = 0x1f,
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    // Where the widgets go: the line's buttons at the end of the entry row (or the delete
    // button a product row keeps of its own, Minus), the others on the tool bar (before its
    // last item, a stretch) and the comment page after the body's pages.
    struct TPlace {
        TLineEntryRow *Row = nullptr;
        QToolButton *Minus = nullptr;
        QBoxLayout *Tools = nullptr;
        QTabWidget *Pages = nullptr;
        QString RateCaption = QStringLiteral("+/- les prix (%)");
    };

    TLineOperations(IDocumentLines *Lines, Operations Offered, const TPlace &Where, QObject *Owner);

    QToolButton *Minus = nullptr;     // "Supprime cette ligne"
    QToolButton *InfosLine = nullptr; // the line's comment: BtnInfosLine, or the row's own one
    QToolButton *LineUP = nullptr;
    QToolButton *LineDown = nullptr;
    QPushButton *Affecter = nullptr;  // "Affectation des marges"
    QPushButton *Augmenter = nullptr; // "+/- les prix (%)"
    TLineComment *Commentaires = nullptr;

    // What the editor does around the operations: whether a document is shown (nothing runs
    // without one), posting its header first, and showing what the lines became.
    std::function<bool()> Ready;
    std::function<void()> PostHeader;
    std::function<void()> Changed;

    void DeleteLine();
    void DoUP();
    void DoDown();
    // "Affectation de marges": the margin asked, every line priced at its cost plus it.
    void AffecterMarge();
    // "Augmenter / réduire": the rate asked, every price raised or lowered by it.
    void PlusMoinsPrix();
    // The current line's comment on its page.
    void ShowComment();
    // Back from the comment page to the lines.
    void EndInfos();

    // The line's buttons and the comment page follow the current line.
    void LineShown();
    // The operations over every price, where the document allows them (invoices by nature).
    void ShowPriceTools(bool Shown);

private:
    bool ready() const;
    void changed();
    QPushButton *toolButton(QWidget *Parent, const QString &Name, const QString &Caption);

    IDocumentLines *m_lines;
    TPlace m_place;
    QPointer<QWidget> m_linesPage;
    Operations m_offered;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TLineOperations::Operations)
