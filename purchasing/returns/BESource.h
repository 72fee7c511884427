#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TRecherche;
class TSimpleDataSet;

// The purchase documents of one supplier whose lines may still be taken (receipts, invoices, returns),
// with the lines of the chosen one and the quantity the operator takes from each in LIV. It writes
// nothing: the editor it stands in copies the lines whose LIV is above 0.
class TBESource : public QWidget
{
    Q_OBJECT
public:
    explicit TBESource(QWidget *parent = nullptr);
    ~TBESource() override;

    // The view read for a kind: 1 invoices, 2 receipts to invoice, 3 lines to credit, 4 returns,
    // 5 receipts to return.
    static QString ViewName(int Kind);
    // The dates searched: from the later of the company's first day and First, to Last, or to the end
    // of the fiscal year when the first date comes after Last (an empty date is null).
    static QPair<QDate, QDate> SearchRange(const QDate &CompanyStart, const QDate &First, const QDate &Last,
                                           const QDate &FiscalYearEnd);

    void ShowMe(int Supplier, int Kind);
    // Reads the documents again unless the dates and number text are those of the last search. The number
    // text keeps the documents whose number starts with its digits. True when the documents were read.
    bool Rechercher(const QString &Number);

    int Fournisseur = 0;
    int eCMP = 0;
    QDate Debut, Fin;
    QString nBE;
    int cBE = -1;

    TSimpleDataSet *QBE = nullptr;
    TDataSource *dsQBE = nullptr;
    TSimpleDataSet *DetailsBE = nullptr;
    TDataSource *dsDetailsBE = nullptr;

    QLineEdit *rechBR = nullptr;
    QDateEdit *Date1 = nullptr;
    QDateEdit *Date2 = nullptr;
    QCheckBox *UseMult = nullptr;
    TProGrid *GBE = nullptr;
    TProGrid *GDetails = nullptr;
    TRecherche *rxREF = nullptr;
    TRecherche *rxD = nullptr;
    // The editors over the current line: the quantity taken ("Quantité") and the searches.
    TGridRowEditor *Lines = nullptr;
    TExDBEdit *eLIV = nullptr; // the quantity taken from the current line

    // Keeps the quantity being typed on the current line (raises its refusal).
    void PostTyped();
    // Reads the current document's lines again: the quantities typed are forgotten.
    void ReloadLines();
    // Writes the quantity taken from the current line (kept in the picker only).
    void TakeQuantity(double Quantity);

    // Null for a date edit left empty.
    static QDate DateOf(const QDateEdit *Edit);

private:
    void createLists();
    QHBoxLayout *buildCriteria();
    TProGrid *buildDocumentGrid();
    TProGrid *buildLineGrid();
    void buildLineEditors();
    void wireCriteria();
    void loadLines();
    void multipliersChanged();
    void linesCalcFields(TDataSet *D);
    bool m_showing = false;
};
