#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TDataSource;
class TLineEntryOverlay;
class TProGrid;
class TSQLQuery;
class TqoDataSet;

// What one line picker offers: its documents and their open lines (":DEBUT", ":FIN",
// ":BL" bound), and whether a line may be split over several lots.
struct TTrouveBLQueries {
    const char *Parent;
    const char *Details;
    bool UseDivider;
};

// A customer's earlier documents and their lines still open, docked into a page of a
// document editor: the operator types per line the quantity to take (MVT); the host then
// copies the lines whose MVT is above 0. Nothing typed here is written to the database.
class TFTrouveBL : public QWidget
{
    Q_OBJECT
public:
    TFTrouveBL(const TTrouveBLQueries &Queries, QWidget *parent);
    ~TFTrouveBL() override;

    // Shows the customer's documents from the company's first day to the end of the open
    // fiscal year.
    void ShowMe(int Depot, int Customer, bool AvailableOnly);
    // Searches the documents of the dates shown, unless they are those of the last search.
    void Rechercher();
    // Reopens the lines of the selected document (typed quantities are forgotten).
    void OpenLines();

    TqoDataSet *QBL = nullptr;
    TqoDataSet *Lines = nullptr;
    QLineEdit *rechBL = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QCheckBox *UseMult = nullptr;
    TProGrid *UDetails = nullptr;
    TProGrid *GDetails = nullptr;
    QLineEdit *eMvt = nullptr;

    int Depot = 0;
    bool Disponible = false;
    int TX = 0;
    int cBL = -1;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void storeMvt();
    void moveLine(int Step);
    void showMvt();

    const TTrouveBLQueries m_queries;
    TSQLQuery *m_parent = nullptr;
    TSQLQuery *m_details = nullptr;
    TDataSource *m_dsParent = nullptr;
    TDataSource *m_dsLines = nullptr;
    TLineEntryOverlay *m_overlay = nullptr;
    QDate m_debut, m_fin;
    bool m_loading = false;
};

// Paints the column PRINTED of a document list as its printed mark (the row's PRINTED of Data).
void ShowPrintedMark(TProGrid *Grid, const class TDataSet *Data);

// The customer's delivered lines that may be returned (returns).
class TBL_To_RL : public TFTrouveBL
{
    Q_OBJECT
public:
    explicit TBL_To_RL(QWidget *parent = nullptr);
};

// The customer's invoice lines that may be credited (credit notes).
class TFacture_To_Avoir : public TFTrouveBL
{
    Q_OBJECT
public:
    explicit TFacture_To_Avoir(QWidget *parent = nullptr);
};
