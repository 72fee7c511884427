/*
 * Looks up the label of an accounting account for report scripts, through one query object that is
 * set up once and reused by each AccountLabel call.
 */
#include "admin/TDataScript.h"

#include "core/datamodule/TDM.h"
#include "platform/data/SqlDataSet.h"

TDataScript *DataScript = nullptr;

TDataScript::TDataScript(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataScript"));
    // The first instance made becomes the shared one, and later ones leave it alone.
    if (!DataScript)
        DataScript = this;
    QComptes = new TSQLQuery(this);
    QComptes->setObjectName(QStringLiteral("QComptes"));
    QComptes->setConnectionName(TDM::SQLConName);
    QComptes->setSQL(QStringLiteral("SELECT LIBELLE\nFROM COMPTES\nWHERE (COMPTE=:COMPTE)"));
}

TDataScript::~TDataScript()
{
    if (DataScript == this)
        DataScript = nullptr;
}

QString TDataScript::AccountLabel(const QString &Compte)
{
    // A query still open is closed before it gets a new parameter.
    QComptes->Close();
    QComptes->ParamByName(QStringLiteral("COMPTE"))->setAsString(Compte);
    QComptes->Open();
    const QString label =
        QComptes->IsEmpty() ? QString() : QComptes->FieldByName(QStringLiteral("LIBELLE"))->AsString();
    QComptes->Close();
    return label;
}
