#pragma once

#include "core/contracts/BusinessForm.h"

#include "documents/editor/DocumentWidgets.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStackedWidget;
class TDataSet;
class TDataSource;
class TProGrid;
class TqoDataLink;

// What every stock document window does the same way: page 0 the list, page 1 the document;
// the number edit (Enter goes to the date of a new document, else to the document of that
// number), the date edit, F4 for a new line, and the navigator's insert, delete, edit,
// post, search and print, each handed to the document's own hooks.
class TDocumentEditor : public QWidget, public IBusinessForm, public IDocumentForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm IDocumentForm)
public:
    ~TDocumentEditor() override;

    QStackedWidget *Pages = nullptr;
    QLineEdit *eCODE = nullptr;
    QDateEdit *eDate = nullptr;
    TqoDataLink *Navigator = nullptr;

    void NavigatorExecute(int Index) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    TDataSet *HeaderDataSet() override;
    TDataSet *LinesDataSet() override;
    // A new document on page 1, its proposed number in the number edit.
    void DoNew();
    // The search-field menu ("..."): "Réf." (0), "Réf. d'origine" (1), "Code à barres" (2).
    QMenu *IndexMenu = nullptr;
    // Chooses what the reference search edit searches; the choice is kept with the window's
    // placement.
    virtual void ChangeIndex(int Item);
    // Page 1, or a new document when there is none.
    void EditData();

protected:
    TDocumentEditor(const QString &Caption, const QString &NavigatorCaption, TDataSource *Header,
                    TDataSource *Lines, TDataSet *Produits, QWidget *parent);
    // The number and date edits of the document page.
    QLineEdit *NumberEdit(QWidget *Page);
    QDateEdit *DateEdit(QWidget *Page);
    // A list of codes writing Field of the header; NullCode is the item that stands for an
    // empty field.
    QComboBox *FieldChoice(QWidget *Page, const QString &Name, const QString &Field,
                           std::optional<int> NullCode = std::nullopt);
    // The list page: the documents (into Grid) over the current one's lines.
    QWidget *ListPage(const QString &Title, TProGrid *&Grid, std::initializer_list<GridColumn> Documents,
                      std::initializer_list<GridColumn> Lines);
    // The buttons under the lines: ▼ and ▲ move the current line through MoveLine (true
    // for down) and resynchronise the entry row; "Nouvelle ligne (F4)" runs NewLine.
    void AddLineButtons(QWidget *Page, QBoxLayout *Bar, std::function<void(bool Down)> MoveLine,
                        std::function<void()> NewLine);
    // The "..." button of the search-field menu, into Bar.
    void AddSearchFieldButton(QWidget *Page, QBoxLayout *Bar);
    // The window keeps its placement, its focused control and its search field under
    // SOFTWARE/ZQ/N8/CONFIG/<Section>: the search field is applied now, the placement when
    // the window is first shown.
    void KeepPlacement(const QString &Section);
    // Stores them (the window closing).
    void StorePlacement();
    // What ChangeIndex applies to the entry row.
    virtual void ApplySearchField(int Item);
    // Shows the number, the date and the header's choices; reopens the lines when another
    // document became current. False when there is no document.
    bool ShowHeaderFields();
    virtual void OpenLines() = 0;

    virtual void NewDocument() = 0;
    virtual int NextDocumentNumber() = 0;
    virtual bool DeleteDocument() = 0;
    virtual void PrintDocument() = 0;
    virtual void ShowHeader() = 0;
    virtual void SyncEntry() = 0;
    virtual void GoToNewLine() = 0;
    virtual void ShowList();
    // Enter in the number edit of a stored document.
    virtual void NumberEntered(int Number);

    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

    int m_shownCode = -1; // the document whose lines are open
    int m_searchField = 0;

private:
    // F4: the new-product row (a new document first when none is shown).
    bool newLineKey(QEvent *Event);
    struct Choice {
        QComboBox *Combo;
        QString Field;
        std::optional<int> NullCode;
    };
    QList<Choice> m_choices;
    QString m_placementKey;
    TDataSource *m_header;
    TDataSource *m_lines;
    TDataSet *m_produits;
};
