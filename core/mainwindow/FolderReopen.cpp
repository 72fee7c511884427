#include "core/mainwindow/FolderReopen.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/session/Rights.h"
#include "platform/ServerLoss.h"
#include "platform/data/StallWatch.h"

#include <QMetaObject>
#include <QPointer>

namespace
{

// The window the operator worked in when the server was lost (its window number), 0 for none.
int &windowBeforeLoss()
{
    static int w = 0;
    return w;
}

bool isHome(const TqoTabsheet *Sheet)
{
    return Sheet && Sheet->Classe == QLatin1String("TMenuFrame");
}

void showReopen(bool Shown)
{
    if (!MF)
        return;
    SetNamedVisible(MF, QString::fromLatin1(ReopenFolderButton), Shown);
    SetNamedText(MF, QStringLiteral("eLabel"),
                 Shown
                     ? QStringLiteral("La connexion au serveur de la base de données a été perdue : une fois "
                                      "le serveur revenu, cliquez sur « Rouvrir le dossier ».")
                     : QString());
}

} // namespace

void ShowHomeAfterServerLoss()
{
    if (!MF || !ServerLossPending() || DbName.isEmpty())
        return;
    if (DataSetsOpen && !isHome(CurrentSheet))
        windowBeforeLoss() = CurrentSheet ? CurrentSheet->WTag : 0;
    // Both connections are let go of on this side: what still asks them (the home screen's lists)
    // fails at once instead of waiting on a server that does not answer.
    for (const QString &name : {TDM::SQLConName, TDM::I3CName})
        StallWatch::CutNow(name);
    showReopen(true);
    if (DataSetsOpen && !isHome(CurrentSheet))
        MF->MenuPrincipal();
}

bool WindowWaitsForFolder(TqoTabsheet *Sheet)
{
    if (!MF || !Sheet || isHome(Sheet) || !DataSetsOpen || !ServerLossPending())
        return false;
    windowBeforeLoss() = Sheet->WTag;
    // Once the tab row has settled on this tab: the home screen in its place.
    QMetaObject::invokeMethod(
        MF,
        [] {
            if (MF && ServerLossPending())
                MF->MenuPrincipal();
        },
        Qt::QueuedConnection);
    return true;
}

void ReopenFolderAfterLoss()
{
    const auto session = Service<ISession>::Find();
    if (!session || !session->ReopenFolder())
        return;
    showReopen(false);
    const int w = std::exchange(windowBeforeLoss(), 0);
    if (MF && w != 0 && DataSetsOpen)
        MF->SelectW(w);
}
