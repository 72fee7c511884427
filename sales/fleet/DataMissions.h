#pragma once

#include "core/datamodule/DataFrame.h"

// The data of the mission window: the missions of the open fiscal year, their numbering per
// year (PREFIXE) and their keys.
class TMissionsData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TMissionsData(QObject *parent = nullptr);

    // Reads the missions of the open fiscal year, the last one current. The year's last missions
    // come first; the earlier ones are read when the operator goes back to them (ReadWholeYear).
    void OpenBE();
    // Reads the rest of the year when only its last missions are held (Again: the whole year
    // read again in any case), the current mission kept. False when nothing was read.
    bool ReadWholeYear(bool Again = false);
    bool HoldsWholeYear() const { return m_wholeYear; }
    // Goes to the mission of a field's value, reading the rest of the year when it is not among
    // the missions held.
    bool LocateInYear(const QString &Field, const QVariant &Value);
    // The largest number of the open year plus one; 1 when none.
    static int NextNUMERO();
    void MissionsBP(TDataSet *D);
    // Saves the current mission under the typed number (1 below 2).
    void PostMission(int Typed);

    TSQLQuery *QMissions = nullptr;
    TqoDataSet *Missions = nullptr;
    TDataSource *dsMissions = nullptr;

private:
    void open(const QVariant &From);
    bool m_wholeYear = true;
};
