/*
 * Reads the customer groups, leaving out the row whose CODE is 0, and completes each row just
 * before it is stored. OpenTiers wires the posting handlers and opens the card's pick lists before
 * the groups themselves. Keys, codes and blank notes are dealt with in GroupesBeforePost, where an
 * exception refuses the record.
 */
#include "sales/thirdparties/DataGroupes.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "sales/thirdparties/Tiers_Data.h"

TGroupsData::TGroupsData(QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Triplet t =
        AddDataSet(QStringLiteral("Groupes"), QStringLiteral("select *\nfrom GROUPES\nWHERE (CODE<>0)"),
                   TDM::ppMasterData, false);
    QGroupes = t.Query;
    Groupes = t.Data;
    dsGroupes = t.Source;
    Groupes->BeforePost = [this](TDataSet *D) { GroupesBeforePost(D); };
    CreateCardLists(this);
    Groupes->OnNewRecord = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("FAMILLE"))->setAsInteger(2147483647);
        D->FieldByName(QStringLiteral("REGION"))->setAsInteger(2147483647);
        D->FieldByName(QStringLiteral("DECOUPAGE"))->setAsInteger(0);
    };
}

void TGroupsData::OpenTiers()
{
    WirePostingHandlers();
    OpenCardLists();
    // A later call leaves an open list and its current row alone; the jump to the last row belongs
    // to the first opening.
    if (!Groupes->Active()) {
        Groupes->Open();
        Groupes->Last();
    }
}

bool TGroupsData::NameTaken() const
{
    // The new group is not stored yet, so a single match already means another group has the name.
    // Outside an insert the answer is false and no count is made.
    return Groupes->State() == dsInsert &&
           TData_Tiers::CountNames(QStringLiteral("GROUPES"), QString(),
                                   Groupes->FieldByName(QStringLiteral("RSOUNOM"))->AsString()) > 0;
}

void TGroupsData::GroupesBeforePost(TDataSet *D)
{
    const bool inserting = D->State() == dsInsert;
    if (D->FieldByName(QStringLiteral("CODE"))->IsNull())
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    D->setTag(0);
    TField *code = D->FieldByName(QStringLiteral("PRINCIPAL"));
    // Only a new group without a code is given one: a code set by renaming stays.
    if (inserting && code->AsString().trimmed().isEmpty()) {
        // With FORMAT_TIERS at 0 the code must be typed, and a blank one stops the post here; with
        // another value DrawCode supplies it.
        if (CompanyInt(QStringLiteral("FORMAT_TIERS")) == 0)
            throw Exception(QStringLiteral("Le champ \"Code client\" doit avoir une valeur"));
        TData_Tiers::DrawCode(D, DM->CodeGroupe(D), true);
    }
    TField *infos = D->FieldByName(QStringLiteral("INFOS"));
    // Notes whose plain text is blank are stored as null, so formatting alone does not count as
    // content.
    if (!infos->IsNull()) {
        QString text;
        TDM::BlobToPlainText(infos, text);
        if (text.trimmed().isEmpty())
            infos->Clear();
    }
}
