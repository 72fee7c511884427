#pragma once

#include <optional>

class QWidget;

// The choice of a product's recipe (TfrmSelect), registered by stock.
class IFormulaChoice
{
public:
    static constexpr const char *ServiceName = "TfrmSelect";
    virtual ~IFormulaChoice() = default;
    // The number of the product's recipe: the only one at once, the one chosen when there
    // are several (shown modally); 0 when the product has none or the operator cancelled.
    virtual int OpenFormula(int Produit, QWidget *Parent) = 0;
    // The same choice, telling a cancel apart: nothing when the operator cancelled (the sale
    // line is then not written), 0 when the product has no recipe to offer.
    virtual std::optional<int> ChooseFormula(int Produit, QWidget *Parent) = 0;
};
