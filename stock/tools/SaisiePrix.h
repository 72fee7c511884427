#pragma once

#include "stock/tools/SaisiePrixData.h"
#include "core/contracts/BusinessForm.h"

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class TDataSet;
class TLineEntry;
class TLineEntryOverlay;
class TProGrid;
class TqoDataLink;

// "Saisie rapide des prix de vente".
class TSaisiePrixF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TSaisiePrixF(QWidget *parent = nullptr);
    void MAJ(int Produit) override;
    TDataSet *WindowDataSet(WindowData Role) override;
    bool CanCloseTab() override;

    TSaisiePrixData *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    QComboBox *cbTarif = nullptr, *cbNature = nullptr;
    // Typed in place over the current row's cells.
    QLineEdit *eREF = nullptr, *eREF_O = nullptr, *eD = nullptr, *qoCB = nullptr, *eValeur = nullptr,
              *eRemise = nullptr;
    TProGrid *Grille = nullptr, *GCB = nullptr;

    // Enter in the discount, or Up/Down in the value edits: the row posted, then the next (or
    // previous) row; a refusal is shown, never swallowed, and the typed value stays.
    void ConfirmPrice(bool Forward = true);

private:
    QHBoxLayout *buildTariffBand();
    TProGrid *buildPriceGrid();
    void buildRowEditors();
    void buildNavigator();
    void wireSearches();
    // The row's values in the editors; Typing keeps the search edit being typed in.
    void showRow(QLineEdit *Typing = nullptr);
    // The barcode typed in its search: its product, or one made for it once the operator agreed;
    // false when the list stands on none.
    bool findBarcode();
    TLineEntryOverlay *m_overlay = nullptr;
    TLineEntry *m_keys = nullptr;
    bool m_syncing = false;
    QLineEdit *m_typing = nullptr; // the search edit whose text moves the list, left as typed
};
