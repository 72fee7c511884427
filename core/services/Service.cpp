/*
 * Builds the French refusal Service::Get() throws when nobody registered the service.
 */
#include "core/services/Service.h"

QString ServiceNotAvailableMessage(const QString &Name)
{
    return QStringLiteral("Cette fonction n'est pas encore disponible dans cette version du programme (%1).")
        .arg(Name);
}
