/*
 * Declares the group card window, which supplies the shared card window with its list, tab
 * loading, duplicate-name test and opening step through overrides.
 */
#pragma once

#include "sales/thirdparties/CardWindow.h"

class TContacts;
class TGroupsData;

// Customer groups and their identity cards.
class TGroupesF : public TCardWindow
{
    Q_OBJECT
public:
    explicit TGroupesF(QWidget *parent);
    TGroupsData *Data = nullptr;
    TContacts *Contacts = nullptr;

protected:
    TqoDataSet *CardList() const override;
    void OpenTabData(const QString &Caption) override;
    bool NameTaken() const override;
    void FormShow() override;
};
