/*
 * Keeps a table of index definitions and brings a database up to it, building the ones that are
 * absent or switched off. AddMissingSearchIndexes first reads which of the names exist and are
 * active, and stops there when nothing is to be done. It then goes on only when no foreign
 * connection is attached, and builds the indexes one by one in table order, each in its own
 * transaction. AttachmentId supplies the number by which a connection of the program can be told
 * apart in that test, so it has to be asked on each such connection beforehand.
 */
#include "core/datamodule/SearchIndexes.h"

#include <QHash>
#include <QSqlQuery>
#include "platform/data/Statements.h"

// The same definitions as the template's: a folder upgraded here must search exactly as a
// new one does.
const TSearchIndex SearchIndexes[45] = {
    {"IDX_PRODUITS_REF_CI", "PRODUITS", "LOWER(REF)", "Index de recherche des produits (référence)"},
    {"IDX_PRODUITS_D_CI", "PRODUITS", "LOWER(D)", "Index de recherche des produits (désignation)"},
    {"IDX_CLIENTS_PRINCIPAL_CI", "CLIENTS", "LOWER(PRINCIPAL)", "Index de recherche des tiers (code)"},
    {"IDX_CLIENTS_RSOUNOM_CI", "CLIENTS", "LOWER(RSOUNOM)", "Index de recherche des tiers (nom)"},
    {"DETAILSBCC_PRODUIT", "DETAILSBCC", "PRODUIT", "Index des lignes de commandes client (produit)", false},
    {"DETAILSBCF_PRODUIT", "DETAILSBCF", "PRODUIT", "Index des lignes de commandes fournisseur (produit)",
     false},
    {"IDX_DETAILBL_DESC", "DETAILBL", "BL, NAUTO", "Index des lignes de bons (fin de liste)", false, true},
    {"REGLEMENT_C_OPDATE", "REGLEMENT_C", "OPDATE, NUMERO, CODE", "Index des règlements client", false},
    {"REGLEMENT_C_OPDATE_DESC", "REGLEMENT_C", "OPDATE, NUMERO, CODE",
     "Index des règlements client (fin de liste)", false, true},
    {"REGLEMENT_F_OPDATE", "REGLEMENT_F", "OPDATE, NUMERO, CODE", "Index des règlements fournisseur", false},
    {"REGLEMENT_F_OPDATE_DESC", "REGLEMENT_F", "OPDATE, NUMERO, CODE",
     "Index des règlements fournisseur (fin de liste)", false, true},
    {"BL_NUMERO_DESC", "BL", "NUMERO, OPDATE", "Index des bons et factures (fin de liste)", false, true},
    {"BL_DETAIL_NUMERO_DESC", "BL", "DETAIL, NUMERO, OPDATE", "Index des factures (par type et numéro)",
     false, true},
    {"BCC_NUMERO_DESC", "BCC", "NUMERO, OPDATE", "Index des commandes client (fin de liste)", false, true},
    {"DEVIS_NATURE_NUMERO_DESC", "DEVIS", "NATURE, NUMERO, OPDATE", "Index des devis (fin de liste)", false,
     true},
    {"BE_NUMERO_DESC", "BE", "NUMERO, OPDATE", "Index des bons d'entrée et factures d'achat (fin de liste)",
     false, true},
    {"BS_NUMERO_DESC", "BS", "NUMERO, OPDATE", "Index des bons de sortie (fin de liste)", false, true},
    {"BCF_NUMERO_DESC", "BCF", "NUMERO, OPDATE", "Index des commandes fournisseur (fin de liste)", false,
     true},
    {"RF_NUMERO_DESC", "RF", "NUMERO, OPDATE", "Index des retours et avoirs fournisseur (fin de liste)",
     false, true},
    {"RL_NATURE_NUMERO_DESC", "RL", "NATURE, NUMERO, OPDATE",
     "Index des retours et avoirs client (fin de liste)", false, true},
    {"BCC_ETAT_NUMERO_DESC", "BCC", "ETAT, NUMERO, OPDATE",
     "Index des commandes client (par état, fin de liste)", false, true},
    {"PV_NUMERO_DESC", "PV", "NUMERO, OPDATE", "Index des PV de sortie (fin de liste)", false, true},
    {"CF_NUMERO_DESC", "CF", "NUMERO, OPDATE", "Index des cessions faites (fin de liste)", false, true},
    {"CR_NUMERO_DESC", "CR", "EXERCICE, NUMERO, OPDATE", "Index des cessions reçues (fin de liste)", false,
     true},
    {"REINTEGRATION_NUMERO_DESC", "REINTEGRATION", "NUMERO, OPDATE",
     "Index des bons de réintégration (fin de liste)", false, true},
    {"REINTEGRATIONS_REINTEGRATION", "REINTEGRATIONS", "REINTEGRATION",
     "Index des lignes de bons de réintégration (bon)", false},
    {"FABRICATION_NUMERO_DESC", "FABRICATION", "NUMERO, OPDATE",
     "Index des bons de production (fin de liste)", false, true},
    {"DOTATIONS_NUMERO_DESC", "DOTATIONS", "NATURE, EXERCICE, NUMERO",
     "Index des bons de dotation (fin de liste)", false, true},
    {"INPUTOUTPUT_ENTREES_DESC", "INPUTOUTPUT", "PRODUIT, OPDATE",
     "Index des mouvements de stock (dernière entrée)", false, true},
    {"BL_OPDATE_DESC", "BL", "OPDATE, NUMERO", "Index des bons et factures (par date, fin de liste)", false,
     true},
    {"BCC_OPDATE_DESC", "BCC", "OPDATE, NUMERO", "Index des commandes client (par date, fin de liste)", false,
     true},
    {"DEVIS_OPDATE_DESC", "DEVIS", "OPDATE, NUMERO", "Index des devis (par date, fin de liste)", false, true},
    {"RL_OPDATE_DESC", "RL", "OPDATE, NUMERO", "Index des retours et avoirs client (par date, fin de liste)",
     false, true},
    {"CR_OPDATE_DESC", "CR", "OPDATE, NUMERO", "Index des cessions reçues (par date, fin de liste)", false,
     true},
    {"FABRICATION_OPDATE_DESC", "FABRICATION", "OPDATE, NUMERO",
     "Index des bons de production (par date, fin de liste)", false, true},
    {"BE_OPDATE_DESC", "BE", "OPDATE, NUMERO",
     "Index des bons d'entrée et factures d'achat (par date, fin de liste)", false, true},
    {"BCF_OPDATE_DESC", "BCF", "OPDATE, NUMERO", "Index des commandes fournisseur (par date, fin de liste)",
     false, true},
    {"RF_OPDATE_DESC", "RF", "OPDATE, NUMERO",
     "Index des retours et avoirs fournisseur (par date, fin de liste)", false, true},
    {"BS_OPDATE_DESC", "BS", "OPDATE, NUMERO", "Index des bons de sortie (par date, fin de liste)", false,
     true},
    {"PV_OPDATE_DESC", "PV", "OPDATE, NUMERO", "Index des PV de sortie (par date, fin de liste)", false,
     true},
    {"CF_OPDATE_DESC", "CF", "OPDATE, NUMERO", "Index des cessions faites (par date, fin de liste)", false,
     true},
    {"BEI_NUMERO_DESC", "BEI", "NUMERO, OPDATE", "Index des dossiers d'importation (fin de liste)", false,
     true},
    {"BEI_OPDATE_DESC", "BEI", "OPDATE, NUMERO", "Index des dossiers d'importation (par date, fin de liste)",
     false, true},
    {"REINTEGRATION_OPDATE_DESC", "REINTEGRATION", "OPDATE, NUMERO",
     "Index des bons de réintégration (par date, fin de liste)", false, true},
    {"STOCKINIT_OPDATE", "STOCKINIT", "OPDATE, PRODUIT", "Index des inventaires (date de l'inventaire)",
     false},
};

// The server's number for the connection behind db, or -1 when the query fails.
// AddMissingSearchIndexes skips negative numbers, so a failed result can be passed on as it is.
qint64 AttachmentId(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // RDB$DATABASE holds exactly one row, which makes it the usual table for selecting a context
    // value such as CURRENT_CONNECTION.
    if (!q.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Returns the names built or reactivated by this call. An empty list has several causes: nothing
// was needed, a query failed, another connection was present, or the first build failed.
QStringList AddMissingSearchIndexes(QSqlDatabase db, const QList<qint64> &ownAttachments,
                                    const std::function<void(const QString &Caption)> &progress)
{
    // Three states are kept: true for active, false for inactive, and no entry for an index that
    // does not exist. The last two both need work but take different statements.
    QHash<QString, bool> present; // name -> active
    {
        QStringList names;
        // Names are compared as the server stores them, and it stores unquoted identifiers in
        // upper case. A table entry with lower-case letters would never be found here and would be
        // created again on each call.
        for (const TSearchIndex &ix : SearchIndexes)
            names << QStringLiteral("'%1'").arg(QLatin1String(ix.Name));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Only the name is looked up, so an existing index whose columns differ from the table
        // counts as present. A null RDB$INDEX_INACTIVE is read as 0, that is, active.
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), COALESCE(RDB$INDEX_INACTIVE, 0) FROM "
                                   "RDB$INDICES WHERE RDB$INDEX_NAME IN (%1)")
                        .arg(names.join(QLatin1Char(',')))))
            return {};
        while (q.next())
            present.insert(q.value(0).toString().trimmed(), q.value(1).toInt() == 0);
    }
    bool needed = false;
    // The default of false makes a missing index and an inactive one look alike here; one of
    // either kind is enough to go on.
    for (const TSearchIndex &ix : SearchIndexes)
        needed = needed || !present.value(QLatin1String(ix.Name), false);
    if (!needed)
        return {};

    // Another workstation reading the table would wait on the build, or make it fail.
    {
        // The system flag leaves out the server's own background attachments, which would
        // otherwise keep the count above zero.
        QString others = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                                        "MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        // With the ids 12 and -1 only "AND MON$ATTACHMENT_ID <> 12" is added. A connection whose
        // id could not be read is therefore counted as foreign, and nothing is built.
        for (const qint64 id : ownAttachments)
            if (id >= 0)
                others += QStringLiteral(" AND MON$ATTACHMENT_ID <> %1").arg(id);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A failed count is treated like a foreign connection: without a sure answer no index is
        // touched.
        if (!q.exec(others) || !q.next() || q.value(0).toInt() > 0)
            return {};
    }

    QStringList built;
    for (const TSearchIndex &ix : SearchIndexes) {
        const QString name = QLatin1String(ix.Name);
        if (present.value(name, false))
            continue;
        // The caption is announced before the build starts, so it is also shown for an index that
        // then fails.
        if (progress)
            progress(QString::fromUtf8(ix.Caption));
        // An inactive index is rebuilt from its stored definition, since CREATE would fail on the
        // existing name. Otherwise BL_NUMERO_DESC gives "CREATE DESCENDING INDEX BL_NUMERO_DESC ON
        // BL (NUMERO, OPDATE)", and an expression gives "CREATE INDEX IDX_PRODUITS_D_CI ON
        // PRODUITS COMPUTED BY (LOWER(D))".
        const QString sql =
            present.contains(name)
                ? QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name)
                : QStringLiteral("CREATE %1INDEX %2 ON %3 %4(%5)")
                      .arg(ix.Descending ? QStringLiteral("DESCENDING ") : QString(), name,
                           QLatin1String(ix.Table), ix.Computed ? QStringLiteral("COMPUTED BY ") : QString(),
                           QLatin1String(ix.Expression));
        if (!db.transaction())
            break;
        bool ok = false;
        {
            // The inner block destroys the query, and with it its statement, before the
            // transaction is committed or rolled back.
            QSqlQuery q(db);
            ok = q.exec(sql);
        }
        // Firebird carries out much of a definition change at commit, so a successful exec alone
        // does not prove that the index exists.
        if (ok && Statements::Commit(db, nullptr)) {
            built << name;
        } else {
            // Only the current index is undone; those committed earlier stay and are returned. The
            // remaining ones are not tried, and a later call finds them still missing.
            db.rollback();
            break;
        }
    }
    return built;
}
