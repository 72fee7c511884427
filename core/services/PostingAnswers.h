#pragma once

#include <QString>

// What the data module needs of the operator while it saves: another value when the database
// already holds the one typed (a number, a code, a label), why such an answer is refused, and
// what becomes of a product typed again into a document that holds it already.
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
    // Whether a product already in the document is changed (4), added to its quantities (1)
    // or dropped (2, also when the question is closed without a choice).
    virtual int DuplicateLine() = 0;
};
