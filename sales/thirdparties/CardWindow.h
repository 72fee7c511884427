#pragma once

#include "core/contracts/BusinessForm.h"

#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TDataSet;
class TDataSource;
class TGridRowEditor;
class TqoDBLookupEdit;
class TRecherche;
class TProGrid;
class TqoDataLink;
class TqoDataSet;
class TqoDBEdit;
struct TCardLists;

// The list and identity card shared by third parties, partners, groups and delegates: the
// code edit, renaming, the insert and delete rules, the tabs whose data opens on demand and
// the closing of the tab. A window builds its own tabs and says where its code lives.
class TCardWindow : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    ~TCardWindow() override;

    TqoDataLink *Navigator = nullptr;
    QStackedWidget *Pages = nullptr; // list and card on pages of their own; nullptr: list above card
    TProGrid *CltGrid = nullptr;
    QLineEdit *CodeClt = nullptr;
    QToolButton *RenameBtn = nullptr;
    TqoDBEdit *rxClient = nullptr;
    QCheckBox *qoTiers = nullptr; // nullptr where names are not checked
    // The list's search edits, over its code and name columns: the one of the grid's
    // focused column shows (not while a card is being created).
    TRecherche *rxN = nullptr, *eDenominationFind = nullptr;
    TGridRowEditor *ListSearch = nullptr;
    QTabWidget *LaPage = nullptr;
    int TheTiers = 0;

    // The tab of that caption (nullptr when the window took it away).
    QWidget *Tab(const QString &Caption) const;

    void ScrollTiers();
    void RefreshData() override;
    TDataSet *WindowDataSet(WindowData Role) override;
    void RememberCurrent(WindowData Role, const QVariant &Key) override;
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue);
    void RenameBtnClick();
    // Closing: a pending change missing a required field is dropped, any other is posted;
    // a refused post keeps the tab open with the refusal.
    bool CanCloseTab() override;
    // Closing follows the card's own rule (a nameless new card is dropped, see CanCloseTab).
    bool SavesByOwnRules() const override { return true; }
    // A grid over Source with its columns (field, title).
    static TProGrid *addGrid(QWidget *Parent, TDataSource *Source,
                             std::initializer_list<std::pair<const char *, const char *>> Columns);
    // The grid's lines typed in place over Fields, in that order.
    static TGridRowEditor *rowEditor(TProGrid *Grid, TDataSource *Source, const QStringList &Fields);
    // The opening balance typed in place (date, observations, amount) and its delete button.
    static TGridRowEditor *balanceEditor(TProGrid *Grid, TDataSource *Source);
    // The one-row memory list that holds what an entry line's picker chose (Field, integer),
    // and a picker over List (CODE shown by Display) that writes into it.
    static TDataSource *pickedList(QObject *Owner, const QString &Field);
    static TqoDBLookupEdit *picker(const QString &Name, TDataSource *Picked, TDataSet *List,
                                   const QString &Display);
    // The current opening-balance line goes after the question; a line being added is dropped.
    static void DeleteBalanceLine(TDataSet *Lines);

protected:
    struct Spec {
        const char *Caption;
        const char *NavigatorCaption;
        const char *DeleteQuestion;
        const char *RenameQuestion;
        bool SeparatePages;
        bool NameCheck;
        bool WithEdit;
        const char *TwinQuestion; // with NameCheck: asked before a card of a name already taken
    };
    TCardWindow(const Spec &S, QWidget *parent);
    // Builds the list, the card's header and its tab control over List; call once from the
    // constructor, after the data frame exists.
    void buildShell(TqoDataSet *List, TDataSource *Source,
                    std::initializer_list<std::pair<const char *, const char *>> Columns);
    QVBoxLayout *cardLayout() const { return m_cardLayout; }
    QBoxLayout *cardHeader() const { return m_header; }
    // A tab with a form of data edits over Source.
    QWidget *addTab(const QString &Caption);
    QFormLayout *formOf(QWidget *Tab);
    TqoDBEdit *addEdit(QWidget *Parent, QFormLayout *Form, TDataSource *Source, const char *Field,
                       const char *Caption);
    // A picker of Record's Field over List (its CODE shown by Display), added to Form.
    TqoDBLookupEdit *addPicker(QWidget *Parent, QFormLayout *Form, TDataSource *Record, const char *Name,
                               const char *Field, TDataSource *List, const char *Display, const char *Caption,
                               const char *Empty = "");
    // A source over one of the data module's shared lists, read when it is closed.
    TDataSource *sharedSource(TDataSet *List);
    // Region, location in the territorial tree, sector, legal form, family and registration
    // kind of Record, in the form of Tab.
    void addPlacePickers(QWidget *Tab, TDataSource *Record, const TCardLists &Lists);

    virtual TqoDataSet *CardList() const = 0;
    virtual QString CodeField() const;
    virtual bool NumericCodes() const { return false; }
    virtual bool HandTyped() const;
    // The data of a tab, opened when it becomes the current one.
    virtual void OpenTabData(const QString &Caption) { Q_UNUSED(Caption); }
    // Steps of a move that only some windows take.
    virtual void Moved() {}
    // The record may not be deleted (placeholder rows).
    virtual bool Undeletable() const;
    // A field the window requires is empty (closing drops such a change).
    virtual bool RequiredMissing() const;
    // Whether a card being created carries a name another card already has (the name check
    // box asks it); false where names are not checked.
    virtual bool NameTaken() const { return false; }
    virtual void FormShow() {}
    // The navigator's print button, where a window offers it.
    virtual void NavigatorPrint() {}

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void showCard();
    void showList();
    // The search edit of the grid's focused column takes the focus.
    void focusListSearch();

private:
    Spec m_spec;
    bool m_shown = false;
    bool m_syncing = false;
    QVBoxLayout *m_cardLayout = nullptr;
    QBoxLayout *m_header = nullptr;
};
