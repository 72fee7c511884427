#pragma once

#include "purchasing/documents/CumulLotsData.h"
#include "core/contracts/BusinessForm.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TqoDataLink;

// "Assistant "Sélection d'un lot"": the wizard a purchase editor opens in a tab of its own.
class TFCumulLots : public QWidget, public IBusinessForm
{
    Q_OBJECT
    Q_INTERFACES(IBusinessForm)
public:
    explicit TFCumulLots(QWidget *parent = nullptr);
    ~TFCumulLots() override;

    TCumulLotsData *Data = nullptr;
    TProGrid *GLots = nullptr;
    // Typed over the current row: a new lot's number (and extension), every lot's quantity;
    // Enter on the quantity writes the row and opens the next one.
    TGridRowEditor *Lines = nullptr;
    TExDBEdit *eNUMERO = nullptr, *eEXTENSION = nullptr, *eQX = nullptr;
    QLineEdit *LotNumber = nullptr; // a written lot found by its number as it is typed
    // A new lot's nature, colour and size chosen in lists, its dates typed.
    QComboBox *eNature = nullptr, *eCouleur = nullptr, *eTaille = nullptr;
    QDateEdit *ManufactureDate = nullptr, *eDate = nullptr;
    QCheckBox *cbAvailable = nullptr;
    QLabel *lProduit = nullptr;
    TqoDataLink *Navigator = nullptr;
    // The opener's accept event.
    std::function<void(QObject *Sender)> FDoIt;

    void OpenLots(int Produit, int Kind);
    void AcceptLots();
    void NavigatorExecute(int Index) override;

private:
    TProGrid *buildLotGrid();
    bool newLotRow() const;
    TExDBEdit *rowEdit(const QString &Field);
    void buildNumberEditors();
    void buildNewLotEditors();
    void buildQuantityEditor();
    void buildNavigator();
    void execute(int Index, bool &Continue);
    // The lists and dates show the current row's values.
    void showRow();
};
