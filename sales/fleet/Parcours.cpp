/*
 * Lists the routes and, under the current one, a price for each kind of goods. Scrolling the route
 * list reloads the price grid through NavigatorScroll, with It remembering which route is loaded.
 * The price rows come from a union and not from one table, so PrixAfterPost turns each posted row
 * into its own insert, update or delete in PRIXITINERAIRE. m_writing keeps the two from crossing:
 * saving the route from inside a price post must not reload the prices being posted.
 */
#include "sales/fleet/Parcours.h"

#include "components/ProGrid.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "core/datamodule/DataFrame.h"
#include "platform/Exceptions.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

#include <utility>

namespace
{
// The first half gives the goods that have a price row for the route, the second half the others
// with a NULL price. With goods 1, 2 and 3 and a price for 2 alone, 2 comes with its price and 1
// and 3 with NULL, so there is a row to type over for each.
const char *const PricesSql =
    "SELECT A.CODE, A.LIBELLE, B.PUHT\r\nFROM PT A, PRIXITINERAIRE B\r\nWHERE (A.CODE=B.PT)\r\nAND   "
    "(B.ITINERAIRE=:ITINERAIRE)\r\n\r\nUNION \r\n\r\nSELECT A.CODE AS PT , A.LIBELLE, NULL AS PUHT\r\nFROM "
    "PT "
    "A\r\nWHERE ((A.CODE<>0)\r\nAND   (A.CODE<>2147483647))\r\nAND   NOT (A.CODE IN (SELECT PT\r\n          "
    "            FROM PRIXITINERAIRE\r\n                      WHERE ITINERAIRE=:ITINERAIRE))";

// QSqlQuery reports a failure only through its return value; this turns it into an exception
// carrying the database's message.
void execOrThrow(QSqlQuery &q)
{
    if (!q.exec())
        throw Exception(q.lastError().text());
}
} // namespace

TFParcours::TFParcours(QWidget *parent)
    : TFleetList(
          QStringLiteral("Itinéraires"), QStringLiteral("ITINERAIRE"),
          QStringLiteral(
              "SELECT *\nFROM ITINERAIRE\nWHERE (CODE<>0)\nAND   (CODE<>2147483647)\nORDER BY LIBELLE"),
          parent)
{
    setObjectName(QStringLiteral("FParcours"));
    addColumns(
        {{"LIBELLE", "Itinéraire", 240}, {"DISTANCE", "Distance", 80}, {"RETOUR", "Aller - Retour", 90}});
    addFields({{FieldSpec::Label, "ORIGINE", "Origine :"},
               {FieldSpec::Edit, "DESTINATION", "Destination :"},
               {FieldSpec::Edit, "DISTANCE", "Distance :"},
               {FieldSpec::Check, "RETOUR", "Aller - Retour"}});
    // Routes start at 1 like the other lists: 0 is the system's hidden route.
    setNewRecordDefaults({{"CODE", 1}, {"RETOUR", 0}});
    setRequiredFields({{QStringLiteral("ORIGINE"), QStringLiteral("Origine")},
                       {QStringLiteral("DESTINATION"), QStringLiteral("Destination")}});

    const TDataFrame::Triplet t = Data->AddDataSet(QStringLiteral("Prix"), QString::fromLatin1(PricesSql),
                                                   TDM::ppDuplicatesSkipped, false);
    QPrix = t.Query;
    Prix = t.Data;
    dsPrix = t.Source;
    // Every kind of goods is listed once: nothing can be added.
    Prix->AfterInsert = [](TDataSet *D) { D->Cancel(); };

    PricesLines = addTypedGrid(QStringLiteral("Prix par marchandise"), QStringLiteral("PricesG"), dsPrix,
                               {{"LIBELLE", "Marchandise", 200}, {"PUHT", "Prix HT", 100}},
                               {{QStringLiteral("PUHT"), {}, {}}}, false, PricesG);
    // Every kind of goods keeps its row: a price is taken away by emptying it.
    delete std::exchange(PricesLines->Remove, nullptr);

    Navigator->OnScroll = [this](QObject *) { NavigatorScroll(); };
}

void TFParcours::FormShow()
{
    // Forgets the route last shown, so that its prices are read again when the window comes back
    // on the same one. The list's query excludes this code, so no listed route can match it.
    It = 2147483647;
    TFleetList::FormShow();
    NavigatorScroll();
}

void TFParcours::NavigatorScroll()
{
    // Posting the route from PrixAfterPost can scroll the list; reloading then would close Prix in
    // the middle of its own post.
    if (m_writing)
        return;
    const int code =
        (!X->Active() || X->IsEmpty()) ? 2147483647 : X->FieldByName(QStringLiteral("CODE"))->AsInteger();
    if (Prix->Active() && code == It)
        return;
    // The prices are written by PrixAfterPost, never by the list itself.
    Prix->AfterPost = [this](TDataSet *D) { PrixAfterPost(D); };
    Prix->OnReconcileError = nullptr;
    Prix->Close();
    // The parameter is read when the query opens, hence the order close, set, open.
    QPrix->ParamByName(QStringLiteral("ITINERAIRE"))->setAsInteger(code);
    Prix->Open();
    if (TField *f = Prix->FindField(QStringLiteral("LIBELLE")))
        f->setReadOnly(true);
    // Recorded last, so that a failed opening does not mark the route as loaded.
    It = code;
}

void TFParcours::PrixAfterPost(TDataSet *D)
{
    // Read by position because the two halves of the union name their first column differently.
    // The goods and the price are copied before the route is posted.
    const int pt = D->Fields()[0]->AsInteger();
    const QVariant price = D->FieldByName(QStringLiteral("PUHT"))->IsNull()
                               ? QVariant()
                               : QVariant(D->FieldByName(QStringLiteral("PUHT"))->AsFloat());
    // Cleared on both ways out of the post; left set, it would stop the prices from following the
    // route.
    m_writing = true;
    try {
        // A route still being typed is saved first: its price needs its stored key.
        if (X->State() == dsEdit || X->State() == dsInsert)
            X->Post();
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    if (X->IsEmpty())
        return;
    const int route = X->FieldByName(QStringLiteral("CODE"))->AsInteger();
    QSqlDatabase db = QSqlDatabase::database(TDM::SQLConName);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT COUNT(*)\nFROM PRIXITINERAIRE\nWHERE (PT=:PT)\nAND   (ITINERAIRE=:ITINERAIRE)"));
    q.bindValue(QStringLiteral(":PT"), pt);
    q.bindValue(QStringLiteral(":ITINERAIRE"), route);
    execOrThrow(q);
    const bool exists = q.next() && q.value(0).toInt() > 0;
    // An emptied price removes the row, and does nothing if there was none. A price of 12.5
    // updates the row when the count found one and inserts it otherwise.
    if (!price.isValid())
        ExecSql(TDM::SQLConName, QStringLiteral("DELETE FROM PRIXITINERAIRE WHERE (PT=?) AND (ITINERAIRE=?)"),
                {pt, route});
    else if (exists)
        ExecSql(TDM::SQLConName,
                QStringLiteral("UPDATE PRIXITINERAIRE SET PUHT=? WHERE (PT=?) AND (ITINERAIRE=?)"),
                {price, pt, route});
    else
        ExecSql(TDM::SQLConName,
                QStringLiteral("INSERT INTO PRIXITINERAIRE (ITINERAIRE, PT, PUHT) VALUES (?, ?, ?)"),
                {route, pt, price});
}
