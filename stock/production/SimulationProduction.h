#pragma once

#include "core/contracts/BusinessForm.h"

#include <QWidget>

class QLineEdit;
class QToolButton;
class TDataSPF;
class TLineEntry;
class TProGrid;
class TRowDropDown;
class TRxCalcEdit;
class TqoDataLink;

// "Simulation de production": the worksheet of planned production, typed over its grid; the
// navigator only prints it.
class TSPF : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TSPF(QWidget *parent = nullptr);
    ~TSPF() override;

    void OpenFab();
    // The line entry: true when a row was written.
    bool ConfirmerFab();
    void RefreshData() override;
    void NavigatorExecute(int Index) override;
    bool CanCloseTab() override;

    TDataSPF *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    TProGrid *LinesG = nullptr;
    QLineEdit *eREF = nullptr, *rxD = nullptr;
    TRxCalcEdit *QteEdit = nullptr;
    QToolButton *Minus = nullptr;
    TRowDropDown *VueProduits = nullptr; // the recipes dropping down under the entry row

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void placeControls();
    void focusFirstSearch();
    TLineEntry *m_keys = nullptr;
};
