#pragma once

#include "core/contracts/RefreshRules.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

// The business libraries never see each other: a window of one subsystem is opened from
// another by its form-class name ("TVAC", "TBLF", ...). Each library registers a factory
// for its forms at start-up; a name without a factory is a window that is not available
// in this build.
class FormRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static FormRegistry &instance();

    void registerForm(const QString &className, Factory factory);
    // The usual factory: the form built on its parent alone.
    template <class Form> void registerForm(const QString &className)
    {
        registerForm(className, [](QWidget *parent) -> QWidget * { return new Form(parent); });
    }
    bool isRegistered(const QString &className) const;
    // nullptr when the class is not registered.
    QWidget *create(const QString &className, QWidget *parent) const;
    QStringList classNames() const;

    // Long-lived objects the main routine creates by class name (data modules and the
    // application-wide forms of other libraries).
    using ObjectFactory = std::function<QObject *(QObject *owner)>;
    void registerObject(const QString &className, ObjectFactory factory);
    // A placeholder object named `instanceName` when the class is not registered.
    QObject *createObject(const QString &className, const QString &instanceName, QObject *owner) const;

    // What a window declares where its library registers it, for the main window to read: its
    // French caption (UTF-8) and a command that opens it (NavigatorIfOpened: the navigator is
    // bound once the window opened only). A command is a ribbon or menu command that only opens
    // the window, or a command of the main window or its home screen that opens it among other
    // work (a home-screen button, the partners' check, a report item, a modal form): the main
    // window names every business window by its command, never by its class. A window opened by
    // several commands is declared once for each. A caption may be declared for a window the
    // build does not offer: its refusal names it.
    struct WindowDeclaration {
        const char *Class;
        const char *Caption;
        const char *Command = nullptr;
        bool NavigatorIfOpened = false;
    };
    void declareWindows(std::initializer_list<WindowDeclaration> Windows);
    // Empty when the window declared none.
    QString caption(const QString &className) const;
    // The form a ribbon command opens; empty for a command that opens none.
    QString commandForm(const QString &command, bool *navigatorIfOpened = nullptr) const;

    // What the tab manager re-reads for the windows of these classes (core/contracts/RefreshRules.h);
    // one rule a class, a class declared again keeps its place.
    void declareRefresh(std::initializer_list<RefreshRule> Rules);
    // Every rule declared, in the order of declaration.
    const std::vector<RefreshRule> &refreshRules() const { return m_refresh; }

    // The French refusal for a window whose subsystem has not registered it, naming the
    // window by its caption; thrown as an EInformation (news, not a fault).
    static QString notAvailableMessage(const QString &className);

    // Families of form classes: a variant built on a base form (TClientsF on TTiersF), so
    // that the tab manager's rules of the base apply to its variants.
    void declareFamily(const QString &formClass, const QString &baseClass);
    // True when formClass is baseClass or one of its variants (at any depth).
    bool isOfClass(const QString &formClass, const QString &baseClass) const;
    // formClass, then its base, then the base's base ...
    QStringList classChain(const QString &formClass) const;
    // True when the window of sheet class formClass (the form itself, when given, by its
    // C++ classes too) is of class baseClass.
    bool formIsOfClass(const QString &formClass, const QObject *form, const char *baseClass) const;

private:
    QHash<QString, QString> m_families;
    QHash<QString, Factory> m_factories;
    QHash<QString, ObjectFactory> m_objects;
    QHash<QString, QString> m_captions;
    QHash<QString, QPair<QString, bool>> m_commands; // command: form, navigator once opened
    std::vector<RefreshRule> m_refresh;
};
