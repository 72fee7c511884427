#pragma once

#include <QHash>
#include <QString>

class TDataSet;

// The barcode a list shows beside each product: its shortest one, as its labels print it
// (blank barcodes and those of 52 characters or more left aside). A list's calculated column
// asks it row by row as the grid paints: on a product not read yet, the products of the
// list's rows not read yet are read with it, a batch at a time, in one statement.
class TShownBarcodes
{
public:
    // The barcode of Produit, a row of List whose product code is in Key.
    QString Of(int Produit, TDataSet *List, const QString &Key);
    // Read again on the next row asked (the list read again, a barcode added or removed).
    void Forget() { m_known.clear(); }

private:
    QHash<int, QString> m_known;
};
