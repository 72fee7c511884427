/*
 * Catches exceptions at the edge of Qt's code and turns them into text for the operator. Guarded
 * passes whatever it catches to HandleGuardedException, which gives it to the installed handler
 * or, without one, to the console. ExceptionText translates the message and passes it through
 * told, which lets a lost server be announced once until ServerLossMended is called. That state is
 * shared by the whole program.
 */
#include "platform/Guard.h"

#include "platform/ServerLoss.h"

#include "platform/Exceptions.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QDebug>

namespace
{
GuardHandler &handlerSlot()
{
    // A static inside the function is built on first use, so the handler can be set at any point
    // of start-up.
    static GuardHandler handler;
    return handler;
}
} // namespace

void SetGuardHandler(GuardHandler Handler)
{
    handlerSlot() = std::move(Handler);
}

const GuardHandler &CurrentGuardHandler()
{
    return handlerSlot();
}

void HandleGuardedException()
{
    // Outside a catch block there is no current exception, and the call does nothing.
    const std::exception_ptr e = std::current_exception();
    if (!e)
        return;
    const GuardHandler &handler = handlerSlot();
    if (handler) {
        try {
            handler(e);
        } catch (...) {
            qWarning("The exception handler failed while showing an error.");
        }
        return;
    }
    if (!IsAbort(e))
        qWarning().noquote() << ExceptionText(e);
}

bool Guarded(const std::function<void()> &Work)
{
    try {
        Work();
        return true;
    } catch (...) {
        HandleGuardedException();
        return false;
    }
}

bool IsAbort(std::exception_ptr e)
{
    // An exception_ptr shows its type only when rethrown; it must not be null.
    try {
        std::rethrow_exception(e);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

namespace
{
int &quietServerLoss()
{
    // A depth rather than a flag: when two QuietServerLoss objects overlap, the end of one leaves
    // 1 and the silence holds.
    static int depth = 0;
    return depth;
}

// A message the operator reads: the engine's known words in French, and nothing when the
// server's loss is to be kept quiet.
int &serverLossesTold()
{
    static int count = 0;
    return count;
}

bool &lossPending()
{
    static bool pending = false;
    return pending;
}

QString told(QString Text)
{
    // Asking for the text changes the state. The first loss returns its text, sets pending and
    // raises the count from 0 to 1; a second returns nothing and leaves 1. After ServerLossMended
    // the next loss is told and makes 2. Other texts pass unchanged.
    if (IsServerLossText(Text)) {
        if (QuietServerLoss::Active() || lossPending())
            return QString();
        lossPending() = true;
        ++serverLossesTold();
    }
    return Text;
}
} // namespace

bool ServerLossPending()
{
    return lossPending();
}

void ServerLossMended()
{
    lossPending() = false;
}

bool IsServerLoss(const std::exception &E)
{
    const auto *ex = dynamic_cast<const Exception *>(&E);
    // Looks at the message both as it stands and translated, without marking the loss as told.
    return ex && (IsServerLossText(ex->Message) || IsServerLossText(EngineTextInFrench(ex->Message)));
}

int ServerLossesTold()
{
    return serverLossesTold();
}

QuietServerLoss::QuietServerLoss()
{
    ++quietServerLoss();
}

QuietServerLoss::~QuietServerLoss()
{
    --quietServerLoss();
}

bool QuietServerLoss::Active()
{
    return quietServerLoss() > 0;
}

bool IsServerLossText(const QString &Text)
{
    // Recognition rests on these opening words, so a message reworded elsewhere would no longer
    // count as a loss.
    return Text.startsWith(QStringLiteral("La connexion au serveur de la base de données a été perdue")) ||
           Text.startsWith(QStringLiteral("Le serveur de la base de données ne répond plus"));
}

QString ExceptionText(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return QString();
    if (const auto *ex = dynamic_cast<const EDatabaseError *>(&e)) {
        // The engine's own words, when the operator meets them, are said in French.
        QString french = EngineTextInFrench(ex->Message);
        // Constraint wording is tried only when the engine translation finds nothing; if both are
        // empty the message is given as it came.
        if (french.isEmpty())
            french = ConstraintTextInFrench(ex->Message);
        return told(french.isEmpty() ? ex->Message : french);
    }
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) {
        // A message made of the engine's words (a statement's refusal passed on as it came):
        // the lost connection it tells is said in French too.
        const QString french = EngineTextInFrench(ex->Message);
        // Only a translated server loss replaces the message here; any other translation is
        // ignored.
        return told(IsServerLossText(french) && !IsServerLossText(ex->Message) ? french : ex->Message);
    }
    return QString::fromLocal8Bit(e.what());
}

QString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return ExceptionText(ex);
    } catch (...) {
        return QStringLiteral("Une erreur inattendue est survenue.");
    }
}
