#pragma once

#include <QString>

// What the data module needs of the operator while it saves: another value when the database
// already holds the one typed (a number, a code, a label), and why such an answer is refused.
// The data module asks nothing itself; the main window registers the questions at start.
// Without them, every question is taken as cancelled: the change is refused in French and
// nothing is written.
class IPostingAnswers
{
public:
    static constexpr const char *ServiceName = "PostingAnswers";
    virtual ~IPostingAnswers() = default;
    // Value holds the value refused and receives the one typed; false when cancelled.
    virtual bool NewValue(const QString &Question, QString &Value) = 0;
    // Why an answer is refused, before the question is asked again.
    virtual void RefuseAnswer(const QString &Text) = 0;
};
