#pragma once

#include <QString>

#include <optional>

class QWidget;

// The product filter dialog (TFFiltres), registered by stock.
class IProductFilter
{
public:
    static constexpr const char *ServiceName = "TFFiltres";
    virtual ~IProductFilter() = default;
    // Shown modally; the filter text (`Filtre`) the caller applies to its product list, or
    // nothing when the operator cancelled.
    virtual std::optional<QString> AskFilter(QWidget *Parent) = 0;
};
