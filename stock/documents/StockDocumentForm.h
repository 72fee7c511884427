#pragma once

#include "documents/editor/DocumentEditor.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class TProGrid;
class TStockDocumentData;
class TListSearch;
class TStockLineEntry;
class TqoDataLink;
class TqoDBEdit;

// The window of a stock document: page 0 lists the documents of the fiscal year, page 1
// shows one with its header and its lines under the floating entry row. The main window's
// navigator bar drives it through Navigator.
class TStockDocumentForm : public TDocumentEditor
{
    Q_OBJECT
public:
    TStockDocumentData *Data = nullptr;
    TProGrid *Grille = nullptr;
    TProGrid *GrilleLines = nullptr;
    QCheckBox *Multiplicateurs = nullptr;
    QComboBox *eSTRUCTURE = nullptr; // the counterpart (structure, unit, place left)
    QComboBox *bDot = nullptr;       // "Origine", where the kind names it apart
    QDateEdit *eDATEBC = nullptr;    // the order's date, with the carrier fields
    TqoDBEdit *eEtabliPar = nullptr;
    TStockLineEntry *StockLine = nullptr; // the row of the lines, Row its product row
    QTabWidget *DetailsTabs = nullptr;    // the lines, and what a kind adds beside them
    // The search panel of the list: dates, counterpart (when the kind searches by one) and
    // product reference.
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QComboBox *eCritere = nullptr;
    QLineEdit *eProduitCritere = nullptr;

    void PrepareData() override;
    void PostHeader() override;
    // A line typed and not yet confirmed is written before the tab closes.
    bool CanCloseTab() override;

protected:
    TStockDocumentForm(TStockDocumentData *Frame, const QString &Caption, QWidget *parent);
    void NewDocument() override;
    int NextDocumentNumber() override;
    bool DeleteDocument() override;
    void PrintDocument() override;
    void ShowHeader() override;
    void OpenLines() override;
    void SyncEntry() override;
    void GoToNewLine() override;
    void NumberEntered(int Number) override;
    void NavigatorAction(int Index, bool &Continue) override;
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void ApplySearchField(int Item) override;
    void DocumentPageShown() override;

private:
    // The header's lists as they stand now.
    void FillChoices();
    QWidget *buildList();
    QLayout *buildSearchPanel(QWidget *Page);
    QWidget *buildDocument();
    TListSearch *m_search = nullptr;
};

class TBonDeSortie : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TBonDeSortie(QWidget *parent = nullptr);
};

class TPV_F : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TPV_F(QWidget *parent = nullptr);
    QLineEdit *eSignataire = nullptr;
    QLineEdit *eQualite = nullptr;
};

class TBonDeCessionF : public TStockDocumentForm
{
    Q_OBJECT
public:
    explicit TBonDeCessionF(QWidget *parent = nullptr);
    // "Exporter dans un fichier": the file chosen in the save dialog.
    void Export();
};
