#pragma once

// What the benchmarks of the sales document editors share: timed runs, the report beside the
// bare cost, opening an editor on its 500-line document and the first screen of a list.

#include "admin/ReportRunnerService.h"
#include "admin/TDataScript.h"
#include "admin/Tfsqolma.h"
#include "admin/TrepForm.h"
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchRun.h"
#include "bench/data/BenchSignIn.h"
#include "bench/data/BenchStats.h"
#include "components/qoDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "documents/DocumentActions.h"
#include "core/datamodule/TDM.h"
#include "core/reports/_reports.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "sales/documents/SalesEditor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace BenchDocuments
{

constexpr int Runs = 7;

inline QList<double> times(int N, const std::function<void()> &Before, const std::function<void()> &Work)
{
    QList<double> ms;
    for (int r = 0; r < N; ++r) {
        if (Before)
            Before();
        QElapsedTimer t;
        t.start();
        Work();
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    return ms;
}

inline void report(const char *What, const QList<double> &Program, const QList<double> &Bare,
                   const QString &Budget, bool Met)
{
    const BenchStats::Stats p = BenchStats::of(Program), b = BenchStats::of(Bare);
    std::printf("%s\n  program %.1f ms (min %.1f, max %.1f)\n  bare    %.1f ms (min %.1f, max %.1f)\n"
                "  ratio %.2f; budget %s: %s\n",
                What, p.median, p.min, p.max, b.median, b.min, b.max,
                b.median > 0 ? p.median / b.median : 0.0, qPrintable(Budget), Met ? "met" : "MISSED");
    std::fflush(stdout);
}

inline double median(const QList<double> &L)
{
    return BenchStats::of(L).median;
}

// The document editor Editor moved from a small document onto the 500-line one: lines read,
// grid painted.
// The statement a query dataset ran, with its values bound in the order of its markers.
inline BenchStatement StatementOf(const TSQLQuery *Query, int Rows = -1)
{
    QStringList names;
    BenchStatement s;
    s.sql = ParseSqlParams(Query->SQL(), &names);
    for (const QString &name : names)
        s.values << Query->ParamByName(name)->Value();
    s.rows = Rows;
    return s;
}

inline void openingTheBigDocument(const char *What, TSalesEditor &Editor, int Small, int Big,
                                  const QString &HeaderSql)
{
    Editor.DoEdit();
    TDataSet *h = Editor.HeaderDataSet();
    const TSalesDocumentKind &kind = Editor.Frame()->Kind;
    const QString key = QString::fromLatin1(kind.KeyField);
    const QList<double> program = times(
        Runs,
        [&] {
            h->Locate(key, Small);
            QApplication::processEvents();
        },
        [&] {
            h->Locate(key, Big);
            QApplication::processEvents();
        });
    const QList<BenchStatement> bare = {
        {HeaderSql, {Big}},
        StatementOf(Editor.Frame()->QLines),
        {QStringLiteral(
             "SELECT DISTINCT P.CODE, P.REF, P.REF_O, P.D\nFROM %1 L JOIN PRODUITS P ON (P.CODE=L.PRODUIT)\n"
             "WHERE L.%2=?")
             .arg(QString::fromLatin1(kind.LinesTable), QString::fromLatin1(kind.LineDocument)),
         {Big}}};
    const QList<double> bareMs = times(Runs, nullptr, [&] { BareCost(bare); });
    report(What, program, bareMs, QStringLiteral("300 ms"), median(program) < 300);
}

// The first screen of a list opened from its template: the editor's list opened on its newest
// document with that document's lines read; bare: the same two statements, as many rows read.
inline void firstScreen(const char *What, TSalesEditor &Editor, const std::function<void()> &Open)
{
    TDataSet *D = Editor.HeaderDataSet();
    const QList<double> program = times(
        Runs, [&] { D->Close(); }, Open);
    const auto *query = qobject_cast<TSQLQuery *>(static_cast<TqoDataSet *>(D)->DataSet());
    const int rows = D->RecordCount();
    const BenchStatement statement = StatementOf(query, rows);
    const BenchStatement lines = StatementOf(Editor.Frame()->QLines);
    const QList<double> bare = times(Runs, nullptr, [&] { BareCost({statement, lines}); });
    std::printf("  (%d rows read)\n", rows);
    report(What, program, bare, QStringLiteral("100 ms"), median(program) < 100);
}

// The first steps of a benchmark's main: a copy of the large folder in Dir, the bench user
// signed in through Dm, and the connection "bare" on the same copy. False on failure.
inline bool StartOnBenchFolder(const QTemporaryDir &Dir, TDM &Dm)
{
    const QString path = PrepareBenchCopy(Dir.path());
    if (path.isEmpty() || !BenchSignIn(Dm))
        return false;
    BenchFolder::open(path, QStringLiteral("bare"));
    return true;
}

// A window shown at the size the editors are measured at, painted once.
inline void ShowForBench(QWidget &W)
{
    W.resize(1300, 700);
    W.show();
    QApplication::processEvents();
}

// The first column of the first row of Sql on the bare connection.
inline QVariant BareValue(const QString &Sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("bare")));
    q.exec(Sql);
    q.next();
    return q.value(0);
}

// A line posted on the large document through the frame (pricing, insert, re-reads), a new
// product each run; Bare gives the bare statements of the run numbered Line.
inline void postingALine(const char *What, TSalesDocumentData &Frame, int Numero,
                         const std::function<QList<BenchStatement>(int Line)> &Bare)
{
    if (!Frame.Produits->Active())
        Frame.Produits->Open();
    int product = 1000;
    const QString newRow = QStringLiteral("PRODUIT;") + QString::fromLatin1(Frame.Kind.LineDocument);
    const QList<double> program = times(
        Runs,
        [&] {
            Frame.Lines->Locate(newRow,
                                QVariantList{TSalesDocumentData::Placeholder, Frame.Kind.NewRowDocument});
            ++product;
        },
        [&] {
            TSalesDocumentData::TTypedLine t;
            t.Product = product;
            t.Quantity = 2;
            t.Price = 12.5;
            t.Vat = 19;
            t.Numero = Numero;
            Frame.ConfirmLine(t);
        });
    int line = 20000;
    const QList<double> bare = times(Runs, nullptr, [&] { BareCost(Bare(++line)); });
    report(What, program, bare, QStringLiteral("2x bare"), median(program) <= 2 * median(bare));
}

// The document Header stands on printed from "Reports/" + Kind (template File) into PDF
// files, beside the bare statements of its data.
inline void printingTheBigDocument(const char *What, TDataSet *Header, const QString &Kind,
                                   const QString &Bound, const QString &File,
                                   const QList<BenchStatement> &Bare)
{
    TfrDM reports;
    TrepForm runnerForm;
    TDataScript script;
    RegisterReportScriptFunctions();
    registerReportRunnerService();
    QTemporaryDir out;
    auto runner = Service<IReportRunner>::Get();
    int run = 0;
    const QList<double> program = times(Runs, nullptr, [&] {
        runner->RouteOutputToPdf(out.filePath(QString::number(++run)));
        ::PrintDocument(Header, Kind, Bound, File);
    });
    const QList<double> bare = times(Runs, nullptr, [&] { BareCost(Bare); });
    const bool printed =
        !QDir(out.filePath(QStringLiteral("1"))).entryList({QStringLiteral("*.pdf")}).isEmpty();
    std::printf("  (PDF written: %s)\n", printed ? "yes" : "no");
    report(What, program, bare, QStringLiteral("1 s"), median(program) < 1000);
}

} // namespace BenchDocuments
