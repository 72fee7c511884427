#pragma once

#include "purchasing/documents/SaisiePrixBEData.h"

#include <QWidget>

class QLineEdit;
class TExDBEdit;
class TGridRowEditor;
class TqoDBLookupEdit;
class TProGrid;

// "Saisie rapide des prix de vente", laid in the "Prix de vente" page of a purchase editor.
class TSaisiePrixBE : public QWidget
{
    Q_OBJECT
public:
    explicit TSaisiePrixBE(QWidget *parent = nullptr);

    TSaisiePrixBEData *Data = nullptr;
    TProGrid *GProduits = nullptr;
    // The row being priced is typed in place: the searches by reference, original reference and
    // designation find a product's row as they are typed; a barcode typed whole and Enter finds
    // its product's first tariff (a product created on the spot when none has it). The price
    // mode and its value follow; Enter on the value writes the product's price of that tariff.
    TGridRowEditor *Rows = nullptr;
    QLineEdit *rxRef = nullptr;
    QLineEdit *rxRef_O = nullptr;
    QLineEdit *qoCB = nullptr;
    QLineEdit *rxD = nullptr;
    TqoDBLookupEdit *cbNature = nullptr;
    TExDBEdit *eValeur = nullptr;

private:
    void buildRowEditors();
    bool barcodeEntered();
};
