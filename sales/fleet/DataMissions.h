#pragma once

#include "core/DataFrame.h"

// The data of the mission window: the missions of the open fiscal year, their numbering per
// year (PREFIXE) and their keys.
class TMissionsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TMissionsData(QObject *parent = nullptr);

    // Reads the missions of the open fiscal year, the last one current.
    void OpenBE();
    // The largest number of the open year plus one; 1 when none.
    static int NextNUMERO();
    void MissionsBP(TDataSet *D);
    // Saves the current mission under the typed number (1 below 2).
    void PostMission(int Typed);

    TSQLQuery *QMissions = nullptr;
    TqoDataSet *Missions = nullptr;
    TDataSource *dsMissions = nullptr;
};
