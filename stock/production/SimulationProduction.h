#pragma once

#include "core/contracts/BusinessForm.h"

#include <QWidget>

class QLineEdit;
class QToolButton;
class TDataSPF;
class TProGrid;
class TLineEntryRow;
struct ProductEntry;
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
    // The line entry: true when the entry row may move on.
    bool ConfirmerFab(const ProductEntry &E);
    void RefreshData() override;
    void NavigatorExecute(int Index) override;
    bool CanCloseTab() override;

    TDataSPF *Data = nullptr;
    TqoDataLink *Navigator = nullptr;
    TProGrid *LinesG = nullptr;
    // The entry row: the documents level's product row over LinesG, its recipes list
    // ("VueProduit") over the recipes, and its edits.
    TLineEntryRow *LineRow = nullptr;
    QLineEdit *eREF = nullptr, *rxD = nullptr, *QteEdit = nullptr;
    QToolButton *Minus = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void buildLineEntry();
};
