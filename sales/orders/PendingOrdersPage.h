#pragma once

#include "documents/editor/PageOnDemand.h"

class QPushButton;
class TReliquatsBCC;
class TSalesEditor;

// The "Commandes en instance" page of a delivery note: the customer's pending order lines
// (TReliquatsBCC) and the three ways of delivering them into the note being entered. Each
// delivered line refers to its order line, so the order counts what it has received. Its
// controls are made when it is first shown or opened.
class TPendingOrdersPage : public TPageOnDemand
{
    Q_OBJECT
public:
    explicit TPendingOrdersPage(TSalesEditor *Editor);

    TReliquatsBCC *Reliquats = nullptr;
    QPushButton *LivrerTout = nullptr;
    QPushButton *LivrerSelection = nullptr;
    QPushButton *LivrerLigne = nullptr;

    // Shows the pending lines of the document's customer (the document is saved first).
    void Open();
    // Delivers the whole order, the typed quantities or the current line; returns the
    // number of lines written.
    int Deliver(int What);

protected:
    void BuildPage() override;

private:
    TSalesEditor *m_editor;
};
