#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QObject;

// The ribbon's commands that do more than open a window (conversions of documents, the
// packaging return of a delivery note ...). Core keeps the ribbon's layout and the rights;
// a window declares the command that only opens it where it registers
// (FormRegistry::declareWindows), and a business library registers the commands whose work is
// its own, by the handler name the ribbon binds, in its register...Module(). A command that
// nobody registered is refused in French.
class CommandRegistry
{
public:
    // Sender: the button or menu item that ran the command (its Tag, its position for a
    // pop-up menu), or nullptr.
    using Command = std::function<void(QObject *Sender)>;

    static void Register(const QString &Name, Command Run);
    static void Unregister(const QString &Name);
    static bool Has(const QString &Name);
    // Runs the command; raises the French "not available" refusal when it is missing.
    static void Run(const QString &Name, QObject *Sender);

private:
    static QHash<QString, Command> &commands();
};
