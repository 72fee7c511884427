#pragma once

#include "tests/core/SignInFixture.h"
#include "tests/support/PaymentStubs.h"

#include <memory>

// The signed-in folder and recorded dialogs the treasury tests start from: the user works in
// 2024 with no series of their own.
class TreasuryFolder
{
protected:
    std::unique_ptr<SignInFixture> fx;
    std::unique_ptr<RecordedDialogs> dialogs;

    void openFolder()
    {
        fx = std::make_unique<SignInFixture>();
        dialogs = std::make_unique<RecordedDialogs>();
        fx->folder.exec(QStringLiteral("UPDATE COMMERCIAUX SET EXERCICE=NULL, COURANT=2024"));
    }
    void closeFolder()
    {
        dialogs.reset();
        fx.reset();
    }
};
