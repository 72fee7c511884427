#pragma once

#include "documents/editor/DocumentEditor.h"
#include "stock/documents/ReintegrationData.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QLayout;
class TDataReintegration;
class TDataSource;
class TLineEntryRow;
class TProGrid;
class TqoDBLookupEdit;
class TqoDataLink;

// The picker of "Ajouter des lignes": a structure's issue notes and, for the current one,
// what is still open of each line, with the quantity the operator chooses. It writes
// nothing: the window reintegrates what it returns.
class TReliquatsBSM : public QWidget
{
    Q_OBJECT
public:
    TReliquatsBSM(TDataReintegration *Data, QWidget *parent = nullptr);

    QTableWidget *BSM = nullptr;   // the notes: N°, date
    QTableWidget *Lines = nullptr; // open lines: reference, designation, lot, reliquat, quantity
    QCheckBox *UseMult = nullptr;  // "Utiliser les multiplicateurs de quantités"
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *rechBL = nullptr; // "N° :", the note of that number found while it is typed

    // Lists the structure's issue notes of the fiscal year, the last one current.
    void ShowMe(int TX);
    // The current note's open lines, each with the quantity typed in its "Quantité" cell.
    QList<OpenIssueLine> OpenLines() const;
    int CurrentLine() const;
    // Re-reads the notes and the open lines (after a reintegration).
    void Reload();

signals:
    void reintegrate(int Mode); // 0 the whole note, 1 the selected line, 2 my choices

private:
    void fillNotes();
    void fillLines();
    void findNote(const QString &Typed);
    TDataReintegration *m_data;
    int m_tx = 0;
    QList<OpenIssueLine> m_lines;
};

// The reintegration notes: page 0 lists them, page 1 shows one with its lines ("Détails du
// retour") and the picker of the structure's issue notes ("Ajouter des lignes").
class TFReintegration : public TDocumentEditor
{
    Q_OBJECT
public:
    explicit TFReintegration(QWidget *parent = nullptr);

    TDataReintegration *Data = nullptr;
    TProGrid *UDetails = nullptr;
    TProGrid *GRL = nullptr;
    QComboBox *eStructure = nullptr;
    QTabWidget *Corps = nullptr;
    TReliquatsBSM *Picker = nullptr;
    // The search page: the number locating a note, the period, the structure (by code and by
    // name) and the product (by reference and by designation) the notes are listed for.
    QLineEdit *eNumero = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    TqoDBLookupEdit *eStructureCode = nullptr;
    TqoDBLookupEdit *eStructureNom = nullptr;
    TqoDBLookupEdit *eProduitRef = nullptr;
    TqoDBLookupEdit *eProduitD = nullptr;

    void PrepareData() override;
    void PostHeader() override;
    // What the picker's buttons do.
    void Reintegrate(int Mode);

protected:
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
    void DocumentPageShown() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TFReintegration(TDataReintegration *Frame, QWidget *parent);
    QWidget *buildList();
    QLayout *buildSearchPanel(QWidget *Page);
    TqoDBLookupEdit *criterionLookup(QWidget *Page, const QString &Name, const QString &Field,
                                     TDataSource *List, const QString &Display, const QString &Empty);
    QWidget *buildDocument();
    bool corpsChanging(int To);
    int m_corps = 0;
};
