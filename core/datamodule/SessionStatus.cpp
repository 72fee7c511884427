/*
 * Builds the one shared session announcer on the first call.
 */
#include "core/datamodule/SessionStatus.h"

TSessionStatus &TSessionStatus::instance()
{
    static TSessionStatus status;
    return status;
}
