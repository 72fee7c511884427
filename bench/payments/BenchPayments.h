#pragma once

// The payments the payment benchmarks add to their copy of the large folder.

#include "bench/data/BenchRun.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace BenchPayments
{

inline bool run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// One payment per ticket of the year, paying it whole; a year of supplier payments.
inline bool addPayments(QSqlDatabase &db, int year)
{
    if (BareValue(db, QStringLiteral("SELECT COUNT(*) FROM REGLEMENT_C")).toInt() > 0)
        return true;
    QElapsedTimer t;
    t.start();
    const bool ok =
        run(db,
            QStringLiteral("EXECUTE BLOCK AS DECLARE C INTEGER; DECLARE T INTEGER; DECLARE D TIMESTAMP; "
                           "DECLARE A DOUBLE PRECISION; DECLARE N INTEGER = 0; BEGIN "
                           "FOR SELECT CODE, CLIENT, OPDATE, TTC FROM BL WHERE EXERCICE = %1 AND DETAIL = 1 "
                           "AND CLIENT <> 2147483647 ORDER BY OPDATE INTO :C, :T, :D, :A DO BEGIN "
                           "N = N + 1; "
                           "INSERT INTO REGLEMENT_C (CODE, NUMERO, PREFIXE, TIERS, ETAT, CAISSE, OPDATE, "
                           "OBSERVATION, COMMERCIAL, MP, RECU) VALUES (1000000 + :N, :N, %1, :T, 0, 1, :D, "
                           "'Ticket ' || :C, 1, 1, :A); "
                           "INSERT INTO DETAILS_C (CODE, DOCUMENT, NUMERO, ECHEANCE, MONTANT) VALUES "
                           "(1000000 + :N, 3, :C, 0, :A); END END")
                .arg(year)) &&
        run(db,
            QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (5, -1, 'F0001', "
                           "'Fournisseur du banc')")) &&
        run(db,
            QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= 20000) DO BEGIN "
                           "INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, ETAT, CAISSE, OPDATE, OBSERVATION, "
                           "COMMERCIAL, MP, MONTANT) VALUES (2000000 + :N, :N, 5, 0, 1, DATEADD(DAY, "
                           "MOD(:N, 360), CAST('%1-01-01' AS TIMESTAMP)), 'Virement ' || :N, 1, 1, 10 + "
                           "MOD(:N, 90)); N = N + 1; END END")
                .arg(year));
    std::printf("payments added through the triggers in %.1f s\n", double(t.elapsed()) / 1000.0);
    if (!ok)
        return false;
    // Each payment wrote its customer's balance anew: the old versions of every customer paid
    // are the garbage of a bulk load a moment old, which the engine collects on the next
    // reading of the table. A folder in use had them collected long before a list opens;
    // the reading is done here so that the first list opened is not charged with it.
    QElapsedTimer s;
    s.start();
    for (const char *table : {"CLIENTS", "REGLEMENT_C", "DETAILS_C", "REGLEMENT_F"})
        if (!BareValue(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).isValid())
            return false;
    std::printf("the old versions left by them collected in %lld ms\n", qlonglong(s.elapsed()));
    return true;
}

} // namespace BenchPayments
