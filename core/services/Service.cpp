#include "core/services/Service.h"

QString ServiceNotAvailableMessage(const QString &Name)
{
    return QStringLiteral("Cette fonction n'est pas encore disponible dans cette version du programme (%1).")
        .arg(Name);
}

#include "core/datamodule/Globals.h"
#include "core/services/ReportRunner.h"

QString DocumentReportFolder(const QString &Kind)
{
    return ExeFolder + QStringLiteral("Reports/") + Kind;
}
