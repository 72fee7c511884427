#pragma once

#include <QString>

// Begins the transaction of the operator action open on the connection (TActionTransaction,
// platform/data/SqlDataSet.h) again, when nothing was written in it yet: a transaction reads the
// folder as it stood when it began, so a write refused because another workstation changed the
// same row meanwhile can only succeed in a new one. False when no action is open there, when it
// wrote something already (that would be lost), or when the server refuses.
bool RenewActionTransaction(const QString &connectionName);
