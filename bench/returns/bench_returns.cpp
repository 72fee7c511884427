// Customer returns on a copy of the large folder, with returns over three years added through
// the database's triggers (stock, totals, balances) and one return of 500 lines:
// - opening the 500-line return in the data frame (header located, lines read and shown);
// - typing one line through the frame (post, re-reads of the product and of the header);
// - the first screen of the returns list of the open year (template, criteria, last row).
// Each is printed beside the bare cost of the same statements run directly, as a ratio.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"
#include "sales/returns/RL_Data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
using BenchStats::Stats;

// Builds its returns on the started bench, then times three tasks, each through the program's own
// classes and again as SQL run directly, and prints the pairs. addReturns must come first: the
// first two tasks work on the return whose code it gives back, and the bare side of the second
// writes into the first return it creates. The order of the tasks matters too, since the second
// adds lines to the return that the first measures at 500. Frames are built before the timers
// start, so their construction is not counted.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Returns over three years (3 lines each, typed by hand) and, in the open year, one return of
// 500 lines; its code.
int addReturns(QSqlDatabase &db, int year)
{
    QElapsedTimer t;
    t.start();
    // Inserts 3000 returns in fixed, repeatable steps. For N = 4: code -2147483643, number 4 / 3 +
    // 1 = 2, CMP 0, dated 44 days after 1 January (14 February), one year back. Three neighbouring
    // values of N share a number but fall in different years, so each year gets the numbers 1 to
    // 1000 once. MOD 360 keeps the date inside its year. Line keys climb by one from -2147483647
    // across all the returns.
    const bool ok =
        BareValue(db, QStringLiteral(
                          "EXECUTE BLOCK AS DECLARE N INTEGER = 0; DECLARE C INTEGER; DECLARE P INTEGER; "
                          "DECLARE K INTEGER; DECLARE L INTEGER = -2147483647; BEGIN "
                          "WHILE (N < 3000) DO BEGIN "
                          "SELECT FIRST 1 SKIP (MOD(:N * 7, 900)) CODE FROM CLIENTS WHERE FRCLT IN (0, 1) "
                          "INTO :C; "
                          "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE, COMMERCIAL) VALUES "
                          "(-2147483647 + :N, :N / 3 + 1, MOD(:N, 2), :C, DATEADD(YEAR, -MOD(:N, 3), "
                          "DATEADD(DAY, MOD(:N * 11, 360), CAST('%1-01-01' AS TIMESTAMP))), 1); "
                          "K = 0; WHILE (K < 3) DO BEGIN "
                          "SELECT FIRST 1 SKIP (MOD(:N * 13 + :K * 101, 4000)) CODE FROM PRODUITS WHERE "
                          "NATURE = 1 INTO :P; "
                          "INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES (:L, "
                          "-2147483647 + :N, :P, 1 + :K, 10, 19); L = L + 1; K = K + 1; END "
                          "N = N + 1; END END")
                          .arg(year))
            .isValid();
    // An invalid result counts as a failure, and 0 tells main to stop.
    if (!ok)
        return 0;
    // Read after the block has run, so the new code lies above those of the returns just added.
    const int big = BareValue(db, QStringLiteral("SELECT MAX(CODE) FROM RL")).toInt() + 1;
    // The header goes in first, and && skips the lines if it fails. Number 5000 stays clear of the
    // 1 to 1000 used above. Line keys continue from the highest ID, leaving out 2147483647,
    // because adding 1 to that would overflow a 32-bit INTEGER. Reaching 500 lines takes at least
    // 500 products with NATURE = 1.
    const bool lines =
        BareValue(db,
                  QStringLiteral(
                      "INSERT INTO RL (CODE, NUMERO, CMP, CLIENT, OPDATE, COMMERCIAL) SELECT FIRST 1 %1, "
                      "5000, 0, CODE, CAST('%2-06-01' AS TIMESTAMP), 1 FROM CLIENTS WHERE FRCLT IN (0, 1)")
                      .arg(big)
                      .arg(year))
            .isValid() &&
        BareValue(db,
                  QStringLiteral(
                      "EXECUTE BLOCK AS DECLARE N INTEGER = 0; DECLARE P INTEGER; DECLARE L INTEGER; BEGIN "
                      "SELECT MAX(ID) FROM DETAILSRL WHERE ID <> 2147483647 INTO :L; "
                      "FOR SELECT FIRST 500 CODE FROM PRODUITS WHERE NATURE = 1 INTO :P DO BEGIN "
                      "L = L + 1; INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES "
                      "(:L, %1, :P, 2, 12.5, 19); END END")
                      .arg(big))
            .isValid();
    std::printf("returns added through the triggers in %.1f s\n", double(t.elapsed()) / 1000.0);
    return lines ? big : 0;
}
} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, which is when Qt chooses its platform plugin; this
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FirstUserBench bench;
    if (!bench.Start(true))
        return 1;
    TDM &dm = *bench.Dm;
    QSqlDatabase db = dm.SQLCon();
    const int year = CurrentYear;
    const int big = addReturns(db, year);
    if (big == 0)
        return 1;
    const int rounds = 7, screen = 30;

    // ---- opening the 500-line return
    {
        std::vector<double> ours, bare;
        QSqlQuery header(db), lines(db);
        header.setForwardOnly(true);
        lines.setForwardOnly(true);
        // Both statements are prepared once, outside the loop, so the bare time holds only running
        // and reading them.
        header.prepare(QStringLiteral("SELECT * FROM RL WHERE CODE = ?"));
        lines.prepare(QStringLiteral("SELECT * FROM DETAILSRL WHERE (RL = ?) OR (RL = 2147483647)"));
        for (int i = 0; i < rounds; ++i) {
            // A new frame for each round, so no dataset is still open from the round before.
            // Opening the products also stays outside the timer.
            TFDataRL data(0);
            data.Produits->Open();
            QElapsedTimer t;
            t.start();
            data.QRL->setSQL(QStringLiteral("SELECT * FROM RL WHERE CODE = %1").arg(big));
            data.RL->Open();
            data.OpenRL();
            // Visits every row and asks each field for its display text, so the cost of formatting
            // is counted along with the reading.
            for (data.DetailsRL->First(); !data.DetailsRL->Eof(); data.DetailsRL->Next())
                for (TField *f : data.DetailsRL->Fields())
                    (void)f->DisplayText();
            ours.push_back(ms(t));
            t.restart();
            RunAndRead(header, {big}, 1);
            // 1 << 30 is far above the number of lines, so it sets no real limit; the header needs
            // one row.
            RunAndRead(lines, {big}, 1 << 30);
            bare.push_back(ms(t));
        }
        PrintBesideBare("opening a return of 500 lines", "frame (header, lines, shown)", BenchStats::of(ours),
                        "bare SELECTs, every row", BenchStats::of(bare), 300, "within 300 ms");
    }

    // ---- typing a line
    {
        // One frame serves all 40 rounds and its lines are not removed, so the return grows from
        // 500 towards 540 lines while the bare side deletes its line each time.
        TFDataRL data(0);
        data.Produits->Open();
        data.QRL->setSQL(QStringLiteral("SELECT * FROM RL WHERE CODE = %1").arg(big));
        data.RL->Open();
        data.OpenRL();
        const QVariant product =
            BareValue(db, QStringLiteral("SELECT FIRST 1 SKIP 700 CODE FROM PRODUITS WHERE NATURE = 1"));
        // The bare side writes into another return and moves another product: each side's
        // header and stock rows are its own.
        const QVariant other =
            BareValue(db, QStringLiteral("SELECT FIRST 1 SKIP 701 CODE FROM PRODUITS WHERE NATURE = 1"));
        QSqlQuery insert(db), reProduct(db), reHeader(db), remove(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO DETAILSRL (ID, RL, PRODUIT, QTE, PUHT, TVA) VALUES (?, ?, ?, 1, 9, 19)"));
        reProduct.prepare(QStringLiteral("SELECT * FROM PRODUITS WHERE CODE = ?"));
        reHeader.prepare(QStringLiteral("SELECT * FROM RL WHERE CODE = ?"));
        remove.prepare(QStringLiteral("DELETE FROM DETAILSRL WHERE ID = ?"));
        std::vector<double> ours, bare;
        for (int i = 0; i < 40; ++i) {
            QElapsedTimer t;
            t.start();
            // Adding the row and setting its four fields are timed together with PostDetails.
            data.DetailsRL->Append();
            data.DetailsRL->FieldByName(QStringLiteral("PRODUIT"))->setValue(product);
            data.DetailsRL->FieldByName(QStringLiteral("QTE"))->setAsFloat(1);
            data.DetailsRL->FieldByName(QStringLiteral("PUHT"))->setAsFloat(9);
            data.DetailsRL->FieldByName(QStringLiteral("TVA"))->setAsFloat(19);
            try {
                data.PostDetails();
            } catch (const Exception &e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.Message));
                return 1;
            }
            ours.push_back(ms(t));
            t.restart();
            // The line's key, as the program reads it.
            const int id =
                BareValue(db, QStringLiteral("SELECT MAX(ID) FROM DETAILSRL WHERE ID <> 2147483647"))
                    .toInt() +
                1;
            // The key is one above the highest ID, so it also clears the line the frame has just
            // posted; reading it is part of the bare time.
            insert.bindValue(0, id);
            // This is the code addReturns gives its first return (N = 0), and the header re-read
            // below uses it too: a change of base there must be repeated in both places.
            insert.bindValue(1, -2147483647);
            insert.bindValue(2, other);
            if (!insert.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
                return 1;
            }
            RunAndRead(reProduct, {other}, 1);
            RunAndRead(reHeader, {-2147483647}, 1);
            bare.push_back(ms(t));
            // Removed after the time is taken, so the delete is not counted and the next round's
            // insert meets the same number of lines.
            remove.bindValue(0, id);
            remove.exec();
        }
        // The bare median is needed before printing because it sets the limit: 4 ms bare allows
        // the frame 8 ms.
        const Stats o = BenchStats::of(ours), b = BenchStats::of(bare);
        PrintBesideBare("typing one line of a return", "frame (post, re-reads)", o,
                        "bare INSERT and re-reads", b, 2 * b.median, "within 2x the bare cost");
    }

    // ---- the first screen of the list
    {
        std::vector<double> ours, bare;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The end date is moved on by one day and compared with <, so a return at any hour of 31
        // December is kept.
        q.prepare(
            QStringLiteral("SELECT R.* FROM RL R LEFT JOIN CLIENTS A ON (A.CODE=R.CLIENT) WHERE (R.NATURE=0) "
                           "AND (R.OPDATE>=CAST(? AS DATE)) AND (R.OPDATE<DATEADD(DAY, 1, CAST(? AS DATE))) "
                           "ORDER BY R.NUMERO, R.OPDATE"));
        for (int i = 0; i < rounds; ++i) {
            TFDataRL data(0);
            TqoDataSet criteria;
            // CreateDataSet builds the record from these definitions, so all of them are appended
            // before it is called.
            for (const char *n : {"CLIENT", "PRODUIT", "CX", "CB", "UID", "FCX", "ACX", "DCX", "RCX"})
                criteria.FieldDefs().append(TFieldDef(QString::fromLatin1(n), ftInteger));
            criteria.FieldDefs().append(TFieldDef(QStringLiteral("DEBUT"), ftDate));
            criteria.FieldDefs().append(TFieldDef(QStringLiteral("FIN"), ftDate));
            criteria.CreateDataSet();
            criteria.Append();
            // CLIENT, PRODUIT, FCX, ACX, DCX and RCX are given no value.
            for (const char *n : {"CX", "CB", "UID"})
                criteria.FieldByName(QString::fromLatin1(n))->setAsInteger(1);
            criteria.FieldByName(QStringLiteral("DEBUT"))->setValue(QDate(year, 1, 1));
            criteria.FieldByName(QStringLiteral("FIN"))->setValue(QDate(year, 12, 31));
            // The record is posted before OpenTemplate receives it, and the timer starts
            // afterwards, so preparing the criteria is not counted.
            criteria.Post();
            QElapsedTimer t;
            t.start();
            OpenTemplate(&criteria, data.RL, ExeFolder + QStringLiteral("LocateQueries/RL.sql"), true);
            // Walks back from the last row over at most 30 rows; Bof ends the walk early when the
            // list is shorter.
            for (int r = 0; r < screen && !data.RL->Bof(); ++r) {
                for (TField *f : data.RL->Fields())
                    (void)f->DisplayText();
                data.RL->Prior();
            }
            ours.push_back(ms(t));
            t.restart();
            // Reads every return of the year, not just the 30 displayed on the other side, so the
            // two sides do different amounts of work.
            RunAndRead(q, {QDate(year, 1, 1), QDate(year, 12, 31)}, 1 << 30);
            bare.push_back(ms(t));
        }
        // Counted by EXERCICE, whereas the bare SELECT picks its rows by date.
        std::printf(
            "returns of the year: %d\n",
            BareValue(db, QStringLiteral("SELECT COUNT(*) FROM RL WHERE NATURE = 0 AND EXERCICE = ?"), {year})
                .toInt());
        PrintBesideBare("returns list, open year", "window's list (template, last)", BenchStats::of(ours),
                        "bare SELECT, every row", BenchStats::of(bare), 100, "first screen within 100 ms");
    }
    // A missed limit does not change the exit code; 1 is returned when the start, the added
    // returns or a line fails.
    return 0;
}
