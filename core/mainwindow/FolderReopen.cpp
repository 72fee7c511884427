#include "core/mainwindow/FolderReopen.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "core/services/Service.h"
#include "core/services/Session.h"
#include "core/session/Rights.h"
#include "platform/Guard.h"
#include "platform/ServerLoss.h"
#include "platform/data/StallWatch.h"

#include <QApplication>
#include <QKeyEvent>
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

// The home screen's keys while the folder waits to be opened again: the keys typed on after the
// message (a scanner's, an Enter meant for the window left) do not press its buttons; a button
// is for a deliberate click.
class HomeKeysAfterLoss : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride) &&
            ServerLossPending() && Watched->isWidgetType()) {
            const int key = static_cast<QKeyEvent *>(Event)->key();
            auto *w = static_cast<QWidget *>(Watched);
            QWidget *home = MF ? MF->findChild<TMenuFrame *>() : nullptr;
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && home &&
                (w == home || home->isAncestorOf(w)))
                return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

void homeTakesNoKeys()
{
    static HomeKeysAfterLoss *filter = nullptr;
    if (!filter) {
        filter = new HomeKeysAfterLoss(qApp);
        qApp->installEventFilter(filter);
    }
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
    homeTakesNoKeys();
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
            if (MF && ServerLossPending()) {
                MF->MenuPrincipal();
                homeTakesNoKeys();
            }
        },
        Qt::QueuedConnection);
    return true;
}

bool WindowRefusedAfterLoss()
{
    if (!MF || !DataSetsOpen || !ServerLossPending())
        return false;
    // Said for the first window asked for after this loss; the others find the home screen's
    // message line saying it already.
    static int saidFor = -1;
    const bool say = std::exchange(saidFor, ServerLossesTold()) != ServerLossesTold();
    if (!isHome(CurrentSheet))
        MF->MenuPrincipal();
    showReopen(true);
    homeTakesNoKeys();
    if (say)
        ShowMsg(QStringLiteral("Cette fenêtre ne peut pas s'ouvrir : la connexion au serveur de la base de "
                               "données a été perdue.\rUne fois le serveur revenu, cliquez sur « Rouvrir le "
                               "dossier » de l'écran d'accueil, puis ouvrez-la de nouveau."));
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
