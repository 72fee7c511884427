#pragma once

#include <QObject>
#include <QString>

class TSQLQuery;

// The data module of the report-script functions (instance `DataScript`), kept for the
// whole run: the query that names an accounting account.
class TDataScript : public QObject
{
    Q_OBJECT
public:
    explicit TDataScript(QObject *owner = nullptr);
    ~TDataScript() override;

    // "SELECT LIBELLE / FROM COMPTES / WHERE (COMPTE=:COMPTE)" on the main connection.
    TSQLQuery *QComptes = nullptr;

    // The label of accounting account Compte; empty when there is no such account.
    QString AccountLabel(const QString &Compte);
};

extern TDataScript *DataScript;
