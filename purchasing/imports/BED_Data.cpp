/*
 * Holds the disbursement notes in one data set, with the search criteria in a second one kept in
 * memory. ResetCriteria() writes the criteria row and FindCriteria() opens the notes from it
 * through a query template, so they run in that order. Names and amounts are calculated fields
 * worked out for each record. Storing goes through PostBED(), which numbers a new note; the
 * handler run before each post then adds defaults, checks the required fields and applies the
 * lock.
 */
#include "purchasing/imports/BED_Data.h"
#include "purchasing/imports/FormTools.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataSet.h"

#include <QDateTime>

using namespace PurchaseForms;

namespace
{
} // namespace

TBEDData::TBEDData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet bed =
        AddDataSet(QStringLiteral("BED"), QStringLiteral("SELECT *\nFROM BED"), TDM::ppRandomKeys);
    QBE = bed.Query;
    BED = bed.Data;
    dsBED = bed.Source;
    // These fields are not read from the table: BEDCalcFields() computes them for each record, and
    // the list and the form show them like the others.
    BED->AddField(QStringLiteral("TTC"), ftFloat, 0, fkCalculated);
    BED->AddField(QStringLiteral("Prestataire"), ftString, 300, fkCalculated);
    BED->AddField(QStringLiteral("Destinataire"), ftString, 300, fkCalculated);
    BED->AddField(QStringLiteral("Débours"), ftString, 300, fkCalculated);
    BED->AddField(QStringLiteral("EtabliPar"), ftString, 100, fkCalculated);
    BED->AddField(QStringLiteral("eDocument"), ftString, 15, fkCalculated);
    BED->BeforePost = [this](TDataSet *D) { BEDBeforePost(D); };
    BED->OnCalcFields = [this](TDataSet *D) { BEDCalcFields(D); };

    // Has fields but no query. ResetCriteria() must call CreateDataSet() before a row can be
    // written.
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    for (const char *f : {"CLIENT", "FOURNISSEUR", "CHARGE", "CX", "DCX", "FCX", "ACX", "CB", "UID"})
        Criteria->FieldDefs() << TFieldDef(QString::fromLatin1(f), ftInteger);
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
}

TBEDData::~TBEDData() = default;

int TBEDData::NextNumber()
{
    // Numbers are counted within one fiscal year, so two years can hold the same NUMERO. CODE is
    // the key that tells such notes apart.
    return TDataFrame::NextNumber(QStringLiteral("BED"), QStringLiteral("(EXERCICE=?)"), {CurrentYear});
}

void TBEDData::PostBED(int I)
{
    if (BED->State() == dsInsert) {
        F(BED, "NUMERO")->setAsInteger(I < 1 ? NextNumber() : I);
        F(BED, "CODE")->setAsInteger(RandomKey());
    }
    if (BED->State() == dsInsert || BED->State() == dsEdit)
        BED->Post();
}

int TBEDData::EditLockReasonBED()
{
    return DocumentLockReason(BED, "COMMERCIAL");
}

void TBEDData::CanBE()
{
    RaiseLocked(EditLockReasonBED());
}

// Runs inside each Post(). An exception from the checks or from the lock stops the post and leaves
// the record being edited.
void TBEDData::BEDBeforePost(TDataSet *D)
{
    if (F(D, "DT")->IsNull())
        F(D, "DT")->setValue(QDateTime::currentDateTime());
    if (F(D, "COMMERCIAL")->IsNull())
        F(D, "COMMERCIAL")->setAsInteger(UserCode);
    if (F(D, "MP")->IsNull())
        F(D, "MP")->setValue(AgentValue("MP"));
    if (F(D, "QX")->IsNull())
        F(D, "QX")->setAsFloat(1);
    if (F(D, "DETTE")->IsNull())
        F(D, "DETTE")->setAsInteger(1);
    // The four codes are refused when null or 0; the date is tested for null only. A note without
    // a customer gives "Le champ Client doit avoir une valeur."
    for (const auto &[field, label] :
         {std::pair{"OPDATE", "Date"}, std::pair{"FOURNISSEUR", "Fournisseur"}, std::pair{"CLIENT", "Client"},
          std::pair{"CHARGE", "Débours"}, std::pair{"MP", "Mode de règlement"}})
        if (F(D, field)->IsNull() || (qstrcmp(field, "OPDATE") != 0 && F(D, field)->AsInteger() == 0))
            throw Exception(
                QStringLiteral("Le champ %1 doit avoir une valeur.").arg(QString::fromUtf8(label)));
    // Comes after the defaults because the lock is worked out from COMMERCIAL, which a new note
    // may have received just above.
    CanBE();
}

void TBEDData::BEDCalcFields(TDataSet *D)
{
    // A null price or quantity reads as 0: 150 by 3 gives 450, and no price gives 0.
    F(D, "TTC")->setValue(F(D, "PU")->AsFloat() * F(D, "QX")->AsFloat());
    // A code of 0 means no party, and the name is then left unset.
    if (const int s = F(D, "FOURNISSEUR")->AsInteger())
        F(D, "Prestataire")->setValue(ThirdPartyName(s));
    if (const int c = F(D, "CLIENT")->AsInteger())
        F(D, "Destinataire")->setValue(ThirdPartyName(c));
    if (const int c = F(D, "CHARGE")->AsInteger())
        F(D, "Débours")->setValue(ChargeName(c));
    if (DM)
        F(D, "EtabliPar")->setValue(m_userNames.Name(F(D, "COMMERCIAL")->AsInteger()));
    if (!F(D, "DOCUMENT")->IsNull())
        F(D, "eDocument")->setValue(BLRef(F(D, "DOCUMENT")->AsInteger()));
}

// Leaves exactly one posted row. FindCriteria() does nothing while the row is still being
// inserted, so the final Post() is required.
void TBEDData::ResetCriteria()
{
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    F(Criteria, "UID")->setAsInteger(UserCode);
    F(Criteria, "CX")->setAsInteger(1);
    F(Criteria, "CB")->setAsInteger(1);
    for (const char *f : {"DCX", "FCX", "ACX"})
        F(Criteria, f)->setValue(AgentValue(f));
    F(Criteria, "DEBUT")->setValue(FiscalYearStart());
    F(Criteria, "FIN")->setValue(FiscalYearEnd());
    Criteria->Post();
}

void TBEDData::FindCriteria()
{
    // The names kept for the EtabliPar column are forgotten at each search, so they are read
    // again.
    m_userNames.Clear();
    if (!Criteria->Active() || Criteria->IsEmpty() || Criteria->State() == dsInsert)
        return;
    BED->Close();
    bool indexed = false;
    for (const TIndexDef &i : BED->IndexDefs())
        indexed = indexed || i.Name == QLatin1String("NUMERO");
    // The two indexes are added at the first search only; later ones find NUMERO already defined.
    if (!indexed) {
        BED->AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"));
        BED->AddIndex(QStringLiteral("OPDATE"), QStringLiteral("OPDATE;NUMERO"));
    }
    BED->setIndexName(QStringLiteral("NUMERO"));
    OpenTemplate(Criteria, BED, ExeFolder + QStringLiteral("LocateQueries/BED.sql"), true);
    TheCode = -1;
}
