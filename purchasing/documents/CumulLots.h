#pragma once

#include "core/contracts/BusinessForm.h"
#include "core/datamodule/DataFrame.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TExDBEdit;
class TGridRowEditor;
class TProGrid;
class TSQLQuery;
class TqoDataLink;
class TqoDataSet;

// The lots of one product a purchase line is spread over, with a quantity each; lots typed
// here are written to LOTS at once.
class TCumulLotsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TCumulLotsData(QObject *parent = nullptr);

    TClientDataSet *Cumul = nullptr;
    TDataSource *dsCumul = nullptr;
    TSQLQuery *QLots = nullptr;
    TqoDataSet *Lots = nullptr;
    TClientDataSet *TLot = nullptr;
    int _Produit = 0;
    int _Lot = 0;

    // Lists the product's lots of the natures lot kind Kind allows (0: 0; 1: 0 and 1; 2: 2;
    // -2: 0 and 2; -1: all) with a quantity of 0 each.
    void OpenLots(int Produit, int Kind);
    // Validates and writes the current row; false, the row kept as typed, when it was refused.
    bool AcceptLots();
    // The natures a new lot may take under the current kind.
    QList<int> OfferedNatures() const;
    bool ShowsNature() const { return _Lot != 0 && _Lot != 2; }

private:
    void CumulBeforePost(TDataSet *D);
    void CumulBeforeDelete(TDataSet *D);
    void CumulCalcFields(TDataSet *D);
    bool m_filling = false;
};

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
