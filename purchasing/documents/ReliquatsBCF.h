#pragma once

#include "purchasing/documents/LinePicker.h"

// The open supplier orders of a supplier and their lines still to deliver, for the receipt,
// invoice and import-file editors.
class TReliquatsBCF : public TLinePicker
{
    Q_OBJECT
public:
    explicit TReliquatsBCF(QWidget *parent = nullptr);

    // Fired when another order's lines are shown (the editor enables its "Ajouter").
    std::function<void(QObject *Sender)> OnChangeTab;

    // Lists the supplier's orders that are neither cancelled nor wholly delivered.
    void ShowMe(int Supplier);
    bool HasLines() const;

protected:
    void DetailsOpened() override;
    // A copy of the current line with lot 0, when nobody splits it over lots.
    void DivideWithoutHandler() override;
};
