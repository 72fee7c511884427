/*
 * Keeps the partners of one category and the opening balance of one of them in two datasets over
 * CLIENTS and ANCIEN_SOLDE. OpenTX chooses the category and OpenSolde the partner; both bind the
 * query parameter between closing and reopening. Saving or deleting a balance line also rereads
 * the partner's row. A static method works out which categories the current user may open.
 */
#include "sales/thirdparties/DataPartners.h"

#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/thirdparties/MoneyFormats.h"
#include "sales/thirdparties/Tiers_Data.h"

#include <QSqlQuery>

TDataPartner::TDataPartner(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet t = AddDataSet(
        QStringLiteral("Tiers"),
        QStringLiteral(
            "SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT, NCOMPTE, ADRESSE, BIRTHDATE, NSS, N_PIECE, "
            "LIV_PIECE, DATE_PIECE, FRCLT, TFX, REGION\nFROM CLIENTS\nWHERE (FRCLT=4) AND (TFX=:TFX)"),
        TDM::ppMasterData, false);
    QTiers = t.Query;
    Tiers = t.Data;
    dsTiers = t.Source;
    ShowAsMoney(Tiers, {}, {QStringLiteral("MOUVEMENT")});
    Tiers->BeforePost = [this](TDataSet *D) { TiersBeforePost(D); };
    // A new row takes the same FRCLT and TFX values the query filters on, otherwise it would be
    // missing from the list at the next opening. TX is read when the row is created, so the
    // handler follows the latest OpenTX.
    Tiers->OnNewRecord = [this](TDataSet *D) {
        D->FieldByName(QStringLiteral("FRCLT"))->setAsInteger(4);
        D->FieldByName(QStringLiteral("TFX"))->setAsInteger(TX);
        D->FieldByName(QStringLiteral("MOUVEMENT"))->setAsFloat(0);
        D->FieldByName(QStringLiteral("REGION"))->setAsInteger(2147483647);
    };
    const Triplet s =
        AddDataSet(QStringLiteral("AncienSolde"),
                   QStringLiteral("SELECT *\nFROM ANCIEN_SOLDE\nWHERE (TIERS=:TIERS) AND (NATURE=1)"),
                   TDM::ppMasterData, false, false);
    AncienSolde = s.Data;
    dsAncienSolde = s.Source;
}

void TDataPartner::OpenTX(int Category)
{
    TX = Category;
    WirePostingHandlers();
    Tiers->Close();
    QTiers->ParamByName(QStringLiteral("TFX"))->setValue(Category);
    Tiers->Open();
    Tiers->Last();
}

void TDataPartner::OpenSolde(int Partner)
{
    // A balance line still being edited is settled before the query and the new-record handler are
    // turned to another partner.
    if (AncienSolde->Active())
        AncienSolde->CheckBrowseMode();
    WirePostingHandlers();
    // The partner is reread only while its dataset is browsing a row, so an edit in progress on
    // the card is left undisturbed.
    const auto reread = [this](bool Deleted, TDataSet *D) {
        Deleted ? DM->AfterDelete(D) : DM->SAUVEGARDE(D);
        if (Tiers->State() == dsBrowse && !Tiers->IsEmpty())
            RefreshRecordSafe(Tiers);
    };
    // Set after WirePostingHandlers so that these handlers are the ones in force; each still calls
    // the data module's own step before the reread.
    AncienSolde->AfterPost = [reread](TDataSet *D) { reread(false, D); };
    AncienSolde->AfterDelete = [reread](TDataSet *D) { reread(true, D); };
    // Partner is held by value, and TIERS and NATURE match the query's filter, so an added line
    // belongs to the balance on screen.
    AncienSolde->OnNewRecord = [Partner](TDataSet *D) {
        D->FieldByName(QStringLiteral("NL"))->setAsInteger(1);
        D->FieldByName(QStringLiteral("TIERS"))->setAsInteger(Partner);
        D->FieldByName(QStringLiteral("NATURE"))->setAsInteger(1);
    };
    AncienSolde->Close();
    qobject_cast<TSQLQuery *>(AncienSolde->DataSet())
        ->ParamByName(QStringLiteral("TIERS"))
        ->setValue(Partner);
    AncienSolde->Open();
}

void TDataPartner::TiersBeforePost(TDataSet *D)
{
    if (D->FieldByName(QStringLiteral("CODE"))->IsNull())
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    D->setTag(0);
    TField *code = D->FieldByName(QStringLiteral("PRINCIPAL"));
    // Partners always carry text codes, whatever the customers' code mode.
    if (code->AsString().trimmed().isEmpty()) {
        if (CompanyInt(QStringLiteral("FORMAT_TIERS")) == 0)
            throw Exception(QStringLiteral("Le champ \"Code du tiers\" doit avoir une valeur"));
        TData_Tiers::DrawCode(D, DM->CodeTiers(D));
    }
}

// The result has four flags indexed by category. An administrator, or a user whose TX in
// COMMERCIAUX is 1, gets them all; for others the CTX rows decide. Rows 0 and 2, for instance,
// give true, false, true, true.
QList<bool> TDataPartner::AllowedCategories()
{
    QList<bool> allowed{false, false, false, true};
    const bool all =
        IsAdmin() ||
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT TX FROM COMMERCIAUX WHERE CODE=?"), {UserCode})
                .toInt() == 1;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(QStringLiteral("SELECT TX FROM CTX WHERE UID=?"));
    q.addBindValue(UserCode);
    QList<int> kinds;
    // If the query fails, the list stays empty and grants nothing beyond what the other tests
    // allow.
    if (q.exec())
        while (q.next())
            kinds << q.value(0).toInt();
    // The loop stops before index 3, which keeps the true it started with.
    for (int i = 0; i < 3; ++i)
        allowed[i] = all || kinds.contains(i);
    return allowed;
}
