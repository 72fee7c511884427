#pragma once

#include "stock/tools/SaisieMinData.h"
#include "core/contracts/BusinessForm.h"

#include <QWidget>

class QLineEdit;
class TRowDropDown;
class TGridRowEditor;
class QPushButton;
class TLineEntryOverlay;
class TProGrid;
class TRxCalcEdit;
class TqoDataLink;

// "Grilles des stocks min."
class TSaisieMinF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TSaisieMinF(QWidget *parent = nullptr);
    void RefreshData() override;
    // "Appliquer ces valeurs": the selection dialog over the grids.
    void Apply();

    TSaisieMinData *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    TProGrid *Grids = nullptr, *GProduits = nullptr;
    TGridRowEditor *GridNames = nullptr; // the label typed over the current grid
    QLineEdit *rxRef = nullptr, *rxRef_O = nullptr, *rxD = nullptr, *qoCB = nullptr;
    TRowDropDown *VueProduit = nullptr; // the products dropping down under the entry row
    TRxCalcEdit *QteEdit = nullptr;
    QPushButton *ApplyButton = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void place();
    TLineEntryOverlay *m_overlay = nullptr; // the entry edits over the current row
    QLineEdit *m_searchedIn = nullptr;      // the search the entry line's product was found by
    bool m_productsNext = false;            // a grid named: the keys go on to its products
};
