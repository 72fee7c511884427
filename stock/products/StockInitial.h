#pragma once

#include <QDialog>
#include <QPointer>

class QToolButton;
class TDataSet;
class TDataSource;
class TLineEntryOverlay;
class TProGrid;
class TqoButton;
class TqoHeader;
class TRxCalcEdit;

// "Saisie du stock initial": a product's opening stock, one row of quantity and reopening
// price, or one row per lot for a lot-managed product. The opener hands it the opening-stock
// dataset of a product record (already opened for the product, with its posting handlers)
// and the product dataset positioned on the product; each posted row is written at once.
class TInitialStore : public QDialog
{
    Q_OBJECT
public:
    explicit TInitialStore(QWidget *parent = nullptr);
    ~TInitialStore() override;

    QPointer<TDataSet> DataSet;  // STOCKINITIAL rows of the product
    QPointer<TDataSet> Produits; // the product (LOT, CODE)

    // Enter in the grid or in either edit.
    void GKeyPress();
    // "&Enregistrer et fermer".
    void OkClick();
    // "&Fermer".
    void AnnulerClick();
    // The row delete button.
    void DeleteRow();

    // The column of the current cell: 0 quantity, 1 price (the others are read-only).
    int CurrentColumn() const { return m_column; }
    void SetCurrentColumn(int Column);

    TqoHeader *Header = nullptr;
    TDataSource *dsStockInitial = nullptr;
    TProGrid *GStock = nullptr;
    TRxCalcEdit *eQTE = nullptr, *ePRIX = nullptr;
    TqoButton *Ok = nullptr, *Annuler = nullptr;
    QToolButton *Supprimer = nullptr;
    TLineEntryOverlay *m_overlay = nullptr; // the edits over the current row

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool lotManaged() const;
    int productCode() const;
    bool editing() const;
    // Writes the typed quantity and price into the row (opening an edit, or a first row).
    void writeEdits();
    void showEdits();
    void placeEdits();
    void updateButtons();
    // The lot of a new row of a lot-managed product; false when none was chosen.
    bool chooseLot();

    int m_column = 0;
    bool m_shown = false;
};
