/*
 * The first instance becomes DM; destruction closes the connections before clearing it.
 */
#include "core/datamodule/TDM.h"

TDM *DM = nullptr;

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    CloseConnections();
    if (DM == this)
        DM = nullptr;
}
