#include "sales/fleet/Register.h"

#include "core/contracts/FormRegistry.h"
#include "sales/fleet/Chauffeurs.h"
#include "sales/fleet/FactureTPM.h"
#include "sales/fleet/Flotte.h"
#include "sales/fleet/Missions.h"
#include "sales/fleet/PT.h"
#include "sales/fleet/Parcours.h"
#include "sales/fleet/TC.h"

template <class F> static void form(const char *Name)
{
    FormRegistry::instance().registerForm(QString::fromLatin1(Name),
                                          [](QWidget *p) -> QWidget * { return new F(p); });
}

void registerFleet()
{
    form<TFChauffeurs>("TFChauffeurs");
    form<TFlotteF>("TFlotteF");
    form<TPTF>("TPTF");
    form<TTCF>("TTCF");
    form<TFParcours>("TFParcours");
    form<TMissions>("TMissions");
    form<TTPMF>("TTPMF");
}
