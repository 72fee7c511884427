// Missions and mission invoices on a copy of the large folder (100,000 missions over three
// years at full scale, past years billed ten by ten, 1,000 missions of customer 11 waiting):
// - the first screen of the mission list (the open year, on its last mission, the year's last
//   missions read first);
// - the first screen of the mission finder and of the invoice finder (criteria of the year);
// - opening an invoice: its header re-read and its missions read;
// - "Tout facturer" of customer 11's 1,000 missions through the data frame.
// Each is printed beside the bare cost of the same statements run directly.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/dialogs/qoMessages.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataSet.h"
#include "sales/fleet/DataFTPM.h"
#include "sales/fleet/DataMissions.h"
#include "sales/fleet/FleetFinder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

void print(const char *what, const std::vector<double> &ours, const std::vector<double> &bare, double limit)
{
    const BenchStats::Stats o = BenchStats::of(ours), b = BenchStats::of(bare);
    std::printf(
        "%s\n  program  median %8.3f ms (min %8.3f, max %8.3f)\n  bare     median %8.3f ms (min %8.3f, "
        "max %8.3f)\n  ratio %5.2f%s\n",
        what, o.median, o.min, o.max, b.median, b.min, b.max, b.median > 0 ? o.median / b.median : 0,
        limit > 0 ? (o.median <= limit ? "; within 100 ms: OK" : "; within 100 ms: OVER") : "");
}

// The screen a grid shows: 30 rows, every field's text.
void screen(TDataSet *D, bool Backwards)
{
    for (int r = 0; r < 30 && !(Backwards ? D->Bof() : D->Eof()); ++r) {
        for (TField *f : D->Fields())
            (void)f->DisplayText();
        if (Backwards)
            D->Prior();
        else
            D->Next();
    }
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    QString error;
    if (BenchFolder::ensure(&error).isEmpty()) {
        std::fprintf(stderr, "benchmark folder not available: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    const QString path = BenchFolder::copyTo(work.path());
    if (path.isEmpty())
        return 1;
    std::printf("Folder: %s (scale %s)\n", qPrintable(path), qgetenv("VORNA_BENCH_SCALE").constData());
    TDM dm;
    if (!ConnectUserOne(dm, path))
        return 1;
    QSqlDatabase db = dm.SQLCon();
    const int year = CurrentYear;
    const QDateTime from(FiscalYearStart(), QTime()), to(FiscalYearEnd(), QTime(23, 59, 59));
    std::printf(
        "missions %d, mission invoices %d, year %d\n",
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM MISSIONS")).toInt(),
        SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM FACTURE WHERE NATURE=1")).toInt(),
        year);
    const int rounds = 9;
    // The number of the open year's last document of a table, by date.
    const auto lastNumber = [&](const QString &Table) {
        return SelectValue(
                   TDM::SQLConName,
                   QStringLiteral(
                       "SELECT FIRST 1 NUMERO FROM %1 WHERE PREFIXE=? ORDER BY OPDATE DESC, NUMERO DESC")
                       .arg(Table),
                   {year})
            .toInt();
    };

    // ---- the mission list: the open year, its last mission current
    {
        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            TMissionsData d;
            d.OpenBE();
            screen(d.Missions, true);
            ours.push_back(ms(t));
            // The same statements: the year's latest missions by date give the smallest key
            // read, then the missions from that key on.
            const QVariant key = SelectValue(
                TDM::SQLConName,
                QStringLiteral("SELECT MIN(CODE) FROM (SELECT FIRST 100 CODE FROM MISSIONS WHERE OPDATE "
                               "BETWEEN ? AND ? ORDER BY OPDATE DESC, NUMERO DESC)"),
                {from, to});
            bare.push_back(BareCost(
                {{QStringLiteral("SELECT MIN(CODE) FROM (SELECT FIRST 100 CODE FROM MISSIONS WHERE OPDATE "
                                 "BETWEEN ? AND ? ORDER BY OPDATE DESC, NUMERO DESC)"),
                  {from, to}},
                 {QStringLiteral(
                      "SELECT * FROM MISSIONS WHERE (OPDATE BETWEEN ? AND ?) AND (CODE >= ?) ORDER "
                      "BY CODE"),
                  {from, to, key}}},
                db.connectionName()));
        }
        print("Mission list, first screen", ours, bare, 100);
    }

    // ---- the finders: criteria of the open year, ordered by date
    const auto finder = [&](const char *what, const std::function<TFleetFinder *()> &make,
                            const QString &bareSql, const QString &countSql, int last) {
        std::vector<double> ours, bare;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            std::unique_ptr<TFleetFinder> f(make());
            // As the window opens it: on the number of the year's last document.
            f->ShowMe(last);
            screen(f->List, true);
            ours.push_back(ms(t));
            // What the list asks of the server to open on its end: the rows counted (without the
            // customer's name), then the last hundred read from the end.
            const QVariantList bounds{FiscalYearStart(), FiscalYearEnd()};
            bare.push_back(
                BareCost({{countSql, bounds}, {bareSql + QStringLiteral(" DESC ROWS 100"), bounds}},
                         db.connectionName()));
        }
        print(what, ours, bare, 100);
    };
    finder(
        "Mission finder, first screen", [] { return new TFindMission; },
        QStringLiteral("SELECT M.*, C.RSOUNOM AS DENOMINATION FROM MISSIONS M LEFT JOIN CLIENTS C ON "
                       "(C.CODE=M.CLIENT) WHERE (M.OPDATE >= ?) AND (M.OPDATE < DATEADD(1 DAY TO "
                       "CAST(? AS DATE))) AND (COALESCE(M.NATURE, 0)=0) ORDER BY M.OPDATE DESC, M.NUMERO"),
        QStringLiteral(
            "SELECT COUNT(*) FROM MISSIONS M WHERE (M.OPDATE >= ?) AND (M.OPDATE < DATEADD(1 DAY TO "
            "CAST(? AS DATE))) AND (COALESCE(M.NATURE, 0)=0)"),
        lastNumber(QStringLiteral("MISSIONS")));
    finder(
        "Invoice finder, first screen", [] { return new TFindFactures; },
        QStringLiteral("SELECT F.*, C.RSOUNOM AS DENOMINATION FROM FACTURE F LEFT JOIN CLIENTS C ON "
                       "(C.CODE=F.CLIENT) WHERE (F.NATURE=1) AND (F.OPDATE >= ?) AND (F.OPDATE < "
                       "DATEADD(1 DAY TO CAST(? AS DATE))) ORDER BY F.OPDATE DESC, F.NUMERO"),
        QStringLiteral(
            "SELECT COUNT(*) FROM FACTURE F WHERE (F.NATURE=1) AND (F.OPDATE >= ?) AND (F.OPDATE < "
            "DATEADD(1 DAY TO CAST(? AS DATE)))"),
        lastNumber(QStringLiteral("FACTURE")));

    // ---- opening an invoice of last year: header re-read, its missions read
    {
        const QVariant code = SelectValue(
            TDM::SQLConName, QStringLiteral("SELECT MAX(CODE) FROM FACTURE WHERE NATURE=1 AND PREFIXE=?"),
            {year - 1});
        std::vector<double> ours, bare;
        TFTPMData d;
        d.Facture->Close();
        d.QFacture->ParamByName(QStringLiteral("DEBUT"))->setValue(QDateTime(QDate(year - 1, 1, 1), QTime()));
        d.QFacture->ParamByName(QStringLiteral("FIN"))
            ->setValue(QDateTime(QDate(year - 1, 12, 31), QTime(23, 59)));
        d.WirePostingHandlers();
        d.Facture->Open();
        for (int i = 0; i < rounds && code.isValid(); ++i) {
            d.Facture->First();
            QElapsedTimer t;
            t.start();
            d.Facture->Locate(QStringLiteral("CODE"), code);
            d.RefreshFacture();
            d.OpenDF();
            screen(d.DF, false);
            ours.push_back(ms(t));
            bare.push_back(BareCost({{QStringLiteral("SELECT * FROM FACTURE WHERE CODE=?"), {code}},
                                     {QStringLiteral("SELECT * FROM MISSIONS WHERE FACTURE=?"), {code}}},
                                    db.connectionName()));
        }
        print("Opening a mission invoice (header and its missions)", ours, bare, 0);
    }

    // ---- "Tout facturer" of customer 11's 1,000 missions, released after each run
    {
        std::vector<double> ours, bare;
        TFTPMData d;
        d.OpenBL();
        d.Facture->Append();
        d.Facture->FieldByName(QStringLiteral("CLIENT"))->setAsInteger(11);
        d.PostHeader(0);
        const QVariant code = d.Facture->FieldByName(QStringLiteral("CODE"))->Value();
        for (int i = 0; i < rounds; ++i) {
            d.OpenMissions();
            QElapsedTimer t;
            t.start();
            if (!d.InvoiceAll())
                return 1;
            ours.push_back(ms(t));
            if (i == 0)
                std::printf("invoiced %d missions, HT %.2f\n", d.DF->RecordCount(),
                            d.Facture->FieldByName(QStringLiteral("HT"))->AsFloat());
            d.DeleteAllDetails();
            t.restart();
            exec(db,
                 QStringLiteral("UPDATE MISSIONS SET FACTURE = ? WHERE CLIENT = ? AND FACTURE IS NULL AND "
                                "COALESCE(NATURE, 0) = 0"),
                 {code, 11});
            bare.push_back(ms(t));
            exec(db, QStringLiteral("UPDATE MISSIONS SET FACTURE = NULL WHERE FACTURE = ?"), {code});
        }
        print("Tout facturer, 1,000 missions (program: procedure, invoice and lists re-read)", ours, bare, 0);
    }
    return 0;
}
