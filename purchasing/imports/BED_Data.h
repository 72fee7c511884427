#pragma once

#include "core/datamodule/DataFrame.h"
#include "purchasing/imports/FormTools.h"

class TClientDataSet;
class TDataSet;
class TDataSource;
class TSQLQuery;
class TqoDataSet;

// Disbursement notes: a service bought from a supplier on a customer's behalf. The database keeps
// the supplier's debt and the sales document the note is later attached to.
class TBEDData : public TDataFrame
{
    Q_OBJECT
public:
    explicit TBEDData(QObject *parent = nullptr);
    ~TBEDData() override;

    TSQLQuery *QBE = nullptr;
    TqoDataSet *BED = nullptr;
    TDataSource *dsBED = nullptr;
    TClientDataSet *Criteria = nullptr;
    int TheCode = -1;

    // The next number of the open fiscal year.
    int NextNumber();
    // Stores a note being inserted with number I (the next one when I is below 1) and a new key.
    void PostBED(int I);
    // Raises the lock refusal when the signed-in user may not change the current note.
    void CanBE();
    int EditLockReasonBED();
    // A new criteria row for the open fiscal year and the signed-in user.
    void ResetCriteria();
    // Opens the notes of the criteria, on the last one.
    void FindCriteria();

private:
    PurchaseForms::TUserNames m_userNames;
    void BEDBeforePost(TDataSet *D);
    void BEDCalcFields(TDataSet *D);
};
