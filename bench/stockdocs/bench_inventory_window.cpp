// The inventory count file in the whole program, signed in on a copy of the benchmark folder of
// the scale VORNA_BENCH_SCALE names. "Saisie des inventaires" is opened from the ribbon, a count
// date of its own chosen for each run (its list read before the timing), then, as the operator
// does:
//  - the count file imported in global mode: "Récupérer" clicked on the page "Saisie
//    automatique", the file's name typed into the open dialog and Enter, timed from the click to
//    the end of the paint of the count grid once the import has returned (the dialog's share,
//    the click to the name entered, is shown apart);
//  - the inventory validated: "Valider l'inventaire" clicked, timed to the paint of the message
//    "Inventaire validé avec succès" (the validation in parts, the progress shown between them,
//    the rows in view read again), plus what the window still does once the message is closed:
//    the whole wait of the operator;
//  - the next screen of the validated list, brought into view by the scroll bar (its rows read
//    again as they come into view), timed to its paint.
// The program and the bare side count and validate the same date from the same state: the
// date's counts just written (by the import, by the bare writes) and never validated, every
// table the validation writes read whole before each timed step (untimed) until the engine finds
// no earlier record version left to clean, so that neither side pays for the versions the other
// left. In between, the program's counts are withdrawn and deleted (untimed), and the bare side's
// after it, so that every run validates its date on the same folder. The pages each
// validation wrote and changed are shown beside its time, and the pages it fetched per count row:
// a figure the machine's load leaves as it is, to be compared between scales (the cost of a
// validation no worse than linear in the products counted).
// The count file holds one line per barcoded product (10,000 at most, as a scanner day's file).
// Beside it, the bare cost of the same work: the count rows the import stored (read back from
// the folder: every listed row gets one, as the global mode writes them) written by one
// UPDATE OR INSERT prepared once, all in one transaction, then the date validated by statements
// written apart from the program's procedures (BenchInventory.h: one set-based statement per table
// written, for the whole date, in one transaction; no parts, no progress, no list). Both
// validations must leave the same stock, movements, lots, counts and differences (checked). Budgets: 2x the
// bare cost, for the import alone (from the file named, beside the writes) and for the import and the
// validation together; 1.5x the bare validation for the validation as the operator waits for it.
//
// Usage: bench_inventory_window  (BENCH_REPEATS: runs, default 3; BENCH_DETAIL=1: the statements
// the first import sent, by kind)

#include "bench/data/BenchInventory.h"
#include "bench/data/BenchProgram.h"
#include "core/session/OptionNames.h"
#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/session/Rights.h"
#include "platform/data/DataSet.h"
#include "stock/documents/InventaireData.h"
#include "stock/documents/InventaireForm.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace
{
struct CountRow {
    int produit = 0, lot = 0;
    QVariant count;
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TEcartsStocks *window()
{
    return Operator::Active<TEcartsStocks>();
}

// The count rows of a date as stored, in key order.
QList<CountRow> storedCounts(QSqlDatabase &Db, const QDate &Day)
{
    QList<CountRow> r;
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT PRODUIT, LOT, Q1 FROM STOCKINIT WHERE OPDATE=? ORDER BY PRODUIT, LOT"));
    q.addBindValue(QDateTime(Day, QTime(0, 0)));
    if (!q.exec())
        std::fprintf(stderr, "counts not read: %s\n", qPrintable(q.lastError().text()));
    while (q.next())
        r << CountRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2)};
    return r;
}

// The folder's page and record counters since it was opened, every connection and the engine's
// own cleanup together, read in a transaction of their own. Others: the transactions open besides
// that one which may still see earlier record versions (any but the read-only read-committed
// ones), so that the engine may not clean those versions yet.
// Background: the pages the engine's own threads (its garbage collector, its cache writer) wrote and
// fetched, counted in the folder's figures too: what they still do for an earlier step falls on the
// step measured.
struct Engine {
    qint64 writes = 0, marks = 0, reads = 0, cleaned = 0, others = 0, fetches = 0, backgroundWrites = 0,
           backgroundFetches = 0;
    Engine operator-(const Engine &o) const
    {
        return {writes - o.writes,
                marks - o.marks,
                reads - o.reads,
                cleaned - o.cleaned,
                others,
                fetches - o.fetches,
                backgroundWrites - o.backgroundWrites,
                backgroundFetches - o.backgroundFetches};
    }
};

Engine engine(QSqlDatabase &Db)
{
    Engine e;
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT I.MON$PAGE_WRITES, I.MON$PAGE_MARKS, I.MON$PAGE_READS, I.MON$PAGE_FETCHES, "
            "R.MON$RECORD_PURGES + R.MON$RECORD_EXPUNGES + R.MON$RECORD_BACKOUTS, "
            "(SELECT COUNT(*) FROM MON$TRANSACTIONS T WHERE T.MON$TRANSACTION_ID <> CURRENT_TRANSACTION "
            "AND (T.MON$ISOLATION_MODE < 2 OR T.MON$READ_ONLY = 0)), "
            "(SELECT SUM(S.MON$PAGE_WRITES) FROM MON$ATTACHMENTS A JOIN MON$IO_STATS S ON S.MON$STAT_ID = "
            "A.MON$STAT_ID WHERE A.MON$SYSTEM_FLAG = 1), "
            "(SELECT SUM(S.MON$PAGE_FETCHES) FROM MON$ATTACHMENTS A JOIN MON$IO_STATS S ON S.MON$STAT_ID = "
            "A.MON$STAT_ID WHERE A.MON$SYSTEM_FLAG = 1) FROM MON$DATABASE D "
            "JOIN MON$IO_STATS I ON I.MON$STAT_ID = D.MON$STAT_ID "
            "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = D.MON$STAT_ID")) ||
        !q.next()) {
        std::fprintf(stderr, "engine counters not read: %s\n", qPrintable(q.lastError().text()));
        return e;
    }
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
            q.value(4).toLongLong(), q.value(5).toLongLong(), q.value(3).toLongLong(),
            q.value(6).toLongLong(), q.value(7).toLongLong()};
}

// Every table the validation writes read whole until a reading cleans no record version: in the
// engine's cooperative cleanup, a reader removes the old versions it walks over, which would
// otherwise fall on whichever side writes those pages next. The passes it took.
int cleanUp(QSqlDatabase &Db)
{
    static const char *const written[] = {"STOCKINIT", "ECARTS_INVENTAIRE", "INPUTOUTPUT", "LOTS",
                                          "PRODUITS"};
    for (int pass = 1; pass <= 10; ++pass) {
        const Engine before = engine(Db);
        for (const char *table : written)
            if (BareValue(Db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).isNull())
                return -1;
        if ((engine(Db) - before).cleaned == 0) {
            // The engine's threads left to finish what they still clean or write for the earlier
            // steps: idle once a quarter of a second passes without a page of theirs.
            QElapsedTimer waited;
            waited.start();
            for (Engine last = engine(Db); waited.elapsed() < 60000;) {
                QThread::msleep(250);
                const Engine now = engine(Db);
                if (now.backgroundWrites == last.backgroundWrites &&
                    now.backgroundFetches == last.backgroundFetches)
                    break;
                last = now;
            }
            return pass;
        }
    }
    std::fprintf(stderr, "record versions still cleaned after 10 readings\n");
    return 10;
}

// From the click on Button to the end of the paint of the first widget of the message box that
// opens (answered then by the operator harness): ms, negative when none showed. After: what the
// window still did once the message was closed (ms, from its closing to the click's return).
// Painted runs at that first paint, once its time is taken.
double untilMessage(QWidget *Button, const QString &Text, double *After, const std::function<void()> &Painted)
{
    class Watch : public QObject
    {
    public:
        QElapsedTimer *clock = nullptr;
        const std::function<void()> *painted = nullptr;
        double at = -1, closed = -1;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const bool message = o->isWidgetType() && static_cast<QWidget *>(o)->isWindow() &&
                                 o->objectName() == QLatin1String("MsgDlg");
            if (at < 0 && e->type() == QEvent::Paint && o->isWidgetType() &&
                static_cast<QWidget *>(o)->window()->objectName() == QLatin1String("MsgDlg")) {
                at = double(clock->nsecsElapsed()) / 1e6;
                if (*painted)
                    (*painted)();
            }
            if (message && e->type() == QEvent::Hide)
                closed = double(clock->nsecsElapsed()) / 1e6;
            return false;
        }
    } watch;
    QElapsedTimer t;
    watch.clock = &t;
    watch.painted = &Painted;
    Operator::ClearMessages();
    qApp->installEventFilter(&watch);
    t.start();
    Operator::Click(Button);
    const double returned = double(t.nsecsElapsed()) / 1e6;
    Operator::WaitFor([] { return !QApplication::activeModalWidget(); }, 120000);
    qApp->removeEventFilter(&watch);
    if (!Operator::Messages().contains(Text)) {
        std::fprintf(stderr, "expected \"%s\", shown: %s\n", qPrintable(Text),
                     qPrintable(Operator::Messages().join(u'|')));
        return -1;
    }
    *After = watch.closed >= 0 ? returned - watch.closed : -1;
    return watch.at;
}

// What a validation of Day left in the folder: the stock of every product, the count day's
// movements and the differences recorded, summed. Each value is summed as a fixed-point number:
// a sum of doubles depends on the order the rows are read in, which follows where the engine
// placed them, and that differs between two validations that leave the same values.
QString validated(QSqlDatabase &Db, const QDate &Day)
{
    const QVariant p = BareValue(Db, QStringLiteral("SELECT SUM(CAST(STOCK AS NUMERIC(18, 4))) || '/' || "
                                                    "SUM(CAST(CMUP AS NUMERIC(18, 4))) FROM PRODUITS"));
    const QVariant m =
        BareValue(Db,
                  QStringLiteral("SELECT COUNT(*) || '/' || SUM(CAST(ENTREES AS NUMERIC(18, 4))) || '/' || "
                                 "SUM(CAST(SORTIES AS NUMERIC(18, 4))) || '/' || SUM(CAST(VALENTREES AS "
                                 "NUMERIC(18, 4))) || '/' || SUM(CAST(STOCK AS NUMERIC(18, 4))) || '/' || "
                                 "SUM(CAST(CMUP AS NUMERIC(18, 4))) FROM INPUTOUTPUT WHERE OPDATE >= ?"),
                  {Day});
    const QVariant e =
        BareValue(Db,
                  QStringLiteral("SELECT COUNT(*) || '/' || SUM(CAST(ECART AS NUMERIC(18, 4))) FROM "
                                 "ECARTS_INVENTAIRE WHERE OPDATE=?"),
                  {QDateTime(Day, QTime(0, 0))});
    const QVariant l =
        BareValue(Db, QStringLiteral("SELECT COUNT(*) || '/' || SUM(CAST(STOCK AS NUMERIC(18, 4))) || "
                                     "'/' || SUM(CAST(CMUP AS NUMERIC(18, 4))) FROM LOTS"));
    const QVariant c = BareValue(
        Db,
        QStringLiteral("SELECT COUNT(*) || '/' || SUM(CAST(QTE AS NUMERIC(18, 4))) || '/' || SUM(VALID) "
                       "FROM STOCKINIT WHERE OPDATE=?"),
        {QDateTime(Day, QTime(0, 0))});
    return p.toString() + QLatin1Char(' ') + m.toString() + QLatin1Char(' ') + e.toString() +
           QLatin1Char(' ') + l.toString() + QLatin1Char(' ') + c.toString();
}
} // namespace

int main(int argc, char **argv)
{
    return BenchProgram::Run(argc, argv, [] {
        QSqlDatabase bare = QSqlDatabase::database(BenchProgram::BareConnection);
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        const int asked = qEnvironmentVariableIntValue("BENCH_REPEATS");
        const int repeats = asked > 0 ? asked : 3;

        // One line per barcoded product, as a day's scanning gives it.
        QTemporaryDir dir;
        const QString countFile = dir.filePath(QStringLiteral("comptage.txt"));
        QHash<int, double> counted;
        {
            QSqlQuery q(bare);
            q.exec(
                QStringLiteral("SELECT FIRST 10000 C.CODEBARRE, C.PRODUIT FROM CODEBARRE C JOIN PRODUITS P "
                               "ON P.CODE=C.PRODUIT WHERE P.NATURE IN (1, 2) ORDER BY C.PRODUIT"));
            QFile f(countFile);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            while (q.next()) {
                const int p = q.value(1).toInt();
                f.write(QStringLiteral("%1,%2\n").arg(q.value(0).toString()).arg(p % 17 + 1).toUtf8());
                counted[p] += p % 17 + 1;
            }
        }
        double fileTotal = 0;
        for (double c : std::as_const(counted))
            fileTotal += c;
        std::printf("count file: %lld products\n", qlonglong(counted.size()));

        if (!Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Saisie des inventaires")) ||
            !Operator::WaitForWindow(QStringLiteral("TEcartsStocks"), 120000)) {
            std::fprintf(stderr, "the inventory window does not open: %s\n",
                         qPrintable(Operator::Messages().join(u'|')));
            return 1;
        }
        Operator::Settle(200);
        TEcartsStocks &w = *window();
        std::printf("count list: %d rows\n", w.Data->Inventaire->RecordCount());

        std::vector<double> ourFetches, bareFetches; // per count row
        std::vector<qint64> ourWrites;
        std::vector<double> imports, dialogs, importCpu, validations, afterMessage, waited, scrolled, ours,
            bareWrites, bareValidations, bareRuns;
        qsizetype countRows = 0; // the count rows of a run
        for (int r = 0; r < repeats; ++r) {
            const QDate day = WorkingDate().addDays(-r - 1);
            // The count date chosen (its list read), the automatic page shown: untimed.
            w.eDate->setDate(day);
            Operator::Settle(100);
            if (!Operator::ShowTab(w.Pages, QStringLiteral("Saisie automatique")) || !w.Global->isChecked()) {
                std::fprintf(stderr, "no automatic page in global mode\n");
                return 1;
            }
            QWidget *recuperer = Operator::Button(QStringLiteral("Récupérer"), &w);
            QWidget *valider = Operator::Button(QStringLiteral("Valider l'inventaire"), &w);
            if (!recuperer || !valider)
                return 1;
            if (cleanUp(bare) < 0)
                return 1;
            Operator::Settle(100);

            QElapsedTimer clicked;
            double named = -1;
            Operator::OnDialog([&named, &clicked, countFile](QWidget *d) {
                auto *files = qobject_cast<QFileDialog *>(d);
                auto *edit = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (!edit || !Operator::FocusOn(edit))
                    return false;
                Operator::Type(countFile);
                named = double(clicked.nsecsElapsed()) / 1e6;
                Operator::Key(Qt::Key_Return);
                return true;
            });
            bool returned = false;
            BenchProgram::SentStatements sent;
            if (detail && r == 0)
                sent.Start();
            const double cpu = cpuMs();
            const double imported = BenchProgram::UntilPainted(
                [&] {
                    clicked.start();
                    Operator::Click(recuperer);
                    returned = true;
                },
                [&w] { return QList<QWidget *>{w.GProduits->viewport()}; }, [&returned] { return returned; },
                600000);
            importCpu.push_back(cpuMs() - cpu);
            if (detail && r == 0) {
                QMap<QString, int> kinds;
                for (const BenchStatement &s : sent.Stop())
                    ++kinds[s.sql.simplified().left(100)];
                std::printf("the import sent:\n");
                for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
                    std::printf("  %6d x %s\n", it.value(), qPrintable(it.key()));
            }
            if (imported < 0 || named < 0) {
                std::fprintf(stderr, "the import was not painted (file named: %s); messages: %s\n",
                             named < 0 ? "no" : "yes", qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            // What the import stored: a row for every listed row, the file's counts on them.
            const QList<CountRow> stored = storedCounts(bare, day);
            double total = 0;
            for (const CountRow &c : stored)
                total += c.count.toDouble();
            if (stored.size() != w.Data->Inventaire->RecordCount() || total != fileTotal) {
                std::fprintf(
                    stderr,
                    "the import stored %lld rows counting %.0f, for %d listed rows and %.0f counted\n",
                    qlonglong(stored.size()), total, w.Data->Inventaire->RecordCount(), fileTotal);
                return 1;
            }
            if (detail && r == 0) {
                QElapsedTimer reread;
                reread.start();
                w.Data->Inventaire->Refresh();
                std::printf("  the count list read again: %.0f ms\n", double(reread.nsecsElapsed()) / 1e6);
            }
            // Both timed validations start from counts just written and never validated, with no
            // earlier record version left: the previous run's validation and withdrawal leave
            // versions on the very rows this one rewrites, whose cleanup would otherwise fall on
            // whichever side writes them first.
            const int passes = cleanUp(bare);
            if (passes < 0)
                return 1;
            Operator::Settle(100);
            double after = -1;
            const Engine ourStart = engine(bare);
            // The counters read as the message shows: the list read again once it is closed
            // cleans the versions the validation left, which the bare side leaves to the cleanup
            // before the next timed side.
            Engine ourPages;
            const double validated = untilMessage(valider, QStringLiteral("Inventaire validé avec succès"),
                                                  &after, [&] { ourPages = engine(bare) - ourStart; });
            if (validated < 0)
                return 1;
            const QString programLeft = ::validated(bare, day);
            // The next screen of the list, its rows read again as they come into view.
            QScrollBar *bar = w.GProduits->verticalScrollBar();
            const double next = BenchProgram::UntilPainted(
                [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
                [&w] { return QList<QWidget *>{w.GProduits->viewport()}; }, [] { return true; }, 10000);
            scrolled.push_back(next);
            afterMessage.push_back(after);
            waited.push_back(validated + qMax(after, 0.0));
            imports.push_back(imported);
            dialogs.push_back(named);
            validations.push_back(validated);
            ours.push_back(imported + validated);

            // Bare: the same rows on the same date, then the same validation. Validating a date
            // recomputes the stock of the days after it (the cost grows with them): the
            // program's counts are first withdrawn and deleted, untimed, so that both sides
            // validate the same date on the same folder.
            const QDateTime other(day, QTime(0, 0));
            if (BareValue(bare, QStringLiteral("EXECUTE PROCEDURE DEVALIDER_INVENTAIRE(?)"), {other})
                    .isNull() ||
                BareValue(bare, QStringLiteral("DELETE FROM STOCKINIT WHERE OPDATE=?"), {other}).isNull())
                return 1;
            const int barePasses = cleanUp(bare);
            if (barePasses < 0)
                return 1;
            QElapsedTimer t;
            t.start();
            if (!bare.transaction())
                std::fprintf(stderr, "bare transaction: %s\n", qPrintable(bare.lastError().text()));
            {
                QSqlQuery q(bare);
                q.prepare(
                    QStringLiteral("UPDATE OR INSERT INTO STOCKINIT (PRODUIT, OPDATE, LOT, Q1, T1) VALUES "
                                   "(?, ?, ?, ?, ?) MATCHING (PRODUIT, OPDATE, LOT)"));
                for (const CountRow &c : stored) {
                    q.addBindValue(c.produit);
                    q.addBindValue(other);
                    q.addBindValue(c.lot);
                    q.addBindValue(c.count);
                    q.addBindValue(QString());
                    if (!q.exec())
                        std::fprintf(stderr, "bare count: %s\n", qPrintable(q.lastError().text()));
                }
            }
            if (!bare.commit())
                std::fprintf(stderr, "bare commit: %s\n", qPrintable(bare.lastError().text()));
            const double written = double(t.nsecsElapsed()) / 1e6;
            const Engine bareStart = engine(bare);
            t.restart();
            if (const QString refused =
                    BenchInventory::Validate(bare, day, OptTypeGest[Gest::InventoryThirdTeamOnly]);
                !refused.isEmpty())
                std::fprintf(stderr, "bare validation: %s\n", qPrintable(refused));
            bareValidations.push_back(double(t.nsecsElapsed()) / 1e6);
            const Engine barePages = engine(bare) - bareStart;
            if (const QString bareLeft = ::validated(bare, day); bareLeft != programLeft) {
                std::fprintf(stderr, "the validations differ: program %s, bare %s\n", qPrintable(programLeft),
                             qPrintable(bareLeft));
                return 1;
            }
            bareWrites.push_back(written);
            bareRuns.push_back(written + bareValidations.back());
            const double rows = double(qMax<qsizetype>(stored.size(), 1));
            ourFetches.push_back(double(ourPages.fetches) / rows);
            ourWrites.push_back(ourPages.writes);
            bareFetches.push_back(double(barePages.fetches) / rows);
            std::printf(
                "run %d: import %.0f ms (file named at %.0f ms, processor %.0f ms), validation %.0f ms "
                "(then %.0f ms once its message closed), next screen %.0f ms | bare writes %.0f ms, "
                "validation %.0f ms\n",
                r + 1, imported, named, importCpu.back(), validated, after, next, written,
                bareValidations.back());
            std::printf(
                "  validations, pages written / changed / read, versions cleaned: program %lld / %lld / "
                "%lld, "
                "%lld | bare %lld / %lld / %lld, %lld (before them: %d and %d readings to clean up, %lld "
                "and %lld other transactions open); pages fetched per count row: program %.1f | bare %.1f; "
                "of those figures, the engine's own threads wrote / fetched: program %lld / %lld | bare %lld "
                "/ "
                "%lld\n",
                ourPages.writes, ourPages.marks, ourPages.reads, ourPages.cleaned, barePages.writes,
                barePages.marks, barePages.reads, barePages.cleaned, passes, barePasses, ourStart.others,
                bareStart.others, ourFetches.back(), bareFetches.back(), ourPages.backgroundWrites,
                ourPages.backgroundFetches, barePages.backgroundWrites, barePages.backgroundFetches);
            countRows = stored.size();
            // The bare validation withdrawn as well, untimed: the next run validates the day before
            // on the folder as this one found it. Left validated, every later run would also carry
            // the stock of each day validated before forward (a validation moves the days after its
            // date), its cost growing with the runs instead of with the count.
            if (BareValue(bare, QStringLiteral("EXECUTE PROCEDURE DEVALIDER_INVENTAIRE(?)"), {other})
                    .isNull() ||
                BareValue(bare, QStringLiteral("DELETE FROM STOCKINIT WHERE OPDATE=?"), {other}).isNull())
                return 1;
        }
        const auto s = [](const std::vector<double> &v) { return BenchStats::of(v).median; };
        std::printf(
            "inventory window: %lld count rows; medians: import %.0f ms (of which the file dialog %.0f ms, "
            "processor %.0f ms), validation %.0f ms (then %.0f ms once its message closed), next screen "
            "%.0f ms; bare writes %.0f ms, validation %.0f ms\n",
            qlonglong(countRows), s(imports), s(dialogs), s(importCpu), s(validations), s(afterMessage),
            s(scrolled), s(bareWrites), s(bareValidations));
        std::printf("inventory window: the validation's pages fetched per count row, medians: program %.1f, "
                    "bare %.1f\n",
                    s(ourFetches), s(bareFetches));
        // The import alone beside the writes alone: what the operator waits for once the file is
        // named, the file dialog's share left out.
        std::vector<double> afterNamed;
        for (size_t i = 0; i < imports.size(); ++i)
            afterNamed.push_back(imports[i] - dialogs[i]);
        BenchProgram::Print(
            "inventory window: the count file imported (global mode), from its name entered in the "
            "file dialog to the grid painted",
            afterNamed, bareWrites, 2 * BenchStats::of(bareWrites).median, "budget 2x the bare writes");
        BenchProgram::Print(
            "inventory window: the date validated, from the click to the message painted (the rows in view "
            "read again) and what the window does once it is closed",
            waited, bareValidations, 1.5 * BenchStats::of(bareValidations).median,
            "budget 1.5x the set-based bare validation");
        // A validation right after another (the previous run's validated, withdrawn and the bare
        // side's too) must cost what the first did: its time and the pages it wrote, run by run.
        if (validations.size() > 1) {
            std::vector<double> later(validations.begin() + 1, validations.end());
            const double slowest = *std::max_element(later.begin(), later.end());
            std::printf(
                "inventory window: a validation after another: first %.0f ms, slowest later %.0f ms, ratio "
                "%.2f; pages written run by run:",
                validations.front(), slowest, slowest / validations.front());
            for (qint64 pages : ourWrites)
                std::printf(" %lld", pages);
            std::printf("; budget 1.2x the first: %s\n",
                        slowest <= 1.2 * validations.front() ? "OK" : "OVER");
        }
        const double budget = 2 * BenchStats::of(bareRuns).median;
        BenchProgram::Print(
            "inventory window: the count file imported (global mode, click to the grid painted) "
            "and validated (click to the message painted)",
            ours, bareRuns, budget, "budget 2x the bare writes and validation");
        return 0;
    });
}
