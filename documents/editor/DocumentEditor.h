#pragma once

#include "core/contracts/BusinessForm.h"

#include "documents/editor/Deletion.h"
#include "documents/editor/DocumentWidgets.h"
#include "documents/editor/NavigatorActions.h"
#include "documents/lineentry/LineOutcome.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TDataSet;
class TDataSource;
class TLineEntry;
class TLineEntryRow;
class TLineOperations;
class IDocumentLines;
class TProGrid;
class TRecherche;
class TqoDataLink;

// The one editor base of the document windows (stock documents, purchase documents ...): page 0
// the list, page 1 the document; the header strip (the number edit: Enter goes to the date of
// a new document, else to the document of that number; the date; the third party), the line
// grid with its entry row, F4 for a new line, the navigator's insert, delete, edit, post,
// search and print, each handed to the window's hooks, the payments page, the buttons over
// the lines and the window's placement. A window names its frame's datasets and builds only
// what is its own, in steps of its constructor.
//
// A window follows its datasets' scrolls itself and answers the navigator by convention (Actions:
// the question before a deletion, the lines, then the navigator's own delete; the print by the
// report kind); a window whose frame keeps the document itself says so in steps of its own
// (FollowChanges, FrameKeepsDocument).
class TDocumentEditor : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    ~TDocumentEditor() override;

    QStackedWidget *Pages = nullptr; // 0 the list, 1 the document
    QLineEdit *eCODE = nullptr;
    QDateEdit *eDate = nullptr;
    TqoDataLink *Navigator = nullptr;
    TLineEntryRow *Row = nullptr; // the entry row over the line grid (LineEntry)
    TLineEntry *Entry = nullptr;  // its keys
    QToolButton *Minus = nullptr; // the line's "Supprime cette ligne" (OfferLineOperations)
    // The shared operations on the lines, where the window offers them (OfferLineOperations).
    TLineOperations *Operations = nullptr;

    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    // A new document on page 1, its proposed number in the number edit.
    virtual void DoNew();
    // The search-field menu ("..."): "Réf." (0), "Réf. d'origine" (1), "Code à barres" (2).
    QMenu *IndexMenu = nullptr;
    // Chooses what the reference search edit searches; the choice is kept with the window's
    // placement.
    virtual void ChangeIndex(int Item);
    int SearchField() const { return m_searchField; }
    // Page 1, or a new document when there is none.
    void EditData();
    bool ShowsSharedList(const QString &Name) const override;
    // A value typed over on a stored line is written before the window closes (a refusal keeps
    // it open, the typing on screen).
    bool CanCloseTab() override;

protected:
    // What a window gives the base.
    struct TEditorSetup {
        QString Caption = {};          // the window's title
        QString NavigatorCaption = {}; // the navigator's
        TDataSource *Header = nullptr;
        TDataSource *Lines = nullptr;
        TDataSet *Produits = nullptr;
        // The refusal when a typed number names no document; none: the list stays as it was.
        QString NumberNotFound = {};
    };
    TDocumentEditor(const TEditorSetup &Setup, QWidget *parent);

    // ---- Building steps ---------------------------------------------------------------------
    // The window is shown again at every change of its header (ShowHeader) and of its lines on
    // the document page (SyncEntry), and takes F4 from every control, a grid's included.
    void FollowChanges();
    // The frame deletes and prints the document itself: the navigator's deletion runs
    // DeleteDocument (its lock and its question included) and shows again what is left, 6 runs
    // EditData, 7 saves the header on the document page, the print runs PrintDocument; none
    // leaves a step to the navigator.
    void FrameKeepsDocument();
    // The number edit of the document page (eCODE); Width 0: at most 90 pixels, else fixed.
    // It takes digits only: a letter or a sign typed or pasted never gets in (a minus where
    // the frame numbers below 1 itself, NumberBelowOneLeftToFrame).
    QLineEdit *NumberEdit(QWidget *Page, const QString &Name = QStringLiteral("eCODE"), int Width = 0);
    // The number typed in the number edit, to be given to the document. A number that cannot
    // number one (nothing typed, 0, beyond the column) is refused in French, the focus and the
    // typing left in the edit: it is never stored as 0 nor replaced behind the operator's back.
    int TypedDocumentNumber() const;
    // The frame gives a new document typed a number below 1 one of its own (the next, or 1):
    // the number edit takes a minus sign too, and only what is no whole number is refused.
    void NumberBelowOneLeftToFrame();
    // The date edit of the document page, bound to the header's OPDATE.
    QDateEdit *DateEdit(QWidget *Page);
    // A date edit with its calendar, shown day first; the window binds it.
    static QDateEdit *PlainDateEdit(QWidget *Page, const QString &Name);
    // The administrator's renumbering of the stored document: Question asks the new number,
    // the document's own proposed. True when the document was renumbered.
    static bool RenumberAsked(TDataSet *Header, const QString &Question,
                              const QString &NumberField = QStringLiteral("NUMERO"));
    // Caption then W, added to Row.
    static void AddCaptioned(QBoxLayout *Row, const QString &Caption, QWidget *W, int Stretch = 0);
    // A list of codes writing Field of the header; NullCode is the item that stands for an
    // empty field.
    QComboBox *FieldChoice(QWidget *Page, const QString &Name, const QString &Field,
                           std::optional<int> NullCode = std::nullopt);
    // A date of the header that may stay empty (nothing shown), writing Field; shown with the
    // document like the choices.
    QDateEdit *FieldDate(QWidget *Page, const QString &Name, const QString &Field);
    // The list page: the documents (into Grid) over the current one's lines.
    QWidget *ListPage(const QString &Title, TProGrid *&Grid, const QList<GridColumn> &Documents,
                      const QList<GridColumn> &Lines);
    // The list of documents (read only, Width pixels a column); a double click opens the
    // document, or starts one on an empty list.
    TProGrid *DocumentList(QWidget *Parent, const QString &Name,
                           const QList<QPair<QString, QString>> &Columns, int Width);
    // The current document's lines under the list ("ListLines", read only).
    TProGrid *ListedLines(QWidget *Parent, const QList<QPair<QString, QString>> &Columns, int Width);
    // The line grid of the document page (read only: its lines are typed in the entry row).
    TProGrid *LineGrid(QWidget *Parent, const QString &Name, const QList<QPair<QString, QString>> &Columns,
                       int Width);
    // The entry row over Grid (Row, its keys Entry), its searches (into Ref and D, named RefName
    // and DName) over the columns REF and DColumn, the products of the window; its keys go to
    // ConfirmLine, ClearLine and SearchEntered.
    TLineEntryRow *LineEntry(TProGrid *Grid, TRecherche *&Ref, const QString &RefName, TRecherche *&D,
                             const QString &DName, const QString &DColumn = QStringLiteral("D"));
    // The shared operations on the lines over the entry row (LineEntry first; a window with a
    // product row of its own sets Minus to that row's delete button): the Offered ones
    // (TLineOperations::Operation flags) on the frame's Lines, their tool buttons into Tools
    // and the comment page after the pages of Body; Minus becomes theirs. Nothing runs
    // without a document shown (HasDocument); the header is posted first and the document
    // shown again afterwards (ShowHeader, SyncEntry).
    TLineOperations *OfferLineOperations(IDocumentLines *Lines, int Offered, QBoxLayout *Tools = nullptr,
                                         QTabWidget *Body = nullptr,
                                         const QString &RateCaption = QStringLiteral("+/- les prix (%)"));
    // A product entry row of the window's own (made once its edits are known): a new line the
    // database refuses comes back on it as typed, as on the row of LineEntry.
    void KeepTyped(TLineEntryRow *Product);
    // A document is shown (stored or being typed).
    bool HasDocument() const;
    // "Nouvelle ligne (F4)" (GoToNewLine), into Bar.
    QToolButton *AddNewLineButton(QWidget *Page, QBoxLayout *Bar);
    // The "..." button of the search-field menu, into Bar.
    QToolButton *AddSearchFieldButton(QWidget *Page, QBoxLayout *Bar,
                                      const QString &Name = QStringLiteral("IndexButton"));
    // Tabs holding the document pages first and Payments after them: entering Payments asks
    // ShowPayments (refused: the first tab stays), coming back to the first runs PaymentsLeft.
    QTabWidget *PaymentTabs(const QString &Name, const QString &DocumentTitle, QWidget *Payments,
                            const QString &PaymentsTitle);
    // Entering Page of Tabs asks ShowPayments; refused, the first tab is shown again.
    void WatchPaymentsPage(QTabWidget *Tabs, QWidget *Page);
    // The window keeps its placement, its focused control and its search field under
    // SOFTWARE/ZQ/N8/CONFIG/<Section>: the search field is applied now, the placement when
    // the window is first shown.
    void KeepPlacement(const QString &Section);
    // Stores them (the window closing).
    void StorePlacement();
    // The navigator ready: it shows its first state.
    void NavigatorLoaded();
    // Enter (with no Ctrl, Alt or Shift) in Edit runs Action and goes no further: where Action
    // moves the focus itself, the main window must not move it on once more.
    void TakeEnter(QLineEdit *Edit, std::function<void()> Action);
    // A window on its own (not in the main window's tabs) runs its navigator's keys itself;
    // true when Key was one of them.
    bool RunNavigatorKeyAlone(QKeyEvent *Key);

    // The shared lists the tab manager names for the window, and the window's own products,
    // are shown by the document page only, not by the list: while the list is shown they are
    // left unread, and the document page reads those left so when it is shown.
    void SharedListsWithDocumentPage();
    // The document page is shown (after those lists are read): what it alone offers, such as
    // the header's lists of places, units or structures, is filled now rather than for the list.
    virtual void DocumentPageShown() {}

    // ---- Hooks ----------------------------------------------------------------------------
    // What ChangeIndex applies to the entry row.
    virtual void ApplySearchField(int Item);
    // Shows the number, the date and the header's choices; reopens the lines when another
    // document became current. False when there is no document.
    bool ShowHeaderFields();
    virtual void OpenLines() {}

    virtual void NewDocument() {}
    virtual int NextDocumentNumber() { return 0; }
    virtual bool DeleteDocument() { return false; }
    // The current document deleted as its frame prepared it: nothing, dropped without a word,
    // or Question put and, on "Oui", Delete run. True when a document went.
    bool DeleteAsked(TDeletion Prepared, const QString &Question, const std::function<void()> &Delete);
    virtual void PrintDocument() {}
    virtual void ShowHeader() {}
    virtual void SyncEntry() {}
    virtual void GoToNewLine() {}
    virtual void ShowList();
    // Enter in the number edit: the date of a new document, else NumberEntered.
    virtual void NumberConfirmed();
    // Enter in the number edit of a stored document.
    virtual void NumberEntered(int Number);
    // F4 (a new document first when none is shown).
    virtual void NewLineKey();
    // What the navigator's action Index does here; Continue false where the window did it all.
    virtual void NavigatorAction(int Index, bool &Continue);
    // The entry row's keys: confirm the typed line and move (true: the grid may move on), Esc
    // in Edit, Enter in a search (false keeps the focus there).
    virtual bool ConfirmLine(bool) { return false; }
    virtual void ClearLine(QWidget *) {}
    virtual bool SearchEntered(QWidget *Search);
    // The current line is the new-line row; the edit lock of the document (raises).
    virtual bool IsNewLineRow() const { return false; }
    virtual void CheckLock() {}
    // The payments page: false keeps the document shown; the document shown again.
    virtual bool ShowPayments() { return false; }
    virtual void PaymentsLeft() {}
    // ---- One line confirmed ------------------------------------------------------------------
    // Runs Confirm (the frame's confirmation of the typed line) with the answers given so far
    // until the frame no longer asks: each question is put to the operator (AskLine) and the
    // line confirmed again with the answer; a refusal is shown when it has a text, and the edit
    // it names is focused (LineFieldEdit). Returns the last outcome.
    TLineOutcome ConfirmTyped(const std::function<TLineOutcome(const TLineAnswers &)> &Confirm,
                              TLineAnswers Answers = {});
    // Puts a frame's question to the operator and adds the answer; false when the operator
    // cancelled or answered "Non". A window with questions of its own overrides it.
    virtual bool AskLine(const TLineOutcome &Question, TLineAnswers &Answers);
    // The edit of the entry row for Field; none leaves the focus where it is.
    virtual QWidget *LineFieldEdit(TLineField Field) const;

    // After a line was confirmed: the next or previous line (the last when a new one was
    // written), the document shown again, and the new-line row typed when reached.
    void MoveAfterLine(bool WasNewRow, bool ToLast, bool Forward);

    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

    TNavigatorActions Actions;
    int m_shownCode = -1; // the document whose lines are open
    int m_searchField = 0;

private:
    // F4: the new-product row (a new document first when none is shown).
    bool newLineKey(QEvent *Event);
    void build(const QString &Caption, const QString &NavigatorCaption);
    struct Choice {
        QComboBox *Combo;
        QString Field;
        std::optional<int> NullCode;
    };
    QList<Choice> m_choices;
    QList<QPair<QDateEdit *, QString>> m_dates;
    QString m_placementKey;
    QString m_numberNotFound;
    TDataSource *m_header;
    bool m_belowOneLeftToFrame = false;
    TDataSource *m_lines;
    TDataSet *m_produits;
    bool m_followsChanges = false;    // FollowChanges
    bool m_listsWithDocument = false; // SharedListsWithDocumentPage
    mutable QStringList m_listsLeft;  // left unread while the list was shown
    bool m_productsLeft = false;      // the products too
};
