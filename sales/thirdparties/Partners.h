#pragma once

#include "sales/thirdparties/CardWindow.h"

class TContacts;
class TDataPartner;
class TIceTabSet;

// Partners of the business, one category at a time.
class TPartnersF : public TCardWindow
{
    Q_OBJECT
public:
    explicit TPartnersF(QWidget *parent);
    TDataPartner *Data = nullptr;
    TContacts *Contacts = nullptr;
    TIceTabSet *Selector = nullptr;
    TProGrid *AncienSoldeGrid = nullptr;
    TGridRowEditor *AncienSoldeLines = nullptr; // the opening balance typed in place

    void SelectorTabSelected(int Index);

protected:
    TqoDataSet *CardList() const override;
    void OpenTabData(const QString &Caption) override;
    void FormShow() override;
};
