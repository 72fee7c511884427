/*
 * Keeps two process-wide tables, services by name and base class by form class, and sends calls
 * through them. Call and TryCall run a service by its exact name, while CallFormMethod tries the
 * class names of a form in turn and runs the first "<Class>.<Method>" it finds. Registrations and
 * family declarations must precede the calls that rely on them.
 */
#include "core/ServiceRegistry.h"

#include "platform/Exceptions.h"

#include <QWidget>

// The map is built on first use, so registering works even from the initializer of another static
// object.
QHash<QString, ServiceRegistry::Service> &ServiceRegistry::services()
{
    static QHash<QString, Service> map;
    return map;
}

QHash<QString, QString> &ServiceRegistry::families()
{
    static QHash<QString, QString> map;
    return map;
}

void ServiceRegistry::Register(const QString &name, Service service)
{
    services().insert(name, std::move(service));
}

void ServiceRegistry::Unregister(const QString &name)
{
    services().remove(name);
}

// A name registered with an empty function counts as missing, so Call refuses it with the usual
// message instead of failing inside std::function.
bool ServiceRegistry::Has(const QString &name)
{
    const auto it = services().constFind(name);
    return it != services().constEnd() && *it;
}

QString ServiceRegistry::NotAvailableMessage(const QString &name)
{
    return QStringLiteral("Cette fonction n'est pas encore disponible dans cette version du programme (%1).")
        .arg(name);
}

QVariant ServiceRegistry::Call(const QString &name, const QVariantList &args)
{
    if (!Has(name))
        throw Exception(NotAvailableMessage(name));
    // Copied: a service may register or remove services while it runs.
    const Service service = services().value(name);
    return service(args);
}

bool ServiceRegistry::TryCall(const QString &name, const QVariantList &args, QVariant *result)
{
    if (!Has(name))
        return false;
    const Service service = services().value(name);
    const QVariant r = service(args);
    if (result)
        *result = r;
    return true;
}

// A class has one base: a later declaration replaces the earlier one.
void ServiceRegistry::DeclareFamily(const QString &formClass, const QString &baseClass)
{
    if (formClass != baseClass)
        families().insert(formClass, baseClass);
}

// With TClientsF declared on TTiersF, the result is TClientsF, TTiersF. The contains() test ends
// the walk when declarations form a loop.
QStringList ServiceRegistry::ClassChain(const QString &formClass)
{
    QStringList chain;
    QString c = formClass;
    while (!c.isEmpty() && !chain.contains(c)) {
        chain << c;
        c = families().value(c);
    }
    return chain;
}

bool ServiceRegistry::IsOfClass(const QString &formClass, const QString &baseClass)
{
    return ClassChain(formClass).contains(baseClass);
}

// The form becomes the first argument, so args {5} reach the service as {form, 5}. Declared
// families are tried before C++ base classes, nearest first, and `result` is left untouched when
// no class offers the method.
bool ServiceRegistry::CallFormMethod(QWidget *form, const QString &formClass, const QString &method,
                                     const QVariantList &args, QVariant *result)
{
    QStringList chain = ClassChain(formClass);
    // A form written as a C++ class hierarchy also finds its base classes' methods.
    if (form) {
        for (const QMetaObject *mo = form->metaObject(); mo; mo = mo->superClass()) {
            const QString name = QString::fromLatin1(mo->className());
            if (!chain.contains(name))
                chain << name;
        }
    }
    QVariantList full;
    full << ObjectArg(form);
    full << args;
    for (const QString &c : chain) {
        const QString name = c + QLatin1Char('.') + method;
        if (Has(name)) {
            const QVariant r = Call(name, full);
            if (result)
                *result = r;
            return true;
        }
    }
    return false;
}

QVariant ObjectArg(QObject *object)
{
    // Stored as QObject * whatever the object's class, since that is the type both readers below
    // ask for.
    return QVariant::fromValue(object);
}

QObject *ObjectFromArg(const QVariant &arg)
{
    return arg.value<QObject *>();
}

QWidget *WidgetFromArg(const QVariant &arg)
{
    return qobject_cast<QWidget *>(arg.value<QObject *>());
}
