#include "sales/thirdparties/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/thirdparties/Delegates.h"
#include "sales/thirdparties/Groupes.h"
#include "sales/thirdparties/Partners.h"
#include "sales/thirdparties/Presences.h"
#include "sales/thirdparties/Tiers.h"
#include "sales/thirdparties/TiersKinds.h"

void registerThirdParties()
{
    FormRegistry &forms = FormRegistry::instance();
    // The seven third-party windows: one row of TiersKinds() each.
    for (const TTiersKind &k : TiersKinds()) {
        const int kind = k.Kind;
        forms.registerForm(QString::fromLatin1(k.ClassName),
                           [kind](QWidget *p) -> QWidget * { return new TTiersF(kind, p); });
    }
    forms.registerForm(QStringLiteral("TGroupesF"), [](QWidget *p) -> QWidget * { return new TGroupesF(p); });
    forms.registerForm(QStringLiteral("TDelCom"), [](QWidget *p) -> QWidget * { return new TDelCom(p); });
    forms.registerForm(QStringLiteral("TFDepots"), [](QWidget *p) -> QWidget * { return new TFDepots(p); });
    forms.registerForm(QStringLiteral("TFPresences"),
                       [](QWidget *p) -> QWidget * { return new TFPresences(p); });
    forms.registerForm(QStringLiteral("TPartnersF"),
                       [](QWidget *p) -> QWidget * { return new TPartnersF(p); });
}
