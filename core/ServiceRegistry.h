#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QWidget;

// Services that the main window and the home screen call in parts of the program built
// elsewhere (the data module, sign-in, folder dialogs, copies, the business windows).
// The part that owns a service registers it by name at start-up; the caller goes through
// here, so that neither side includes the other. A service not registered yet is a
// function not available in this build: Call() refuses it in French.
//
// Names in use (arguments -> result):
//   Data module and sign-in
//     "TDM.CloseDataSets"          ()                       sign out
//     "TDM.TestMe"                 ()                       connect, check, sign in
//     "TDM.Enregistre"             (QString file)  -> bool  (else DM->Enregistre)
//     "TDM.GetRS"                  ()              -> QString company name as plain text
//     "ApplyFormLook"              (QObject*)
//     "FocusAndSelect"             (QWidget*)
//     "DetachDataControls"         (QObject *form)  before a window closes
//     "CloseFormDataSets"          (QObject *form)  clears its handlers, closes its datasets
//     "RunSqlScript"               (QString script, QString log, QObject *progressLabel)
//   Administration (folders, fiscal years, users)
//     "ChooseFiscalYear", "SelectServerFolder", "SearchCompanyFolders",
//     "SelectCompanyFolder", "OpenNewCompanyWizard"   ()
//     "ChangeUserPassword"         (int user, int agent)
//   Business windows: "<Class>.<Method>" with the form first, e.g.
//     "TVAC.RefreshData" (QWidget*), "TVAC.LoadProperties" (QWidget*),
//     "TBLF.PostBL" (QWidget*, int numero), "TFDevis.PostDevis" (QWidget*),
//     "TFDevis.IsConverted" (QWidget*) -> bool, "TSaisiePrixF.MAJ" (QWidget*, int produit),
//     "TBEmballageF.NavigatorExecute" (QWidget*, int index) ... (see TMF_Refresh.cpp)
class ServiceRegistry
{
public:
    using Service = std::function<QVariant(const QVariantList &args)>;

    static void Register(const QString &name, Service service);
    static void Unregister(const QString &name);
    static bool Has(const QString &name);

    // Runs the service; raises the French "not available" refusal when it is missing.
    static QVariant Call(const QString &name, const QVariantList &args = {});
    // Runs the service when it is registered; false (and nothing done) otherwise.
    static bool TryCall(const QString &name, const QVariantList &args = {}, QVariant *result = nullptr);

    static QString NotAvailableMessage(const QString &name);

    // Form methods: "<Class>.<Method>" is looked up for the form's own class first, then
    // for each family it belongs to (TClientsF, then TTiersF), so a family registers its
    // method once. Returns false when no class of the form offers the method.
    static bool CallFormMethod(QWidget *form, const QString &formClass, const QString &method,
                               const QVariantList &args = {}, QVariant *result = nullptr);

    // Families of form classes: a variant built on a base form (TClientsF on TTiersF).
    static void DeclareFamily(const QString &formClass, const QString &baseClass);
    // True when formClass is baseClass or one of its variants (at any depth). A form
    // object also matches when its C++ class inherits a class of that name.
    static bool IsOfClass(const QString &formClass, const QString &baseClass);
    static QStringList ClassChain(const QString &formClass);

private:
    static QHash<QString, Service> &services();
    static QHash<QString, QString> &families();
};

// A form (or any object) handed to a service, and back.
QVariant ObjectArg(QObject *object);
QObject *ObjectFromArg(const QVariant &arg);
QWidget *WidgetFromArg(const QVariant &arg);
