/*
 * Registers form classes with the FormRegistry singleton, each under its class name with a small
 * factory. No form is built here: a widget comes into being when its factory is called.
 */
#include "core/OptionsForms.h"

#include "core/Entreprise.h"
#include "core/FormRegistry.h"
#include "core/Options.h"
#include "core/SQLEditor.h"
#include "core/TCasseF.h"
#include "core/TMP_F.h"
#include "core/TTarifsF.h"
#include "core/TTaxesF.h"

void registerOptionsForms()
{
    FormRegistry &r = FormRegistry::instance();
    // The string is the key under which the form is asked for, so it must stay equal to the name
    // callers use. The parent is supplied at creation, and by Qt's rule it then owns the form.
    r.registerForm(QStringLiteral("TOptionsF"), [](QWidget *parent) { return new TOptionsF(parent); });
    r.registerForm(QStringLiteral("TEntrepriseF"), [](QWidget *parent) { return new TEntrepriseF(parent); });
    r.registerForm(QStringLiteral("TCasseF"), [](QWidget *parent) { return new TCasseF(parent); });
    r.registerForm(QStringLiteral("TTarifsF"), [](QWidget *parent) { return new TTarifsF(parent); });
    r.registerForm(QStringLiteral("TTaxesF"), [](QWidget *parent) { return new TTaxesF(parent); });
    r.registerForm(QStringLiteral("TMP_F"), [](QWidget *parent) { return new TMP_F(parent); });
    r.registerForm(QStringLiteral("TFEditors"), [](QWidget *parent) { return new TFEditors(parent); });
}
