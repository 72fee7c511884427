#pragma once

#include <QString>

#include <optional>

class QWidget;

// Choosing a lot: the lot dialog of the stock (TFLots) and the lot choice with stock of
// the sales (TLotsF).

// TFLots, registered by stock.
class ILotDialog
{
public:
    static constexpr const char *ServiceName = "TFLots";
    virtual ~ILotDialog() = default;
    // The lots of Produit, filtered by LotKind: -2 natures 0 and 2, 0 nature 0, 1 natures
    // 0 and 1, 2 nature 2, any other value no filter. Shown modally; the chosen lot's code,
    // or nothing when the operator cancelled.
    virtual std::optional<int> OpenLots(int Produit, int LotKind, QWidget *Parent) = 0;
    // What a line that needs a lot says when the dialog was left without one.
    static constexpr const char *NoLotChosen = "Aucun lot n'est sélectionné.";
};

// TLotsF, registered by sales.
struct LotStockRequest {
    int iProduit = 0;
    int iTiers = 0;      // 0: the lots with stock left; else the lots that third party holds
    double MX = 1;       // the quantities shown and returned are divided by it
    bool iVente = false; // only the lots of nature 0 or 2
    QString Subject;     // what the lot is chosen for, named by the dialog (empty: the product alone)
};
struct LotStockChoice {
    int eLot = 0;        // the lot's code
    double QteLot = 0;   // its stock divided by MX
    bool AllLot = false; // "&Tout le lot"
};
class ILotStockDialog
{
public:
    static constexpr const char *ServiceName = "TLotsF";
    virtual ~ILotStockDialog() = default;
    // Nothing when the operator cancelled.
    virtual std::optional<LotStockChoice> ChooseLot(const LotStockRequest &Request, QWidget *Parent) = 0;
};
