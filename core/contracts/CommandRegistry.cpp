/*
 * Maps command names to callables in one table shared by the whole program, so a caller can run a
 * command knowing only its name.
 */
#include "core/contracts/CommandRegistry.h"

#include "core/services/Service.h"

QHash<QString, CommandRegistry::Command> &CommandRegistry::commands()
{
    // Built on first use, so registering during static initialisation works.
    static QHash<QString, Command> map;
    return map;
}

void CommandRegistry::Register(const QString &Name, Command Run)
{
    commands().insert(Name, std::move(Run));
}

void CommandRegistry::Unregister(const QString &Name)
{
    commands().remove(Name);
}

bool CommandRegistry::Has(const QString &Name)
{
    const auto it = commands().constFind(Name);
    // An empty callable counts as absent.
    return it != commands().constEnd() && *it;
}

void CommandRegistry::Run(const QString &Name, QObject *Sender)
{
    if (!Has(Name))
        throw Exception(ServiceNotAvailableMessage(Name));
    // Copied: a command may register or remove commands while it runs.
    const Command run = commands().value(Name);
    run(Sender);
}
