/*
 * Keeps tables keyed by class or command name, filled at registration and read when a window is
 * opened, refused or refreshed. Factories and captions are stored apart, so a caption can exist
 * for a class that has no factory. Opening by command takes two steps: commandForm gives the class
 * name, then create builds the window.
 */
#include "core/contracts/FormRegistry.h"

#include <algorithm>

FormRegistry &FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::registerForm(const QString &className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
}

bool FormRegistry::isRegistered(const QString &className) const
{
    return m_factories.contains(className);
}

QWidget *FormRegistry::create(const QString &className, QWidget *parent) const
{
    const auto it = m_factories.constFind(className);
    // An entry holding an empty std::function counts as missing, since calling it would throw
    // std::bad_function_call.
    if (it == m_factories.constEnd() || !*it)
        return nullptr;
    return (*it)(parent);
}

QStringList FormRegistry::classNames() const
{
    return m_factories.keys();
}

QString FormRegistry::notAvailableMessage(const QString &className)
{
    const QString caption = instance().caption(className).trimmed();
    if (caption.isEmpty())
        return QStringLiteral("Cette fenêtre n'est pas encore disponible dans cette version du programme.");
    return QStringLiteral("La fenêtre « %1 » n'est pas encore disponible dans cette version du programme.")
        .arg(caption);
}

void FormRegistry::declareWindows(std::initializer_list<WindowDeclaration> Windows)
{
    for (const WindowDeclaration &w : Windows) {
        const QString cls = QString::fromLatin1(w.Class);
        m_captions.insert(cls, QString::fromUtf8(w.Caption));
        // Without a command only the caption is recorded. A class listed twice for two commands
        // has its caption written again and gets one entry for each command.
        if (w.Command)
            m_commands.insert(QString::fromLatin1(w.Command), {cls, w.NavigatorIfOpened});
    }
}

void FormRegistry::declareRefresh(std::initializer_list<RefreshRule> Rules)
{
    for (const RefreshRule &r : Rules) {
        // A library registered again (each test case of a window) replaces its rules in place.
        const auto same = std::find_if(m_refresh.begin(), m_refresh.end(),
                                       [&r](const RefreshRule &o) { return qstrcmp(o.Class, r.Class) == 0; });
        // The copied rule keeps the Class pointer, not its text, so that string must outlive the
        // registry, as a literal does.
        if (same == m_refresh.end())
            m_refresh.push_back(r);
        else
            *same = r;
    }
}

QString FormRegistry::caption(const QString &className) const
{
    return m_captions.value(className);
}

QString FormRegistry::commandForm(const QString &command, bool *navigatorIfOpened) const
{
    const auto it = m_commands.constFind(command);
    // Written even for an unknown command, as false, so the caller's variable is never left unset.
    if (navigatorIfOpened)
        *navigatorIfOpened = it != m_commands.constEnd() && it->second;
    return it == m_commands.constEnd() ? QString() : it->first;
}

void FormRegistry::registerObject(const QString &className, ObjectFactory factory)
{
    m_objects.insert(className, std::move(factory));
}

QObject *FormRegistry::createObject(const QString &className, const QString &instanceName,
                                    QObject *owner) const
{
    QObject *o = nullptr;
    const auto it = m_objects.constFind(className);
    if (it != m_objects.constEnd() && *it)
        o = (*it)(owner);
    // Also reached when the factory itself returns nullptr, so the caller still gets an object.
    if (!o)
        o = new QObject(owner);
    if (o->objectName().isEmpty())
        o->setObjectName(instanceName);
    return o;
}

void FormRegistry::declareFamily(const QString &formClass, const QString &baseClass)
{
    if (formClass != baseClass)
        m_families.insert(formClass, baseClass);
}

QStringList FormRegistry::classChain(const QString &formClass) const
{
    QStringList chain;
    QString c = formClass;
    // The contains test ends a circular declaration: with A based on B and B on A, the chain from
    // A is A, B.
    while (!c.isEmpty() && !chain.contains(c)) {
        chain << c;
        c = m_families.value(c);
    }
    return chain;
}

bool FormRegistry::isOfClass(const QString &formClass, const QString &baseClass) const
{
    return classChain(formClass).contains(baseClass);
}

bool FormRegistry::formIsOfClass(const QString &formClass, const QObject *form, const char *baseClass) const
{
    // Declared families are tried first; without a form they alone decide.
    return isOfClass(formClass, QString::fromLatin1(baseClass)) || (form && form->inherits(baseClass));
}
