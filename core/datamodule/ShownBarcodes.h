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
    // Runs the read once for no product on the signed-in connection: the first list shown then
    // finds it prepared, which cost that list more than the read itself.
    static void PrepareRead();

private:
    QHash<int, QString> m_known;
};
