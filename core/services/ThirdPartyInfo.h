#pragma once

class QWidget;

// The window of information on a third party (TInfosTiersF), registered by sales.
class IThirdPartyInfo
{
public:
    static constexpr const char *ServiceName = "TInfosTiersF";
    virtual ~IThirdPartyInfo() = default;
    // Shows the INFOS of the third party Code, read-only, modally.
    virtual void ShowThirdPartyInfo(int Code, QWidget *Parent) = 0;
};
