/*
 * Holds the data behind an invoice for transport missions: the year's headers in Facture, the
 * missions on the current invoice in DF, and the client's missions still to be invoiced in
 * Missions. DF and Missions read the same table, and the procedure FACTURER_MISSION moves a
 * mission between them by setting or clearing its invoice. OpenBL comes first, then OpenDF and
 * OpenMissions follow the current header. Changes made by the procedure show only after the data
 * sets are read again, and a failed call leaves its message in Refusal.
 */
#include "sales/fleet/DataFTPM.h"

#include "components/qoDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"
#include "sales/fleet/FleetFinder.h"

TFTPMData::TFTPMData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    Triplet t =
        AddDataSet(QStringLiteral("Facture"),
                   QStringLiteral("SELECT *\rFROM FACTURE\rWHERE (OPDATE BETWEEN :DEBUT AND :FIN)\rAND   "
                                  "(NATURE=1)\rORDER BY CODE"),
                   TDM::ppIncrementedKeys, false);
    QFacture = t.Query;
    Facture = t.Data;
    dsFacture = t.Source;
    Facture->BeforePost = [this](TDataSet *D) { FactureBeforePost(D); };
    // Invoices are dated within the open fiscal year.
    Facture->AfterOpen = [](TDataSet *D) {
        // AfterOpen runs at each reopening, so a date field that already has a handler is left as
        // it is.
        if (TField *date = D->FieldByName(QStringLiteral("OPDATE")); !date->OnChange)
            HoldInFiscalYear(date);
    };
    Facture->OnNewRecord = [](TDataSet *D) {
        // CODE 0 marks a header without a key yet; FactureBeforePost replaces it. NUMERO is left
        // null for the same purpose.
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(0);
        D->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(2147483647);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("COMMERCIAL"))->setAsInteger(UserCode);
        D->FieldByName(QStringLiteral("PREFIXE"))->setAsInteger(OpenFiscalYear());
        D->FieldByName(QStringLiteral("OPDATE"))->setAsDateTime(QDateTime(WorkingDate(), QTime()));
    };
    t = AddDataSet(QStringLiteral("DF"), QStringLiteral("SELECT *\rFROM MISSIONS\rWHERE FACTURE=:FACTURE"),
                   TDM::ppRandomKeys, false);
    QDF = t.Query;
    DF = t.Data;
    dsDF = t.Source;
    t = AddDataSet(
        QStringLiteral("Missions"),
        QStringLiteral("SELECT *\r\nFROM MISSIONS\r\nWHERE (FACTURE IS NULL)\r\nAND (NATURE=0)\r\nAND "
                       "(CLIENT=:CLIENT)"),
        TDM::ppRandomKeys, false);
    QMissions = t.Query;
    Missions = t.Data;
    dsMissions = t.Source;
    // On the invoice a mission's price and the customer's references may be corrected; the
    // rest of the mission is the mission window's.
    DF->AfterOpen = [](TDataSet *D) {
        for (TField *f : D->Fields())
            if (f->FieldKind() == fkData)
                f->setReadOnly(f->FieldName() != QLatin1String("PUHT") &&
                               f->FieldName() != QLatin1String("FC") &&
                               f->FieldName() != QLatin1String("DATE_FC"));
    };
    // Both mission lists show the labels of the route, goods, loading type, driver and vehicle.
    for (TqoDataSet *d : {DF, Missions}) {
        AddMissionLabels(d);
        d->OnCalcFields = [](TDataSet *D) { MissionLabels(D); };
    }
}

void TFTPMData::OpenBL()
{
    WirePostingHandlers();
    // A changed mission on the invoice is saved at once and the totals re-read.
    DF->AfterPost = [this](TDataSet *D) {
        DM->SAUVEGARDE(D);
        RefreshFacture();
    };
    // A header still being edited is dropped, not saved, before the list is read again.
    if (Facture->State() == dsEdit || Facture->State() == dsInsert)
        Facture->Cancel();
    Facture->Close();
    QFacture->ParamByName(QStringLiteral("DEBUT"))->setValue(QDateTime(FiscalYearStart(), QTime()));
    QFacture->ParamByName(QStringLiteral("FIN"))->setValue(QDateTime(FiscalYearEnd(), QTime(23, 59, 59)));
    Facture->Open();
    // The rows are ordered by CODE, so this selects the invoice with the highest key.
    Facture->Last();
}

// Counts only invoices whose PREFIXE is the open fiscal year, the value OnNewRecord gives a new
// header, so each year has its own sequence.
int TFTPMData::NumeroMax()
{
    return NextNumber(QStringLiteral("FACTURE"), QStringLiteral("PREFIXE=?"), {OpenFiscalYear()});
}

int TFTPMData::CODEMax()
{
    const int k = NextKey(QStringLiteral("FACTURE"));
    // 0 can't be used as a key because it means "not assigned yet" in FactureBeforePost; both -1
    // and 0 therefore become 1, while 5 stays 5.
    return (k == -1 || k == 0) ? 1 : k;
}

void TFTPMData::FactureBeforePost(TDataSet *D)
{
    // A new invoice saved by moving away from it takes the next number of its year.
    if (D->FieldByName(QStringLiteral("NUMERO"))->IsNull())
        D->FieldByName(QStringLiteral("NUMERO"))->setAsInteger(NumeroMax());
    if (D->FieldByName(QStringLiteral("CODE"))->AsInteger() == 0)
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(CODEMax());
}

// A typed number counts only for a new header, and 0 or less asks for the next one. An edited
// header keeps its number, and outside an edit nothing happens. NUMERO is filled before Post, so
// FactureBeforePost finds it set and leaves it.
void TFTPMData::PostHeader(int TypedNumber)
{
    if (Facture->State() == dsInsert)
        Facture->FieldByName(QStringLiteral("NUMERO"))
            ->setAsInteger(TypedNumber > 0 ? TypedNumber : NumeroMax());
    if (Facture->State() == dsEdit || Facture->State() == dsInsert)
        Facture->Post();
}

static void reopen(TqoDataSet *D, TSQLQuery *Q, const QString &Param, const QVariant &V)
{
    D->Close();
    Q->ParamByName(Param)->setValue(V);
    D->Open();
}

void TFTPMData::OpenDF()
{
    // With no invoice, -1 is bound in place of a key, so the lines of the former invoice don't
    // remain.
    const QVariant code =
        Facture->IsEmpty() ? QVariant(-1) : Facture->FieldByName(QStringLiteral("CODE"))->Value();
    reopen(DF, QDF, QStringLiteral("FACTURE"), code);
}

void TFTPMData::OpenMissions()
{
    const QVariant client =
        Facture->IsEmpty() ? QVariant(-1) : Facture->FieldByName(QStringLiteral("CLIENT"))->Value();
    reopen(Missions, QMissions, QStringLiteral("CLIENT"), client);
}

// Which arguments are null selects the action. Mission and invoice put one mission on the invoice;
// invoice and client, with a null mission, put on all those of the client. A mission alone is
// released, and an invoice alone releases all its missions. Returns false on failure, with the
// reason in Refusal.
bool TFTPMData::FacturerMission(const QVariant &Mission, const QVariant &Fact, const QVariant &Client)
{
    TStoredProc p;
    p.setConnectionName(TDM::SQLConName);
    p.setStoredProcName(QStringLiteral("FACTURER_MISSION"));
    p.Close();
    Refusal.clear();
    try {
        p.Params().CreateParam(QStringLiteral("MISSION"))->setValue(Mission);
        p.Params().CreateParam(QStringLiteral("FACTURE"))->setValue(Fact);
        p.Params().CreateParam(QStringLiteral("CLIENT"))->setValue(Client);
        p.ExecProc();
    } catch (const Exception &E) {
        p.Close();
        TranslateKnownError(E.Message);
        // The translated message is preferred and the raw one is the fallback. PendingMessage is
        // then emptied so that it isn't shown again for a later operation.
        Refusal = PendingMessage.isEmpty() ? E.Message : PendingMessage;
        PendingMessage.clear();
        return false;
    }
    return true;
}

bool TFTPMData::InvoiceMission()
{
    if (!Missions->Active() || Missions->IsEmpty())
        return false;
    // A new header has CODE 0 until it is posted, and the procedure needs the real key. The header
    // therefore stays saved even if the mission is then refused.
    PostHeader(0);
    const QVariant mission = Missions->FieldByName(QStringLiteral("CODE"))->Value();
    if (!FacturerMission(mission, Facture->FieldByName(QStringLiteral("CODE"))->Value(), 0))
        return false;
    RefreshFacture();
    OpenMissions();
    OpenDF();
    return true;
}

bool TFTPMData::InvoiceAll()
{
    if (!Missions->Active() || Missions->IsEmpty())
        return false;
    // Posted first for the same reason as in InvoiceMission: the key must exist before missions
    // are attached to it.
    PostHeader(0);
    if (!FacturerMission(QVariant(), Facture->FieldByName(QStringLiteral("CODE"))->Value(),
                         Facture->FieldByName(QStringLiteral("CLIENT"))->Value()))
        return false;
    RefreshFacture();
    OpenMissions();
    OpenDF();
    return true;
}

bool TFTPMData::HasMissionLine() const
{
    return DF->Active() && !DF->IsEmpty();
}

bool TFTPMData::DeleteLine()
{
    if (!HasMissionLine())
        return false;
    const int row = DF->RecNo();
    if (!FacturerMission(DF->FieldByName(QStringLiteral("CODE"))->Value(), QVariant(), QVariant()))
        return false;
    RefreshFacture();
    OpenDF();
    if (!DF->IsEmpty())
        DF->MoveBy(qMin(row, DF->RecordCount()) - DF->RecNo());
    return true;
}

bool TFTPMData::DeleteAllDetails()
{
    if (Facture->IsEmpty())
        return false;
    if (!FacturerMission(QVariant(), Facture->FieldByName(QStringLiteral("CODE"))->Value(), QVariant()))
        return false;
    OpenDF();
    return true;
}

void TFTPMData::RefreshFacture()
{
    // Skipped during an edit or insert, where reading the record again would conflict with values
    // not yet posted.
    if (Facture->State() == dsBrowse && !Facture->IsEmpty())
        Facture->RefreshRecord();
}

void TFTPMData::DeleteInvoice()
{
    if (!Facture->Active() || Facture->IsEmpty())
        return;
    // A header never posted has nothing in the database to release or delete, so cancelling it is
    // enough.
    if (Facture->State() == dsInsert) {
        Facture->Cancel();
        return;
    }
    const QVariant code = Facture->FieldByName(QStringLiteral("CODE"))->Value();
    // Its missions are released with the header, or neither.
    ExecuteInOneTransaction({{QStringLiteral("EXECUTE PROCEDURE FACTURER_MISSION(NULL, ?, NULL)"), {code}},
                             {QStringLiteral("DELETE FROM FACTURE\nWHERE CODE=?"), {code}}});
    const int rec = Facture->RecNo();
    Facture->Refresh();
    // Keeps the place in the list: deleting row 7 of 7 selects row 6, the new last one. OpenDF
    // then reads the missions of the invoice that became current.
    if (rec > 1 && !Facture->IsEmpty())
        Facture->setRecNo(qMin(rec, Facture->RecordCount()));
    OpenDF();
}
