#include "sales/fleet/FleetList.h"

#include "components/qoDataSet.h"
#include "platform/data/Field.h"

TFleetList::TFleetList(const QString &Caption, const QString &Table, const QString &Sql, QWidget *parent)
    : TRefTableF(Caption, Table, Sql, TDM::ppMasterData, false, parent)
{
    setNewRecordDefaults({{"CODE", 1}});
    X->BeforePost = [this](TDataSet *D) {
        if (BeforePostRule)
            BeforePostRule(D);
        for (const auto &[name, label] : m_required) {
            TField *field = D->FieldByName(name);
            if (field->AsString().trimmed().isEmpty())
                field->Clear();
        }
    };
    X->AfterOpen = [this](TDataSet *D) {
        for (const auto &[name, label] : m_required) {
            TField *field = D->FieldByName(name);
            field->setRequired(true);
            field->setDisplayLabel(label);
        }
    };
}

void TFleetList::setRequiredFields(const QList<QPair<QString, QString>> &Fields)
{
    m_required = Fields;
}
