#include "sales/thirdparties/DataGroupes.h"

#include "components/qoDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/UDataServices.h"
#include "core/dialogs/qoMessages.h"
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
    if (!Groupes->Active()) {
        Groupes->Open();
        Groupes->Last();
    }
}

void TGroupsData::GroupesBeforePost(TDataSet *D)
{
    const bool inserting = D->State() == dsInsert;
    TField *name = D->FieldByName(QStringLiteral("RSOUNOM"));
    if (inserting && CheckDouble &&
        TData_Tiers::CountNames(QStringLiteral("GROUPES"), QString(), name->AsString()) > 0 &&
        MsgDlg(QStringLiteral("Un autre groupe portant le même nom figure dans la liste des groupes.\r"
                              "Désirez vous le créer quand même ?"),
               mtConfirmation, mbYes | mbNo) != 6) {
        D->Cancel();
        throw Exception(QStringLiteral("Opération abandonnée."));
    }
    if (D->FieldByName(QStringLiteral("CODE"))->IsNull())
        D->FieldByName(QStringLiteral("CODE"))->setAsInteger(RandomKey());
    D->setTag(0);
    TField *code = D->FieldByName(QStringLiteral("PRINCIPAL"));
    // Only a new group without a code is given one: a code set by renaming stays.
    if (inserting && code->AsString().trimmed().isEmpty()) {
        if (CompanyInt(QStringLiteral("FORMAT_TIERS")) == 0)
            throw Exception(QStringLiteral("Le champ \"Code client\" doit avoir une valeur"));
        TData_Tiers::DrawCode(D, DM->CodeGroupe(D), true);
    }
    TField *infos = D->FieldByName(QStringLiteral("INFOS"));
    if (!infos->IsNull()) {
        QString text;
        TDM::BlobToPlainText(infos, text);
        if (text.trimmed().isEmpty())
            infos->Clear();
    }
}
