#include "sales/fleet/DataMissions.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"

#include <climits>

TMissionsData::TMissionsData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    // The year's bounds are bound, never pasted into the text.
    const Triplet t = AddDataSet(
        QStringLiteral("Missions"),
        QStringLiteral(
            "SELECT *\rFROM MISSIONS\rWHERE (OPDATE BETWEEN :DEBUT AND :FIN)\rAND   (CODE>=:DEPUIS)\rORDER "
            "BY CODE"),
        TDM::ppRandomKeys, false);
    QMissions = t.Query;
    Missions = t.Data;
    dsMissions = t.Source;
    Missions->BeforePost = [this](TDataSet *D) { MissionsBP(D); };
    // A mission names its customer, route and goods: the required-field check refuses it
    // without them, by the names the sheet shows.
    Missions->AfterOpen = [](TDataSet *D) {
        for (auto [name, label] :
             {std::pair{"CLIENT", "Client"}, {"ITINERAIRE", "Itinéraire"}, {"PRODUIT", "Marchandise"}}) {
            TField *f = D->FieldByName(QString::fromLatin1(name));
            f->setRequired(true);
            f->setDisplayLabel(QString::fromUtf8(label));
        }
        // Missions are dated within the open fiscal year.
        if (TField *date = D->FieldByName(QStringLiteral("OPDATE")); !date->OnChange)
            HoldInFiscalYear(date);
    };
    Missions->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime()));
    };
}

namespace
{
// How many of the year's last missions the window reads before showing the last one.
constexpr int FirstRead = 100;
} // namespace

void TMissionsData::OpenBE()
{
    // The year's last mission (the largest key) is among the missions from the smallest key of
    // the year's latest ones by date, which the date index gives without reading the year.
    const QVariant from = SelectValue(
        TDM::SQLConName,
        QStringLiteral(
            "SELECT MIN(CODE) FROM (SELECT FIRST %1 CODE FROM MISSIONS WHERE OPDATE BETWEEN ? AND ? "
            "ORDER BY OPDATE DESC, NUMERO DESC)")
            .arg(FirstRead),
        {QDateTime(FiscalYearStart(), QTime()), QDateTime(FiscalYearEnd(), QTime(23, 59, 59))});
    open(from);
    // Fewer than a first read's worth: the year is whole anyway.
    m_wholeYear = from.isNull() || Missions->RecordCount() < FirstRead;
}

void TMissionsData::open(const QVariant &From)
{
    WirePostingHandlers();
    Missions->Close();
    QMissions->ParamByName(QStringLiteral("DEBUT"))->setValue(QDateTime(FiscalYearStart(), QTime()));
    QMissions->ParamByName(QStringLiteral("FIN"))->setValue(QDateTime(FiscalYearEnd(), QTime(23, 59, 59)));
    QMissions->ParamByName(QStringLiteral("DEPUIS"))->setValue(From.isNull() ? QVariant(INT_MIN) : From);
    Missions->Open();
    Missions->Last();
}

bool TMissionsData::ReadWholeYear(bool Again)
{
    if (m_wholeYear && !Again)
        return false;
    // What was typed is kept, as any move keeps it.
    if (Missions->State() == dsEdit || Missions->State() == dsInsert)
        Missions->Post();
    const QVariant code =
        Missions->IsEmpty() ? QVariant() : Missions->FieldByName(QStringLiteral("CODE"))->Value();
    open(QVariant());
    m_wholeYear = true;
    if (code.isValid())
        Missions->Locate(QStringLiteral("CODE"), code);
    return true;
}

bool TMissionsData::LocateInYear(const QString &Field, const QVariant &Value)
{
    if (Missions->Locate(Field, Value))
        return true;
    return ReadWholeYear() && Missions->Locate(Field, Value);
}

int TMissionsData::NextNUMERO()
{
    return NextNumber(QStringLiteral("MISSIONS"), QStringLiteral("PREFIXE=?"), {OpenFiscalYear()});
}

void TMissionsData::MissionsBP(TDataSet *D)
{
    // A new mission saved by moving away from it (not by the post action, which sets the typed
    // number) takes the next number of its year rather than none.
    if (D->FieldByName(QStringLiteral("NUMERO"))->IsNull())
        D->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(NextNUMERO());
    if (!D->FieldByName(QStringLiteral("PREFIXE"))->IsNull())
        return;
    D->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
    D->FieldByName(QStringLiteral("PREFIXE"))->setAsInteger(OpenFiscalYear());
    D->FieldByName(QStringLiteral("CODE"))->setAsInteger(NextKey(QStringLiteral("MISSIONS")));
}

void TMissionsData::PostMission(int Typed)
{
    if (Missions->State() == dsBrowse)
        Missions->Edit();
    Missions->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(Typed < 2 ? 1 : Typed);
    Missions->Post();
}
