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

    // Lists the partners of Category (0 employees, 1 associates, 2 external, 3 servers).
    void SelectorTabSelected(int Category);

protected:
    TqoDataSet *CardList() const override;
    void OpenTabData(const QString &Caption) override;
    void FormShow() override;
};
