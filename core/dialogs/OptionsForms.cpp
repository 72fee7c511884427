/*
 * Makes the options, company identity and SQL editor forms known to the form registry. Captions
 * are declared for the first two, with a command for the identity form; then each class name gets
 * a factory that creates the form on the parent it is given.
 */
#include "core/dialogs/OptionsForms.h"

#include "core/datamodule/Entreprise.h"
#include "core/contracts/FormRegistry.h"
#include "core/dialogs/Options.h"
#include "core/dialogs/SQLEditor.h"

void registerOptionsForms()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TEntrepriseF", "Identification de l'entreprise", "MonEntrepriseClick"},
         {"TOptionsF", "Options générales ..."}});
    FormRegistry &r = FormRegistry::instance();
    r.registerForm(QStringLiteral("TOptionsF"), [](QWidget *parent) { return new TOptionsF(parent); });
    r.registerForm(QStringLiteral("TEntrepriseF"), [](QWidget *parent) { return new TEntrepriseF(parent); });
    r.registerForm(QStringLiteral("TFEditors"), [](QWidget *parent) { return new TFEditors(parent); });
}
