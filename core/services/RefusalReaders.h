#pragma once

#include <QString>

#include <functional>

class QObject;

// The windows that look again at what they show when the operator is about to read a refusal
// (a line refused because its document was deleted on another workstation): a reader may put
// its own text in place of the refusal's and bring its window back in step with the folder.
// The application's exception handler passes each refusal through them before it shows it.
namespace RefusalReaders
{
// Reader: the text to show instead of Text, or Text itself. It lives as long as Owner.
using Reader = std::function<QString(const QString &Text)>;
void Add(QObject *Owner, Reader R);
QString Read(const QString &Text);
} // namespace RefusalReaders
