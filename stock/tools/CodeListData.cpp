/*
 * Turns a table's name into the data access of one reference list. A static hash pairs each name
 * with its SELECT and its posting profile; the constructor looks the name up once, hands the pair
 * to AddDataSet and keeps the query, data set and data source it gets back. OtherTaxes stands
 * apart: it runs its own query on the connection named TDM::SQLConName and needs no instance.
 */
#include "stock/tools/CodeListData.h"

#include "core/datamodule/TDM.h"

#include <QHash>
#include <QSqlQuery>

namespace
{
struct Source {
    QString Sql;
    TDM::TPostingProfile Profile;
};

// Table has to be one of the keys below, in the same capitals, because the entry found is
// dereferenced directly. The hash is static and const, so the reference stays valid after the
// call.
const Source &sourceOf(const QString &Table)
{
    // GC is the entry with a parameter: TKitchenF's constructor supplies its :NATURE.
    static const QHash<QString, Source> sources{
        {QStringLiteral("SECTEURS"), {QStringLiteral("SELECT *\nFROM SECTEURS"), TDM::ppMasterData}},
        {QStringLiteral("FT"),
         {QStringLiteral("SELECT *\nFROM FT\nWHERE (CODE<>2147483647)\nAND (CODE<>0)"), TDM::ppMasterData}},
        {QStringLiteral("REGIONS"),
         {QStringLiteral("SELECT *\nFROM REGIONS\nWHERE (CODE<>2147483647)"), TDM::ppMasterData}},
        {QStringLiteral("MARQUES"),
         {QStringLiteral("select *\nfrom MARQUES\nWHERE (CODE<>0)\nAND   (CODE<>2147483647)"),
          TDM::ppMasterData}},
        {QStringLiteral("DESTINATION"),
         {QStringLiteral("select *\nfrom DESTINATION\nWHERE (NATURE=0)"), TDM::ppMasterData}},
        {QStringLiteral("GC"),
         {QStringLiteral("SELECT *\nFROM GC\nWHERE (NATURE=:NATURE)"), TDM::ppPlainTables}},
        {QStringLiteral("COMPTES"), {QStringLiteral("SELECT * FROM COMPTES"), TDM::ppMasterData}},
        {QStringLiteral("RESSOURCES"),
         {QStringLiteral("SELECT *\nFROM RESSOURCES\nWHERE (CODE<>2147483647)"), TDM::ppMasterData}},
        {QStringLiteral("PFX"), {QStringLiteral("SELECT *\nFROM PFX"), TDM::ppMasterData}},
        {QStringLiteral("PRODUITS"),
         {QStringLiteral("SELECT CODE, REF, D, ABREVUM, TVA, TTIC, TIC, UTIC, NATURE, LOT\nFROM "
                         "PRODUITS\nWHERE (NATURE=10)"),
          TDM::ppMasterData}},
        {QStringLiteral("FJ"), {QStringLiteral("SELECT *\nFROM FJ"), TDM::ppMasterData}},
    };
    return *sources.constFind(Table);
}
} // namespace

TCodeListData::TCodeListData(const QString &Table, QObject *parent) : TDataFrame(parent)
{
    setObjectName(QStringLiteral("Data"));
    const Source &source = sourceOf(Table);
    const Triplet t = AddDataSet(Table, source.Sql, source.Profile, false);
    Q = t.Query;
    X = t.Data;
    dsX = t.Source;
}

QList<std::pair<int, QString>> TCodeListData::OtherTaxes()
{
    QList<std::pair<int, QString>> taxes;
    QSqlQuery q(QSqlDatabase::database(TDM::SQLConName));
    // A query that fails leaves the list empty, so the caller sees no taxes instead of an error.
    if (q.exec(QStringLiteral("SELECT CODE, LIBELLE FROM TIC WHERE CODE<>0 ORDER BY CODE")))
        while (q.next())
            taxes.append({q.value(0).toInt(), q.value(1).toString()});
    return taxes;
}
