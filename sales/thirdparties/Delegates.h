#pragma once

#include "sales/thirdparties/CardWindow.h"

class QLineEdit;
class TData_DELEGUE;
class TGMCheckBox;
class TRecherche;
class TEmbTiers;
class TStockTiers;

// Sales delegates; TFDepots shows depots in the same window.
class TDelCom : public TCardWindow
{
    Q_OBJECT
public:
    explicit TDelCom(QWidget *parent) : TDelCom(0, parent) {}
    TData_DELEGUE *Data = nullptr;
    TStockTiers *Dotations = nullptr;
    TEmbTiers *Emballage = nullptr; // with the packaging module only
    bool CanEditEmballage = false;
    QTabWidget *DetailsDelegue = nullptr; // the details tabs (LaPage)
    int TheCode = 0;
    TProGrid *PaliersGrid = nullptr, *ChargementGrid = nullptr;
    // Commission tiers and minimum loads typed in place.
    TGridRowEditor *PaliersLines = nullptr, *ChargementLines = nullptr;
    TRecherche *rxRef = nullptr, *rxD = nullptr;
    QLineEdit *QteEdit = nullptr;
    TGMCheckBox *NoStock = nullptr, *Externe = nullptr; // "Externe": depots only
    TGMCheckBox *IgnoreMult = nullptr;                  // "Ignorer le multiplicateur de quantités"

protected:
    TDelCom(int Kind, QWidget *parent);
    TqoDataSet *CardList() const override;
    bool HandTyped() const override;
    bool Undeletable() const override;
    void OpenTabData(const QString &Caption) override;
    void Moved() override;
    void FormShow() override;
    void NavigatorPrint() override;
    // Coming back to the tab re-reads the products offered for minimum loads.
    void showEvent(QShowEvent *e) override;

private:
    void buildChargementLines();
    bool m_seen = false;
};

class TFDepots : public TDelCom
{
    Q_OBJECT
public:
    explicit TFDepots(QWidget *parent) : TDelCom(2, parent) {}
};
