#pragma once

#include "sales/documents/Facture_Data.h"
#include "sales/documents/SalesLists.h"

#include <QWidget>

class QHBoxLayout;
class QSplitter;
class QVBoxLayout;
class TqoDataSet;

// The customer's delivery notes that still have lines to invoice, the open lines of the
// selected one, and per line the quantity the operator wants invoiced now. Nothing is
// written here: the invoice takes the lines, and the database counts what was invoiced.
class TConvertBL : public QWidget
{
    Q_OBJECT
public:
    explicit TConvertBL(QWidget *parent = nullptr);

    TqoDataSet *Codes = nullptr;   // criteria: CLIENT, DETAIL, DEBUT, FIN, PRODUIT
    TSimpleDataSet *VAC = nullptr; // the notes
    TSimpleDataSet *BL = nullptr;  // the selected note's open lines
    TProGrid *UDetails = nullptr;
    TProGrid *GDetails = nullptr;
    QLineEdit *eNUMERO = nullptr;
    QDateEdit *eDebut = nullptr;
    QDateEdit *eFin = nullptr;
    QLineEdit *eQX = nullptr; // "Quantité" of the current line
    QCheckBox *UseMult = nullptr;
    QLineEdit *eProduit = nullptr; // the notes holding this product ("Tous les produits")
    class TRecherche *rxREF = nullptr, *rxD = nullptr, *eREF_O = nullptr;

    void ShowMe(int Client, int Nature);
    void Rechercher();

    int Note() const; // the selected note's CODE; 0 none
    bool Multipliers() const;
    // The lines with a quantity typed.
    QList<TFactureDM::TNoteLine> Selection();
    // The current line with all it has open (in packs with the multipliers); empty when
    // the note has no line.
    QList<TFactureDM::TNoteLine> CurrentLine() const;
    // After invoicing: typed quantities dropped, notes and lines read again (a note with
    // nothing left to invoice leaves the list).
    void Invoiced();

private:
    void createLists();
    QHBoxLayout *buildCriteria(QVBoxLayout *v);
    QSplitter *buildLists();
    void buildLineEntry(QHBoxLayout *filters);
    void wireLists();
    void noteScrolled();
    void periodChanged();

    SalesLists::TTypedQuantity *m_quantity = nullptr;
    int m_note = -1;
    bool m_loading = false;
};
