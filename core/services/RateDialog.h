#pragma once

#include <optional>

class QWidget;

// The rate dialog (FTaux), registered by sales.
struct RateChoice {
    double LeTaux = 0; // the rate typed
    bool Raise = true; // choice CB: item 0 raises, the others lower
};
class IRateDialog
{
public:
    static constexpr const char *ServiceName = "FTaux";
    virtual ~IRateDialog() = default;
    // Shown modally; nothing unless confirmed with OK.
    virtual std::optional<RateChoice> AskRate(QWidget *Parent) = 0;
};
