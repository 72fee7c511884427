#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/dialogs/TRefTableF.h"

#include <QList>

class QComboBox;
class QPushButton;
class TDataSet;
class TGridSearches;

// What tells one small reference list from another: its table, its captions, the
// columns of its grid, the edits of its entry band and the values of a new row.
struct CodeListKind {
    struct Column {
        const char *Field;
        const char *Title;
        int Width;
    };
    struct Edit {
        const char *Field;
        const char *Caption;
        bool Label; // takes the focus on insert
    };
    const char *Caption;
    const char *NavigatorCaption;
    const char *Table; // its rows: TCodeListData
    const char *Index; // the grid's order ("" none)
    QList<Column> Columns;
    QList<Edit> Edits;
    QList<std::pair<const char *, int>> Defaults;
    // The grid is edited in place: the edits lie over their cells of the current row, no band.
    bool InPlace = false;
    // The type-ahead searches over the grid's columns: the search's name and its field.
    QList<std::pair<const char *, const char *>> Searches = {};
};

// The code lists: one editor over a kind; the lists with rules of their own derive from it.
class TCodeListF : public TRefTableF
{
    Q_OBJECT
public:
    TCodeListF(const CodeListKind &Kind, QWidget *parent);
    void FormShow() override;

    // The kinds of the plain lists, by class name.
    static const CodeListKind &Kind(const char *ClassName);

    TGridSearches *Searches = nullptr; // none where the list has no search

protected:
    // Asks Question with the current Field and stores the non-blank answer in capitals
    // (accounts and resources change their code only this way). True when renamed.
    bool RenameCode(const QString &Field, const QString &Question);
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void editInPlace(const CodeListKind &Kind);
    QList<QWidget *> m_inPlace;
};

// "Cuisines": the kitchens the till sends its slips to (GC rows of nature 38), keyed by the
// folder's counter 4.
class TKitchenF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TKitchenF(QWidget *parent = nullptr);
    static constexpr int Nature = 38;
    void FormShow() override;
};

// "Marques et modèles": a blank brand is stored empty.
class TFMarques : public TCodeListF
{
    Q_OBJECT
public:
    explicit TFMarques(QWidget *parent = nullptr);
};

// "Affectations": a blank label is refused; no structure is 2147483647.
class TDestinationsF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TDestinationsF(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// "Comptes comptables": an account's number is typed once, then only renamed.
class TFComptes : public TCodeListF, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TFComptes(QWidget *parent = nullptr);
    // The accounts (Comptes), which the main window reads again when the tab comes back.
    TDataSet *WindowDataSet(WindowData Role) override;
    using IBusinessForm::NavigatorExecute;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    bool Rename();
    QPushButton *RenameButton = nullptr;

private:
    void syncNumberEdit();
};

// "Ressources ...": the production resources, their kind, renaming and deletion asked.
class TRessourcesF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TRessourcesF(QWidget *parent = nullptr);
    void FormShow() override;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    bool Rename();
    // Closing: a row missing a required value is dropped; another is posted, or dropped
    // when refused.
    void LeavePending();
    QComboBox *eType = nullptr;
    QPushButton *RenameButton = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
};

// "Préfixes": the numbering prefixes and their logo.
class TPrefixesF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TPrefixesF(QWidget *parent = nullptr);
    void LoadLogo(const QString &FileName);
    void ClearLogo();
    QPushButton *LoadButton = nullptr, *ClearButton = nullptr;
};
