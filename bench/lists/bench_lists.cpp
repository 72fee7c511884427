// The document lists in the whole program, signed in on a copy of the benchmark folder of the
// scale VORNA_BENCH_SCALE names: each list's ribbon button clicked in the main window, timed
// from the click to the end of the last paint of the window's grids while they show rows (the
// window is watched until its grids have stayed unpainted for a while; that quiet time is not
// counted). A list with no rows in the folder is timed to the last paint of its empty grids and
// marked so; a window that opens on a document's sheet without any grid (the missions) is timed
// to the last paint of its widgets and marked so. Beside it, the statements the program sent meanwhile on its
// own thread, run again directly through Qt Sql. Budget: 100 ms whatever the year's size.
//
// The windows measured elsewhere in the whole program (the payment lists, the till, the
// products window) are left to their own benchmarks.
//
// The copy's company uses every module whose list is here (production, import files, several
// units), as its administrator sets them in the options; the transport lists are measured last,
// once the copy's company is a transport company (its nature, which only that page needs) and
// the administrator has signed in again; the internal transfers after them, the depots module on
// and the year's notes added to the copy.
//
// Usage: bench_lists [runs, default 5] [part of a button's caption: only those lists];
// BENCH_DETAIL=1 lists the statements sent on the first run.

#include "bench/data/BenchProgram.h"
#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QAbstractScrollArea>

namespace
{

struct ListCommand {
    const char *page, *button;
    int nature = 0; // the company's nature (ENTREPRISE.TG) the page is shown for
    // The documents the list shows, counted in the folder: a list whose grids show other rows
    // (products, lines) would not tell that the folder holds none.
    const char *documents = nullptr;
    // What the copy needs before the list is shown (the administrator signs in again after it):
    // a module the other lists are measured without, documents the folder does not make.
    QStringList (*setting)() = nullptr;
};

// The modules of the options' "Modules" page whose lists are measured: production (bit 1),
// import files (bit 4), several units (bit 8).
const QString ModulesOn = QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 274)");

// The company's nature set in the copy, with what else Setting needs, and the administrator
// signed in again so that the ribbon follows it; false when refused.
bool BecomeNature(int Nature, const QStringList &Setting = {})
{
    bool done = Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET TG = %1").arg(Nature));
    for (const QString &sql : Setting)
        done = done && Operator::Exec(sql);
    if (!done || !Operator::ChangeUser(QStringLiteral("Administrateur"))) {
        std::fprintf(stderr, "the company could not become of nature %d: %s\n", Nature,
                     qPrintable(Operator::Messages().join(u'|')));
        return false;
    }
    Operator::ClearMessages();
    return true;
}

// The internal transfers need the depots module, and the folder holds none of them: as many as
// the received transfers, spread over the year in the order of their numbers.
QStringList InternalTransfers()
{
    const int notes = BenchFolder::sizes().documents / 30;
    return {
        QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 64)"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE Y DATE; BEGIN "
                       "Y = CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' AS DATE); "
                       "WHILE (I < %1) DO BEGIN "
                       "INSERT INTO DOTATIONS (CODE, NUMERO, NATURE, OPDATE, ORIGINE, DESTINATION, UID, BE) "
                       "VALUES (1900000000 + :I, :I + 1, 0, DATEADD(DAY, :I * 360 / %1, :Y), 0, NULL, 1, "
                       "'ENL ' || :I); I = I + 1; END END")
            .arg(notes)};
}

const ListCommand Lists[] = {
    {"Documents de vente", "Bon de livraison"},
    {"Documents de vente", "Factures"},
    {"Documents de vente", "Factures prestation"},
    {"Documents de vente", "Devis et Proformas"},
    {"Documents de vente", "Bon de commande"},
    {"Documents de vente", "Avoirs clients"},
    {"Documents de vente", "Retours clients", 0, "RL"},
    {"Documents d'achat", "Bon d'entrée", 0, "BE"},
    {"Documents d'achat", "Bon de commande", 0, "BCF"},
    {"Documents d'achat", "Facture d'achat", 0, "BE"},
    {"Documents d'achat", "Avoirs fournisseurs", 0, "RF"},
    {"Documents d'achat", "Retours fournisseurs", 0, "RF"},
    {"Documents d'achat", "Dossiers d'importation", 0, "BEI"},
    {"Stock", "Bons de sortie", 0, "BS"},
    {"Stock", "Bons de réintégration", 0, "REINTEGRATION"},
    {"Stock", "PV de sortie", 0, "PV"},
    {"Stock", "Cessions reçues", 0, "CR"},
    {"Stock", "Cessions faites", 0, "CF"},
    {"Stock", "Production", 0, "FABRICATION"},
    {"TPM", "Missions", 4, "MISSIONS"},
    {"TPM", "Facture de vente", 4, "FACTURE WHERE NATURE = 1"},
    {"Documents d'achat", "Bon de dotation", 0, "DOTATIONS WHERE NATURE = 0", InternalTransfers},
};

// The grids of the active window whose viewport Object is, and whether that grid shows rows.
TProGrid *GridOf(QObject *Object)
{
    auto *grid = Object ? qobject_cast<TProGrid *>(Object->parent()) : nullptr;
    if (!grid || static_cast<QAbstractScrollArea *>(grid)->viewport() != Object)
        return nullptr;
    QWidget *window = Operator::ActiveWindow();
    return window && window->isAncestorOf(grid) ? grid : nullptr;
}

bool ShowsRows(TProGrid *Grid)
{
    TDataSource *source = Grid->DataSource();
    TDataSet *data = source ? source->DataSet() : nullptr;
    return data && data->Active() && !data->IsEmpty();
}

struct Opening {
    double ms = -1;      // the end of the last grid paint with rows (or of an empty grid, or of the sheet)
    double firstMs = -1; // the end of the first grid paint with rows
    bool empty = false;  // no grid ever showed a row
    bool sheet = false;  // no grid was painted: the window opened on a sheet
    QString windowClass;
};

// Clicks Button and runs the program's events until the active window's grids have not been
// painted for QuietMs; the ends of their paints, measured from the click.
Opening OpenList(QWidget *Button, QWidget *Before, int QuietMs = 400, int TimeoutMs = 30000)
{
    class Watch : public QObject
    {
    public:
        bool rows = false, any = false, other = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint || !o->isWidgetType())
                return false;
            if (TProGrid *grid = GridOf(o)) {
                any = true;
                rows = rows || ShowsRows(grid);
            } else if (QWidget *window = Operator::ActiveWindow();
                       window && (window == o || window->isAncestorOf(static_cast<QWidget *>(o)))) {
                other = true;
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    Opening result;
    double lastAny = -1, lastRows = -1, lastOther = -1;
    QElapsedTimer t;
    t.start();
    // The paints of the click itself count: the window may be painted whole before it returns.
    Operator::Click(Button);
    while (t.elapsed() < TimeoutMs) {
        const double now = double(t.nsecsElapsed()) / 1e6;
        if (Operator::ActiveWindow() != Before) {
            if (watch.any)
                lastAny = now;
            if (watch.other)
                lastOther = now;
            if (watch.rows) {
                lastRows = now;
                if (result.firstMs < 0)
                    result.firstMs = now;
            }
            const double last = lastRows >= 0 ? lastRows : lastAny >= 0 ? lastAny : lastOther;
            if (last >= 0 && now - last > QuietMs)
                break;
        }
        watch.rows = watch.any = watch.other = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    qApp->removeEventFilter(&watch);
    result.empty = lastRows < 0;
    result.sheet = lastAny < 0 && lastOther >= 0;
    result.ms = !result.empty ? lastRows : result.sheet ? lastOther : lastAny;
    result.windowClass = Operator::ActiveClass();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    return BenchProgram::Run(
        argc > 1 ? 1 : argc, argv,
        [runs, only] {
            const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
            int missed = 0, nature = 0;
            for (const auto &[page, button, listNature, documents, setting] : Lists) {
                const QString caption = QString::fromUtf8(button);
                if (!only.isEmpty() && !caption.contains(only, Qt::CaseInsensitive))
                    continue;
                if (listNature != nature || setting) {
                    if (!BecomeNature(listNature, setting ? setting() : QStringList()))
                        return 1;
                    nature = listNature;
                }
                std::vector<double> ours, firsts, sentRuns;
                BenchProgram::SentStatements sent;
                Opening last;
                for (int r = 0; r < runs; ++r) {
                    QWidget *b = Operator::RibbonButton(QString::fromUtf8(page), caption);
                    if (!b)
                        break;
                    QWidget *before = Operator::ActiveWindow();
                    sent.Start();
                    last = OpenList(b, before);
                    const QList<BenchStatement> opening = sent.Stop();
                    if (last.ms < 0) {
                        std::fprintf(stderr, "%s / %s: nothing painted in %s; messages: %s\n", page, button,
                                     qPrintable(last.windowClass),
                                     qPrintable(Operator::Messages().join(u'|')));
                        // the next list is not to be measured over this one's window
                        if (Operator::ActiveWindow() != before)
                            BenchProgram::CloseActiveWindow();
                        break;
                    }
                    ours.push_back(last.ms);
                    firsts.push_back(last.firstMs);
                    sentRuns.push_back(BenchProgram::Bare(opening, detail && r == 0));
                    if (!BenchProgram::CloseActiveWindow()) {
                        std::fprintf(stderr, "%s / %s: the window stays open\n", page, button);
                        return 1;
                    }
                }
                if (ours.empty()) {
                    std::printf("%s / %s: not measured\n", page, button);
                    ++missed;
                    continue;
                }
                const auto o = BenchStats::of(ours), f = BenchStats::of(firsts), s = BenchStats::of(sentRuns);
                const bool met = o.median <= 100;
                missed += met ? 0 : 1;
                std::printf(
                    "%s / %s (%s)%s\n  program (click to the grids painted) median %8.3f ms (min %8.3f, "
                    "max %8.3f)\n  first grid painted with rows        median %8.3f ms\n  bare (the "
                    "statements sent)          median %8.3f ms (min %8.3f, max %8.3f)\n  ratio %5.2f; within "
                    "100 ms: %s\n",
                    page, button, qPrintable(last.windowClass),
                    last.sheet   ? " [a sheet, no grid]"
                    : last.empty ? " [no rows in the folder]"
                                 : "",
                    o.median, o.min, o.max, f.median, s.median, s.min, s.max,
                    s.median > 0 ? o.median / s.median : 0, met ? "OK" : "OVER");
                if (documents)
                    std::printf("  documents in the folder: %s\n",
                                qPrintable(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                           QString::fromLatin1(documents))
                                               .toString()));
                if (!Operator::Messages().isEmpty()) {
                    std::printf("  messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
                    Operator::ClearMessages();
                }
            }
            std::printf("lists over 100 ms: %d\n", missed);
            return 0;
        },
        {ModulesOn});
}
