#include "bench/data/BenchFolder.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace BenchFolder
{

// The transport side of the large folder: routes, goods, loading types and drivers, then
// missions over the three years (100,000 at full scale), written through the mission and
// invoice triggers. Missions are billed ten by ten on mission invoices (in the current year
// every other ten); the others wait to be invoiced, among them 1,000 of customer 11.
bool generateFleet(QSqlDatabase &db, const Sizes &s, QString *error)
{
    QElapsedTimer t;
    t.start();
    const auto run = [&](const QString &sql) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text() + QStringLiteral("\n") + sql;
        return false;
    };
    const int year = QDate::currentDate().year();
    const int missions = qMax(1000, s.documents);
    bool ok = run(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
        "INSERT INTO ITINERAIRE (CODE, ORIGINE, DESTINATION, RETOUR, DISTANCE) VALUES (:I, 'Ville ' || :I, "
        "'Ville ' || (:I + 50), MOD(:I, 2), 10 * :I); "
        "IF (I <= 20) THEN INSERT INTO PT (CODE, LIBELLE) VALUES (:I, 'Marchandise ' || :I); "
        "IF (I <= 5) THEN INSERT INTO TC (CODE, LIBELLE) VALUES (:I, 'Chargement ' || :I); "
        "IF (I <= 30) THEN INSERT INTO CHAUFFEURS (CODE, CODE_TIERS, NAME) VALUES (:I, 'CH' || :I, "
        "'Chauffeur ' || :I); "
        "I = I + 1; END END"));
    // Ten missions of one customer per block; a block of a past year is billed on its invoice.
    const int chunk = 5000;
    for (int from = 1; ok && from <= missions; from += chunk) {
        const int to = qMin(missions, from + chunk - 1);
        ok = run(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE D INTEGER = %1; DECLARE DT TIMESTAMP; DECLARE C INTEGER; "
                "DECLARE F INTEGER; DECLARE Y INTEGER; BEGIN "
                "WHILE (D <= %2) DO BEGIN "
                "DT = DATEADD(DAY, (D - 1) * 1095 / %3, CAST('%4-01-01' AS TIMESTAMP)); "
                "Y = EXTRACT(YEAR FROM DT); "
                "C = 12 + MOD(((D - 1) / 10) * 37, %5); "
                "F = NULL; "
                "IF (Y < %6 OR MOD((D - 1) / 10, 2) = 0) THEN BEGIN F = (D - 1) / 10 + 1; "
                "IF (MOD(D - 1, 10) = 0) THEN INSERT INTO FACTURE (CODE, NATURE, PREFIXE, NUMERO, "
                "COMMERCIAL, CLIENT, OPDATE, MP) VALUES (:F, 1, :Y, :F, 1, :C, :DT, 1); END "
                "INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, NATURE, COMMERCIAL, OPDATE, CLIENT, "
                "ITINERAIRE, PRODUIT, TC, CHAUFFEUR, MATRICULE, PUHT, TTVA, FACTURE) VALUES (:D, :Y, :D, 0, "
                "1, :DT, :C, 1 + MOD(:D, 50), 1 + MOD(:D, 20), 1 + MOD(:D, 5), 1 + MOD(:D, 30), 0, "
                "100 + MOD(:D, 400), 19, :F); "
                "D = D + 1; END END")
                .arg(from)
                .arg(to)
                .arg(missions)
                .arg(year - 2)
                .arg(qMax(1, s.customers - 2))
                .arg(year));
        std::fprintf(stderr, "missions %d/%d (%.1f s)\n", to, missions, double(t.elapsed()) / 1000.0);
    }
    ok = ok && run(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE D INTEGER = 1; BEGIN WHILE (D <= 1000) DO BEGIN "
                       "INSERT INTO MISSIONS (CODE, PREFIXE, NUMERO, NATURE, COMMERCIAL, OPDATE, CLIENT, "
                       "ITINERAIRE, "
                       "PRODUIT, TC, CHAUFFEUR, MATRICULE, PUHT, TTVA) VALUES (%1 + :D, %2, %1 + :D, 0, 1, "
                       "DATEADD(DAY, MOD(:D, 300), CAST('%2-01-01' AS TIMESTAMP)), 11, 1 + MOD(:D, 50), "
                       "1 + MOD(:D, 20), 1, 1, 0, 250, 19); D = D + 1; END END")
                       .arg(missions)
                       .arg(year));
    return ok;
}

} // namespace BenchFolder
