#pragma once

#include "core/contracts/BusinessForm.h"

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTabWidget;
class TDataSet;
class TDataSource;
class TFleetFinder;
class TqoDataLink;
class TqoDBEdit;
class TqoDBLookupEdit;

// What the mission window and the mission invoice window share: a top menu (the window's
// own item and "Règlements"), two pages with hidden tabs (the finder's list and the sheet),
// the record navigator, the finder laid on the list page, and the keys of a window shown on
// its own.
class TFleetWindow : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    ~TFleetWindow() override;

    QMenuBar *MMenu = nullptr;
    QAction *MenuDocument = nullptr;
    QAction *MenuReglements = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *ListPage = nullptr;
    QWidget *SheetPage = nullptr;
    TqoDataLink *Navigator = nullptr;
    // The top row of the sheet (numberRow).
    QLineEdit *eNUMERO = nullptr;
    TqoDBEdit *eOPDATE = nullptr;
    QLabel *EtabliPar = nullptr;
    // The finder shown on the list page; replaced at each search.
    TFleetFinder *Finder = nullptr;

    // Shows the finder on the list page, the current document's number current.
    void Rechercher();
    // The finder's current row becomes the window's current document.
    void SelectFromFinder();
    void ShowSheet();

    // ---- IBusinessForm ----------------------------------------------------------------
    void NavigatorExecute(int Index) override;
    QString ShownPage() const override;
    void ShowFirstPage() override { ShowSheet(); }

protected:
    TFleetWindow(const QString &Caption, const QString &DocumentItem, const QString &ListName,
                 const QString &SheetName, int PaymentsRight, QWidget *parent);
    // The documents dataset and its source.
    virtual TDataSet *Documents() const = 0;
    virtual void ReloadDocuments() = 0;
    virtual TFleetFinder *CreateFinder(QWidget *Parent) = 0;
    // The navigator's handler (Continue false skips its own action).
    virtual void navigatorExecute(int Index, bool &Continue) = 0;
    // The work of the first display.
    virtual void FormShow() = 0;
    // A data-bound edit with its title; a picker over a shared list, by its label.
    TqoDBEdit *dbEdit(TDataSource *Source, const QString &Field, const QString &Caption,
                      int TitleWidth = 120);
    TqoDBLookupEdit *dbPicker(TDataSource *Source, const QString &Field, const QString &Caption,
                              TDataSet *List, const QString &Display, int TitleWidth = 150);
    QLabel *balanceLabel(const QString &Name);
    // Prints the current document alone (the templates print every row of what they are
    // given), re-read from Table, under BoundName from "Reports/" + Kind.
    void printCurrent(const QString &Table, const QString &Kind, const QString &BoundName);
    void hookKeys();
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // "N° :", the date, a check box of the document and "Etabli par": the top row of both sheets.
    QHBoxLayout *numberRow(TDataSource *Source, const QString &CheckField, const QString &CheckCaption);
};
