/*
 * Keeps the process-wide dataset access pointer, without owning it.
 */
#include "core/datamodule/DataSetAccess.h"

namespace
{
DataSetAccess *g_access = nullptr;
}

DataSetAccess *DataSets()
{
    return g_access;
}

void SetDataSetAccess(DataSetAccess *access)
{
    g_access = access;
}
