/*
 * Reads which components of a kit formula are kept by lots, and stores the lots chosen for them on
 * a kit line. Components gives each product once and Write takes its lots keyed by product code,
 * so the product is what ties the two together. Both throw when the database refuses the
 * statement.
 */
#include "sales/documents/KitLots.h"

#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KitLots
{

QList<TComponent> Components(int Product, int Formula, int Depot)
{
    if (!LotsEnabled())
        return {};
    // The lots counted are those the lot choice offers: of the depot serving the line, or of
    // the main store, and sold (natures 0 and 2).
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    // Formula 0 turns into null, so the lowest-numbered formula not hidden is used. With Depot 0 a
    // lot counts when STOCK less EXTERIEUR is above zero; otherwise its STOCKDOT sum for that
    // depot must be.
    q.prepare(QStringLiteral(
        "SELECT DISTINCT F.PRODUIT, P.REF,\n"
        "  (SELECT COUNT(*) FROM LOTS A WHERE A.PRODUIT=F.PRODUIT AND A.NATURE IN (0, 2)\n"
        "     AND IIF(CAST(? AS INTEGER)=0, A.STOCK-A.EXTERIEUR,\n"
        "       (SELECT SUM(B.STOCK) FROM STOCKDOT B WHERE B.PRODUIT=A.PRODUIT AND B.LOT=A.LOT AND B.TIERS=?))>0)\n"
        "FROM FORMULE F JOIN PRODUITS P ON P.CODE=F.PRODUIT\n"
        "WHERE (F.PC=?) AND (F.PRODUIT<>2147483647) AND (COALESCE(P.LOT, 0)<>0) AND (STOCKED(F.PRODUIT)=1)\n"
        "AND (F.FORMULE=COALESCE(NULLIF(CAST(? AS INTEGER), 0),\n"
        "  (SELECT MIN(NUM) FROM LESFORMULES WHERE PC=? AND COALESCE(HIDDEN, 0)=0)))"));
    // The order is that of the question marks; Product comes back last for the default formula.
    for (const int v : {Depot, Depot, Product, Formula, Product})
        q.addBindValue(v);
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    QList<TComponent> components;
    while (q.next()) {
        const QString ref = q.value(1).toString().trimmed();
        // A single component without a lot refuses the whole kit, and no partial list is returned.
        if (q.value(2).toInt() == 0)
            throw Exception(QStringLiteral("Le composant « %1 » du kit n'a aucun lot en stock.\r"
                                           "Impossible d'insérer cette ligne.")
                                .arg(ref));
        components.append({q.value(0).toInt(), ref});
    }
    return components;
}

void Write(const QVariant &Document, const QVariant &Line, const QHash<int, int> &Lots)
{
    for (auto it = Lots.cbegin(); it != Lots.cend(); ++it) {
        QSqlQuery q(ConnectionByName(TDM::SQLConName));
        // Rows of the line sharing a product all receive the same lot. An empty Lots writes
        // nothing.
        q.prepare(QStringLiteral("UPDATE KITBL SET LOT=?\nWHERE (BL=?) AND (NAUTO=?) AND (PRODUIT=?)"));
        q.addBindValue(it.value());
        q.addBindValue(Document);
        q.addBindValue(Line);
        q.addBindValue(it.key());
        if (!q.exec())
            throw Exception(PostRefusedText(SqlErrorText(q.lastError())));
    }
}

} // namespace KitLots
