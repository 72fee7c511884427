#pragma once

#include <QString>

// The sign-in session of the data module, as the main window and the home screen use it.
// The data module registers it when it is made; the main window's tests stand in for it.
class ISession
{
public:
    static constexpr const char *ServiceName = "TDM";
    virtual ~ISession() = default;
    // Connects, checks and signs a user in (TDM::TestMe); refusals are raised.
    virtual void TestMe() = 0;
    // Signs out (TDM::CloseDataSets).
    virtual void CloseDataSets() = 0;
    // Saves a compressed copy of the open folder (TDM::Enregistre).
    virtual bool Enregistre(const QString &ToWhere) = 0;
    // The company name as plain text; empty while no company row is open.
    virtual QString GetRS() = 0;
    // The French message when the last sign-out let the folder go without the server's answer
    // (a server that stopped answering); empty otherwise. The program ending says it: no
    // reopening of the folder will.
    virtual QString LetGoUnanswered() { return QString(); }
    // Opens the folder again after its server was lost, for the user signed in, the windows left
    // as they are (signed out: the sign-in). False, the operator told why, when it did not open.
    virtual bool ReopenFolder() { return false; }
};
