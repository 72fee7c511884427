#pragma once

#include <QString>

// The folder, fiscal-year and password dialogs of the administration, opened from the
// home screen and the ribbon's quick-access bar. Registered by admin.
class IFolderDialogs
{
public:
    static constexpr const char *ServiceName = "TFolderDialogs";
    virtual ~IFolderDialogs() = default;
    virtual void SelectServerFolder() = 0;
    virtual void SelectCompanyFolder() = 0;
    virtual void SearchCompanyFolders() = 0;
    virtual void ChooseFiscalYear() = 0;
    virtual void OpenNewCompanyWizard() = 0;
    // The password of user User, changed by the acting user Agent.
    virtual void ChangeUserPassword(int User, int Agent) = 0;
    // The restore of a compressed copy: FileName proposed (empty: the operator picks it).
    virtual void RestoreCopy(const QString &FileName) = 0;
};
