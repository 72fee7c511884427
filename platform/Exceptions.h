#pragma once

#include <QString>

#include <stdexcept>

// A refusal meant for the user: the French text is shown by the application's handler.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message) : std::runtime_error(message.toStdString()), Message(message)
    {
    }
    QString Message;
};

// A silent abort: stops the current action without a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QString()) {}
};

// A refusal that is news rather than a fault (a window this version does not have yet):
// shown with the information icon.
class EInformation : public Exception
{
public:
    explicit EInformation(const QString &message) : Exception(message) {}
};
