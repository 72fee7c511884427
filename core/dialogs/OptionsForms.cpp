#include "core/dialogs/OptionsForms.h"

#include "core/datamodule/Entreprise.h"
#include "core/contracts/FormRegistry.h"
#include "core/dialogs/Options.h"
#include "core/reports/SQLEditor.h"
#include "core/dialogs/TCasseF.h"
#include "core/dialogs/TMP_F.h"
#include "core/dialogs/TTarifsF.h"
#include "core/dialogs/TTaxesF.h"

void registerOptionsForms()
{
    // The captions of the windows and the ribbon commands that open them.
    FormRegistry::instance().declareWindows(
        {{"TCasseF", "Autres types de sortie", "BtnEvacurationsClick"},
         {"TTarifsF", "Catégories de prix", "PriceCategoriesClick", true},
         {"TEntrepriseF", "Identification de l'entreprise", "MonEntrepriseClick"},
         {"TMP_F", "Modes de paiement"},
         {"TTaxesF", "Autres taxes"},
         {"TOptionsF", "Options générales ..."}});
    FormRegistry &r = FormRegistry::instance();
    r.registerForm(QStringLiteral("TOptionsF"), [](QWidget *parent) { return new TOptionsF(parent); });
    r.registerForm(QStringLiteral("TEntrepriseF"), [](QWidget *parent) { return new TEntrepriseF(parent); });
    r.registerForm(QStringLiteral("TCasseF"), [](QWidget *parent) { return new TCasseF(parent); });
    r.registerForm(QStringLiteral("TTarifsF"), [](QWidget *parent) { return new TTarifsF(parent); });
    r.registerForm(QStringLiteral("TTaxesF"), [](QWidget *parent) { return new TTaxesF(parent); });
    r.registerForm(QStringLiteral("TMP_F"), [](QWidget *parent) { return new TMP_F(parent); });
    r.registerForm(QStringLiteral("TFEditors"), [](QWidget *parent) { return new TFEditors(parent); });
}
