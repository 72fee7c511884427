#pragma once

#include "sales/thirdparties/CardWindow.h"

class TContacts;
class TData_Tiers;
class TEmbTiers;
struct TTiersKind;

// The list-and-card window of one kind of third parties. The seven windows differ only by
// their row of TiersKinds(); the base window is never opened.
class TTiersF : public TCardWindow
{
    Q_OBJECT
public:
    TTiersF(int Kind, QWidget *parent);
    ~TTiersF() override;

    TData_Tiers *Data = nullptr;
    bool ViewOnly = false;
    bool CanEditEmballage = false;
    QToolButton *eClt = nullptr;
    TProGrid *AncienSoldeGrid = nullptr, *PrixGrid = nullptr, *PrixTPMGrid = nullptr;
    // The lines typed in place: opening balance, special and purchase prices, transport tariffs.
    TGridRowEditor *AncienSoldeLines = nullptr, *PrixLines = nullptr, *PrixFournisseursLines = nullptr,
                   *PrixTPMLines = nullptr;
    TContacts *Contacts = nullptr;
    TEmbTiers *Emballage = nullptr; // with the packaging module only

    bool IsShown(const QString &Name) const; // a tab or panel of the card
    void eCltClick();
    void DeleteAncienSolde(); // the opening-balance line, after the question
    void LivrerBonClick();    // "Copier cette liste"
    void LivrerLigneClick();  // "Coller"

protected:
    TqoDataSet *CardList() const override;
    QString CodeField() const override;
    bool NumericCodes() const override;
    bool HandTyped() const override;
    void OpenTabData(const QString &Caption) override;
    void Moved() override;
    bool NameTaken() const override;
    void FormShow() override;

private:
    void buildTabs();
    TGridRowEditor *priceEditor(TProGrid *Grid, TDataSource *Source);
    TGridRowEditor *tariffEditor();
    void applyKind();
    const TTiersKind &m_kind;
};
