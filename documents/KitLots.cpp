/*
 * Finds the kit components that must leave stock from a chosen lot, asks for the missing lots and
 * writes the answers onto the component rows. Components and AddedComponent build the list through
 * one query reader; Unanswered turns the first gap into a question carrying the same lot request
 * that Ask shows in the dialog. The product-to-lot map Unanswered fills has the form Write and
 * LastLineStatements take, the first updating at once, the second returning statements to run
 * later. With lots disabled the lists are empty, so nothing is asked or refused.
 */
#include "documents/KitLots.h"

#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Posting.h"
#include "core/datamodule/TDataG.h"
#include "core/services/LotChoice.h"
#include "core/services/Service.h"
#include "documents/DocumentActions.h"
#include "core/session/Rights.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace KitLots
{

namespace
{

// The components managed by lot that Sql lists (product, reference, place serving the line, the
// number of its lots in stock there, designation); one without any is refused.
QList<TComponent> byLot(const QString &Sql, const QVariantList &Values)
{
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.prepare(Sql);
    for (const QVariant &v : Values)
        q.addBindValue(v);
    if (!q.exec())
        throw Exception(SqlErrorText(q.lastError()));
    QList<TComponent> components;
    while (q.next()) {
        const QString ref = q.value(1).toString().trimmed();
        // One component without a lot refuses the whole list, even when the others have some.
        if (q.value(3).toInt() == 0)
            throw Exception(QStringLiteral("Le composant « %1 » du kit n'a aucun lot en stock.\r"
                                           "Impossible d'insérer cette ligne.")
                                .arg(ref));
        components.append({q.value(0).toInt(), ref, q.value(4).toString().trimmed(), q.value(2).toInt()});
    }
    return components;
}

// The lots of product P in stock at place X (0: the main store), as the lot choice offers them:
// sold lots (natures 0 and 2).
QString lotsInStock(const QString &P, const QString &X)
{
    // At X=0 a lot counts when STOCK less EXTERIEUR is above 0, so 10 less 10 does not. Elsewhere
    // its STOCKDOT rows for that place are summed; without such a row the sum is null, which does
    // not pass >0. X is inserted twice, so a ? in it needs two bound values.
    return QStringLiteral(
               "(SELECT COUNT(*) FROM LOTS A WHERE A.PRODUIT=%1 AND A.NATURE IN (0, 2)\n"
               "   AND IIF(%2=0, A.STOCK-A.EXTERIEUR,\n"
               "     (SELECT SUM(B.STOCK) FROM STOCKDOT B WHERE B.PRODUIT=A.PRODUIT AND B.LOT=A.LOT "
               "AND B.TIERS=%2))>0)")
        .arg(P, X);
}

} // namespace

QList<TComponent> Components(int Product, int Formula, int Depot, bool RecipeLotKept)
{
    if (!LotsEnabled())
        return {};
    // Values follow the ? marks in textual order: Depot for the place column and twice in the lot
    // count, the kit, the recipe, then the kit again. NULLIF turns recipe 0 into null, so the
    // lowest-numbered one not hidden is used; if there is none, no row matches and the list is
    // empty. DISTINCT keeps a product repeated in the recipe from being asked twice.
    return byLot(
        QStringLiteral("SELECT DISTINCT F.PRODUIT, P.REF, CAST(? AS INTEGER), %1, P.D\n"
                       "FROM FORMULE F JOIN PRODUITS P ON P.CODE=F.PRODUIT\n"
                       "WHERE (F.PC=?) AND (F.PRODUIT<>2147483647) AND (COALESCE(P.LOT, 0)<>0)\n"
                       "AND (STOCKED(F.PRODUIT)=1) AND (F.FORMULE=COALESCE(NULLIF(CAST(? AS INTEGER), 0),\n"
                       "  (SELECT MIN(NUM) FROM LESFORMULES WHERE PC=? AND COALESCE(HIDDEN, 0)=0)))%2")
            .arg(lotsInStock(QStringLiteral("F.PRODUIT"), QStringLiteral("CAST(? AS INTEGER)")),
                 RecipeLotKept ? QStringLiteral("\nAND (COALESCE(F.LOT, 0)=0)") : QString()),
        {Depot, Depot, Depot, Product, Formula, Product});
}

std::optional<TComponent> AddedComponent(int Product, int Document, int Line)
{
    if (!LotsEnabled())
        return std::nullopt;
    // The place is the line's own ORIGINE, so the lot count binds nothing, and Product comes first
    // because its ? stands in the join. When no row matches, the result is nullopt, not a refusal.
    const QList<TComponent> c =
        byLot(QStringLiteral("SELECT P.CODE, P.REF, COALESCE(D.ORIGINE, 0), %1, P.D\n"
                             "FROM DETAILBL D JOIN BL B ON B.CODE=D.BL JOIN PRODUITS P ON P.CODE=?\n"
                             "WHERE (D.BL=?) AND (D.NAUTO=?) AND (COALESCE(P.LOT, 0)<>0)\n"
                             "AND (STOCKED(P.CODE)=1) AND ((B.COMPLEMENT=3) OR (B.DETAIL=7))")
                  .arg(lotsInStock(QStringLiteral("P.CODE"), QStringLiteral("COALESCE(D.ORIGINE, 0)"))),
              {Product, Document, Line});
    return c.isEmpty() ? std::nullopt : std::optional<TComponent>(c.first());
}

LotStockRequest Request(const TComponent &Component)
{
    LotStockRequest request;
    request.iProduit = Component.Product;
    request.iTiers = Component.Depot;
    request.iVente = true;
    request.Subject =
        QStringLiteral("Composant du kit « %1 » : %2").arg(Component.Ref, Component.Designation);
    return request;
}

std::optional<TLineOutcome> Unanswered(const QList<TComponent> &Components, const TLineAnswers &Answers,
                                       QHash<int, int> &Chosen)
{
    for (const TComponent &c : Components) {
        const int lot = Answers.ComponentLots.value(c.Product, 0);
        // Lot 0 means not answered yet. Chosen is complete only when nullopt is returned: for
        // components 5 and 8 with lot 12 answered for 5, it receives that pair and the question is
        // about 8.
        if (lot == 0) {
            TLineOutcome ask = TLineOutcome::ask(TLineOutcome::ComponentLot, {}, c.Product);
            ask.LotRequest = Request(c);
            return ask;
        }
        Chosen.insert(c.Product, lot);
    }
    return std::nullopt;
}

std::optional<int> Ask(const TComponent &Component, QWidget *Parent)
{
    const std::optional<LotStockChoice> chosen =
        Service<ILotStockDialog>::Get()->ChooseLot(Request(Component), Parent);
    if (!chosen)
        return std::nullopt;
    return chosen->eLot;
}

void Write(const TKitRows &Rows, const QVariant &Document, const QVariant &Line, const QHash<int, int> &Lots)
{
    // A row the recipe gave a lot of stays on it: the recipe may hold the same component on a lot
    // of its own beside the one asked.
    const QString sql =
        QStringLiteral("UPDATE %1 SET LOT=?\nWHERE (%2=?) AND (%3=?) AND (PRODUIT=?)%4")
            .arg(QLatin1String(Rows.Table), QLatin1String(Rows.Document), QLatin1String(Rows.Line),
                 Rows.RecipeLotKept ? QStringLiteral(" AND (COALESCE(LOT, 0)=0)") : QString());
    // The first refused update throws; those already run stay pending in the caller's transaction,
    // which the caller must roll back.
    for (auto it = Lots.cbegin(); it != Lots.cend(); ++it)
        if (QSqlError error; !Statements::Run(ConnectionByName(TDM::SQLConName), sql,
                                              {it.value(), Document, Line, it.key()}, &error))
            throw Exception(PostRefusedText(SqlErrorText(error)));
}

QList<TBoundStatement> LastLineStatements(const QVariant &Document, int SourceDocument, int SourceLine,
                                          const QHash<int, int> &Lots)
{
    QList<TBoundStatement> work;
    for (auto it = Lots.cbegin(); it != Lots.cend(); ++it)
        work.append(
            {QStringLiteral("UPDATE KITBL SET LOT=?\nWHERE (BL=?) AND (PRODUIT=?) AND (NAUTO=(SELECT "
                            "MAX(NAUTO) FROM DETAILBL\nWHERE (BL=?) AND (DOCUMENT=?) AND (LINE=?) AND "
                            "(NAUTO<>2147483647)))"),
             {it.value(), Document, it.key(), Document, SourceDocument, SourceLine}});
    return work;
}

} // namespace KitLots
