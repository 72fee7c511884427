#pragma once

#include "purchasing/documents/LinePicker.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TClientDataSet;

// The lines of a supplier's other purchase documents not yet carried over: receipts to
// invoice ("BE_TO_FACTURE.sql") or invoices to receive ("BE_FROM_FACTURE.sql").
class TConvertFCF : public TLinePicker
{
    Q_OBJECT
public:
    explicit TConvertFCF(QWidget *parent = nullptr);

    TClientDataSet *Criteria = nullptr;
    QCheckBox *UseMult = nullptr; // "Utiliser les multiplicateurs de quantités"
    // "Critères de recherche": "N° :" goes to the document of that number as it is typed; the
    // dates bound the documents listed.
    QLineEdit *eNUMERO = nullptr;
    QLineEdit *rxREF = nullptr; // the lines found by reference
    QLineEdit *rxD = nullptr;   // and by designation, as typed
    QDateEdit *eDEBUT = nullptr;
    QDateEdit *eFIN = nullptr;

    // The supplier's documents from the company's first day to the end of the fiscal year,
    // read through the template FileName of LocateQueries.
    void ShowMe(int Supplier, const QString &FileName);
    // Lists the documents again; the lines of the former one are closed.
    void FindData();

private:
    // A date changed: the criteria take it and the documents are listed again.
    void dateChanged(QDateEdit *Edit, const QString &Field);
    QString m_fileName;
};
