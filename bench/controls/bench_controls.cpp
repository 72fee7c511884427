// The data-aware controls against the bare Qt Sql cost of the same work, on the large folder:
//   1. the search edit over a freshly opened list of 100,000 products (and of 20,000
//      customers), as the shared lists open (a first packet of 200 rows): the first
//      keystroke (target: under 50 ms) and the first screen of the list beside it, painted
//      (under 100 ms); the next keystrokes; the list read while idle, then keystrokes
//      searched in memory; Locate on a fresh list in its own order (under 100 ms), and
//      after a local index (the reading and the sort it needs included); the "/" filter
//      through the program's own routine;
//   2. the grid over 1,000,000 document lines in their order: a page at a time (under
//      16 ms), and the thumb dragged to the bottom of a list not read (under 100 ms): as soon
//      as the list is shown, and after 250 page moves, before and after its rows are counted
//      aside (each against its last screen read directly: the program does not wait for the
//      count; the true last line is checked at once, its number once the count has come);
//      then the main thread's longest stall while the count places the rows, beside the
//      list's length (a key typed meanwhile waits that long).
// Each figure is the median over the runs, with the minimum and the maximum, printed beside
// the bare cost of the same rows found or read with a plain QSqlQuery prepared once.
// Run offscreen (QT_QPA_PLATFORM=offscreen) or on a display.
#include "bench/data/BenchFolder.h"
#include "bench/data/BenchStats.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "core/mainwindow/qoDataLinkAdapter.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const QString Conn = QStringLiteral("FBConnection");

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

using BenchStats::Stats;

// One line: the program's figure, the bare cost, their ratio, and the budget on the median.
void report(const char *what, const std::vector<double> &oursRuns, const std::vector<double> &bareRuns,
            double target)
{
    const Stats ours = BenchStats::of(oursRuns), bare = BenchStats::of(bareRuns);
    std::printf("%-48s ours median %8.2f ms (min %8.2f, max %8.2f) | bare median %7.2f ms (min %7.2f, max "
                "%7.2f) | ratio %6.2f",
                what, ours.median, ours.min, ours.max, bare.median, bare.min, bare.max,
                bare.median > 0 ? ours.median / bare.median : 0.0);
    if (target > 0)
        std::printf(" | target < %.0f ms %s", target, ours.median < target ? "OK" : "OVER");
    std::printf("  [%zu runs]\n", oursRuns.size());
}

// A list as the shared lists are: a query, a client dataset reading a first packet.
struct List {
    TSQLQuery q;
    TqoDataSet x;
    List(const QString &sql, const QString &field)
    {
        q.setSQL(sql);
        x.setDataSet(&q);
        x.setPacketRecords(200);
        x.AddIndex(QStringLiteral("IDX_") + field, field, ixCaseInsensitive);
    }
};

// A form with the search box above a grid showing the list.
struct SearchForm {
    QWidget form;
    TRecherche *box;
    TProGrid *grid;
    TDataSource src;
    SearchForm(TDataSet *ds, const QString &field)
    {
        form.resize(700, 500);
        auto *lay = new QVBoxLayout(&form);
        box = new TRecherche(&form);
        grid = new TProGrid(&form);
        lay->addWidget(box);
        lay->addWidget(grid, 1);
        src.setDataSet(ds);
        grid->setDataSource(&src);
        for (const QString &f : {QStringLiteral("CODE"), field}) {
            TFieldColumn *c = grid->AddColumn();
            c->setFieldName(f);
            c->setWidth(250);
        }
        box->setDataSet(ds);
        box->setField(field);
        box->setIndexName(QStringLiteral("IDX_") + field);
        form.show();
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
        box->setFocus();
        box->ForceClear();
    }
    // One character typed; returns the time to the keystroke handled and, through `screen`,
    // to the grid beside it painted.
    double type(QChar c, double *screen = nullptr)
    {
        QElapsedTimer t;
        t.start();
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        const double key = ms(t.nsecsElapsed());
        grid->viewport()->repaint();
        if (screen)
            *screen = ms(t.nsecsElapsed());
        return key;
    }
};

void benchSearch(const char *title, const QString &sql, const QString &table, const QString &field,
                 const QStringList &targets)
{
    std::printf("\n%s\n", title);
    QSqlQuery bare(QSqlDatabase::database(Conn));
    bare.setForwardOnly(true);
    bare.prepare(QStringLiteral("SELECT FIRST 1 * FROM %1 WHERE LOWER(%2) STARTING WITH LOWER(CAST(? AS "
                                "VARCHAR(100))) ORDER BY LOWER(%2)")
                     .arg(table, field));
    // The first row a prepared statement gives for `key`, each column read.
    const auto firstRow = [](QSqlQuery &q, const QString &key) {
        QElapsedTimer t;
        t.start();
        q.addBindValue(key);
        if (!q.exec() || !q.next()) {
            std::fprintf(stderr, "the bare statement found nothing for %s: %s\n", qPrintable(key),
                         qPrintable(q.lastError().text()));
            std::exit(1);
        }
        for (int i = 0; i < q.record().count(); ++i)
            (void)q.value(i);
        return ms(t.nsecsElapsed());
    };
    const auto bareFind = [&](const QString &prefix) { return firstRow(bare, prefix); };
    std::vector<double> open, first, firstMove, screen, next, bareFirst, bareMove, bareNext, idleRead, memKey,
        bareMem;
    int wrong = 0;
    for (const QString &target : targets) {
        QElapsedTimer t;
        t.start();
        List list(sql, field);
        list.x.Open();
        open.push_back(ms(t.nsecsElapsed()));
        SearchForm f(&list.x, field);
        // The first keystroke, then the first that moves the list (a search on the server:
        // the synthetic references all begin alike, so the first letter stays on row 1).
        bool moved = false;
        for (int k = 0; k < target.size(); ++k) {
            const QVariant before = list.x.FieldByName(QStringLiteral("CODE"))->Value();
            double sc = 0;
            const double key = f.type(target.at(k), &sc);
            const double b = bareFind(target.left(k + 1));
            const bool moves = list.x.FieldByName(QStringLiteral("CODE"))->Value() != before;
            if (k == 0) {
                first.push_back(key);
                bareFirst.push_back(b);
            }
            if (moves && !moved) {
                moved = true;
                firstMove.push_back(key);
                screen.push_back(sc);
                bareMove.push_back(b);
            } else if (k > 0) {
                next.push_back(key);
                bareNext.push_back(b);
            }
        }
        if (list.x.FieldByName(field)->AsString().compare(target, Qt::CaseInsensitive) != 0)
            ++wrong;
        // The rest of the list is read while the program is idle, then sorted.
        t.restart();
        while (!(list.x.IsFetchComplete() && list.x.IndexName() == QStringLiteral("IDX_") + field))
            QApplication::processEvents();
        idleRead.push_back(ms(t.nsecsElapsed()));
        f.box->ForceClear();
        for (const QChar c : target)
            memKey.push_back(f.type(c));
        for (int k = 1; k <= target.size(); ++k)
            bareMem.push_back(bareFind(target.left(k)));
        if (list.x.FieldByName(field)->AsString().compare(target, Qt::CaseInsensitive) != 0)
            ++wrong;
    }
    if (wrong) {
        std::fprintf(stderr, "%d searches landed on another row\n", wrong);
        std::exit(1);
    }
    report("list opened (first packet)", open, {}, 0);
    report("first keystroke on the fresh list", first, bareFirst, 50);
    report("first keystroke that moves the list (server)", firstMove, bareMove, 50);
    report("  and the first screen painted after it", screen, bareMove, 100);
    report("other keystrokes, list not read", next, bareNext, 50);
    report("rest of the list read while idle, sorted", idleRead, {}, 0);
    report("keystrokes once the list is read", memKey, bareMem, 50);

    // Locate on a fresh list in its own order, as the program's callers do (a key typed at
    // the till, a picker's value): from the call to the record current, beside the first
    // match in the list's order read directly.
    QSqlQuery bareInOrder(QSqlDatabase::database(Conn));
    bareInOrder.setForwardOnly(true);
    bareInOrder.prepare(QStringLiteral("SELECT FIRST 1 T_.* FROM (%1) T_ WHERE LOWER(T_.%2) STARTING WITH "
                                       "LOWER(CAST(? AS VARCHAR(1000)))")
                            .arg(sql, field));
    std::vector<double> locate, bareLocate;
    for (const QString &target : targets) {
        List list(sql, field);
        list.x.Open();
        QElapsedTimer t;
        t.start();
        const bool found = list.x.Locate(field, target, loCaseInsensitive | loPartialKey);
        locate.push_back(ms(t.nsecsElapsed()));
        if (!found || !list.x.FieldByName(field)->AsString().startsWith(target, Qt::CaseInsensitive)) {
            std::fprintf(stderr, "Locate missed %s\n", qPrintable(target));
            std::exit(1);
        }
        bareLocate.push_back(firstRow(bareInOrder, target));
    }
    report("Locate on a fresh list, in its own order", locate, bareLocate, 100);
    // A local index orders the rows in memory: it needs every row, so the whole list is read
    // and sorted before the search.
    std::vector<double> indexed, bareIndexed;
    for (int i = 0; i < 3 && i < targets.size(); ++i) {
        List list(sql, field);
        list.x.Open();
        QElapsedTimer t;
        t.start();
        list.x.setIndexName(QStringLiteral("IDX_") + field);
        list.x.Locate(field, targets[i], loCaseInsensitive | loPartialKey);
        indexed.push_back(ms(t.nsecsElapsed()));
        bareIndexed.push_back(bareFind(targets[i]));
    }
    report("Locate after a local index, reading + index", indexed, bareIndexed, 0);
}

void benchFilter(const QStringList &words)
{
    // The "/" filter through the program's own routine, a keystroke at a time, on the list
    // read whole (a filter needs every row).
    List list(QStringLiteral("SELECT * FROM PX"), QStringLiteral("D"));
    list.x.Open();
    list.x.FetchAll();
    SearchForm f(&list.x, QStringLiteral("D"));
    QSqlQuery bare(QSqlDatabase::database(Conn));
    bare.setForwardOnly(true);
    bare.prepare(QStringLiteral("SELECT COUNT(*) FROM PX WHERE D CONTAINING ? AND D CONTAINING ?"));
    std::vector<double> ours, bareRuns;
    int shown = 0;
    for (const QString &w : words) {
        f.box->ForceClear();
        list.x.setFiltered(false);
        const QString text = QStringLiteral("/produit/") + w;
        for (const QChar c : text)
            ours.push_back(f.type(c));
        shown = list.x.RecordCount();
        for (int k = 2; k <= text.size(); ++k) {
            const QStringList typed = text.left(k).mid(1).split(QLatin1Char('/'));
            QElapsedTimer t;
            t.start();
            bare.addBindValue(typed.value(0));
            bare.addBindValue(typed.value(1));
            bare.exec();
            bare.next();
            bareRuns.push_back(ms(t.nsecsElapsed()));
        }
    }
    std::printf("\nthe \"/\" filter of two words on the product label (last filter kept %d rows)\n", shown);
    report("keystroke, \"/\" filter (program's routine)", ours, bareRuns, 50);
}

void benchGrid(int runs)
{
    std::printf("\ngrid over DETAILBL, 1,000,000 lines in their order\n");
    const QString sql =
        QStringLiteral("SELECT BL, NAUTO, PRODUIT, QTE, PUHT FROM DETAILBL ORDER BY BL, NAUTO");
    const QStringList cols = {QStringLiteral("BL"), QStringLiteral("NAUTO"), QStringLiteral("PRODUIT"),
                              QStringLiteral("QTE"), QStringLiteral("PUHT")};
    // The number of the last line, for the checks only.
    const int count = [] {
        QSqlQuery c(QSqlDatabase::database(Conn));
        c.exec(QStringLiteral("SELECT COUNT(*) FROM DETAILBL"));
        return c.next() ? c.value(0).toInt() : -1;
    }();
    QSqlQuery bareLast(QSqlDatabase::database(Conn));
    bareLast.setForwardOnly(true);
    bareLast.prepare(QStringLiteral(
        "SELECT FIRST 100 BL, NAUTO, PRODUIT, QTE, PUHT FROM DETAILBL ORDER BY BL DESC, NAUTO DESC"));
    std::vector<double> firstScreen, down, up, dragBefore, dragCounted, upAtEnd, bareDrag, bareFirst,
        freshDrag, bareFreshDrag;
    int expectedLastBl = 0, expectedLastNauto = 0;
    int countedAtDrag = 0, countedLater = 0;
    std::vector<double> placed, upPastEnd, placingStalls;
    // The list opened as the program's lists open (a first packet of 200 rows) in a grid shown.
    const auto openList = [&](TSQLQuery &q, TDataSource &src, TProGrid &grid) {
        q.setSQL(sql);
        q.setPacketRecords(200);
        src.setDataSet(&q);
        q.Open();
        grid.resize(900, 700);
        for (const QString &f : cols) {
            TFieldColumn *c = grid.AddColumn();
            c->setFieldName(f);
            c->setWidth(150);
        }
        grid.setDataSource(&src);
        grid.show();
        (void)QTest::qWaitForWindowExposed(&grid);
        grid.viewport()->repaint();
    };
    // The last screen read directly, every column read: the bare side of each drag.
    const auto readLastScreen = [&] {
        QElapsedTimer b;
        b.start();
        bareLast.exec();
        bool firstRow = true;
        while (bareLast.next()) {
            if (firstRow) {
                expectedLastBl = bareLast.value(0).toInt();
                expectedLastNauto = bareLast.value(1).toInt();
                firstRow = false;
            }
            for (int c = 0; c < 5; ++c)
                (void)bareLast.value(c);
        }
        return ms(b.nsecsElapsed());
    };
    const auto line = [](TSQLQuery &q) {
        return std::make_pair(q.FieldByName(QStringLiteral("BL"))->AsInteger(),
                              q.FieldByName(QStringLiteral("NAUTO"))->AsInteger());
    };
    // Waits for the count to place the rows; notes the main thread's longest stall
    // meanwhile: a key typed then waits that long. `idle`: the waiting itself off the clock.
    const auto waitPlaced = [&](TSQLQuery &q, bool idle) {
        if (q.RecNo() == count)
            return;
        double longest = 0;
        QElapsedTimer wait, turn;
        wait.start();
        while (q.RecNo() != count && wait.elapsed() < 60000) {
            if (idle)
                QThreadPool::globalInstance()->waitForDone(5);
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, ms(turn.nsecsElapsed()));
        }
        placingStalls.push_back(longest);
    };
    // The row current after a drag is the true last line at once; its number and the thumb's
    // are right once the count has come (the program placing the rows read from the end).
    const auto checkEnd = [&](TSQLQuery &q, TProGrid &grid, const char *when) {
        const auto last = std::make_pair(expectedLastBl, expectedLastNauto);
        if (line(q) != last) {
            std::fprintf(stderr, "%s: line %d/%d shown, the last is %d/%d\n", when, line(q).first,
                         line(q).second, last.first, last.second);
            std::exit(1);
        }
        waitPlaced(q, true);
        QScrollBar *bar = grid.verticalScrollBar();
        if (q.RecNo() != count || line(q) != last || bar->maximum() != count || bar->value() != count) {
            std::fprintf(stderr,
                         "%s, the count come: line %d (%d/%d), thumb %d of %d; the last is line %d (%d/%d)\n",
                         when, q.RecNo(), line(q).first, line(q).second, bar->value(), bar->maximum(), count,
                         last.first, last.second);
            std::exit(1);
        }
    };
    const auto dragToBottom = [](TProGrid &grid) {
        QScrollBar *bar = grid.verticalScrollBar();
        QElapsedTimer t;
        t.start();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        grid.viewport()->repaint();
        return ms(t.nsecsElapsed());
    };
    for (int run = 0; run < runs; ++run) {
        // The thumb dragged to the bottom as soon as the list is shown (its rows not counted
        // yet), against the last screen read directly: what the screen needs.
        {
            TSQLQuery q;
            TDataSource src;
            TProGrid grid;
            openList(q, src, grid);
            freshDrag.push_back(dragToBottom(grid));
            bareFreshDrag.push_back(readLastScreen());
            checkEnd(q, grid, "drag at once");
        }
        // Paging up from the end of a fresh list, past the rows read from the end: the slowest
        // page of ten (those that cross them read the rows before them from the end).
        {
            TSQLQuery q;
            TDataSource src;
            TProGrid grid;
            openList(q, src, grid);
            dragToBottom(grid);
            double slowest = 0;
            for (int i = 0; i < 10; ++i) {
                QElapsedTimer p;
                p.start();
                grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
                grid.viewport()->repaint();
                slowest = std::max(slowest, ms(p.nsecsElapsed()));
            }
            upPastEnd.push_back(slowest);
            // The rows read up from the end take their numbers once the count places them.
            const int expected = count - 10 * grid.RowCount();
            QElapsedTimer c;
            c.start();
            while (q.RecordCount() != count && c.elapsed() < 60000)
                QApplication::processEvents();
            if (q.RecNo() != expected) {
                std::fprintf(stderr, "ten pages up from the end: line %d, not %d\n", q.RecNo(), expected);
                std::exit(1);
            }
        }
        // After page moves, the rows counted by then: the count waited for before the moves.
        {
            TSQLQuery q;
            TDataSource src;
            TProGrid grid;
            openList(q, src, grid);
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
            for (int i = 0; i < 250; ++i) {
                grid.verticalScrollBar()->triggerAction(i < 200 ? QAbstractSlider::SliderPageStepAdd
                                                                : QAbstractSlider::SliderPageStepSub);
                grid.viewport()->repaint();
            }
            dragCounted.push_back(dragToBottom(grid));
            bareDrag.push_back(readLastScreen());
            // The rows between placed by the count once the screen is shown.
            QElapsedTimer p;
            p.start();
            waitPlaced(q, false);
            placed.push_back(ms(p.nsecsElapsed()));
            checkEnd(q, grid, "drag after the count");
        }
        QElapsedTimer t;
        t.start();
        TSQLQuery q;
        TDataSource src;
        TProGrid grid;
        openList(q, src, grid);
        firstScreen.push_back(ms(t.nsecsElapsed()));
        {
            QElapsedTimer b;
            b.start();
            QSqlQuery first(QSqlDatabase::database(Conn));
            first.setForwardOnly(true);
            first.exec(sql);
            for (int r = 0; r < 200 && first.next(); ++r)
                for (int c = 0; c < 5; ++c)
                    (void)first.value(c);
            bareFirst.push_back(ms(b.nsecsElapsed()));
        }
        const auto page = [&](QAbstractSlider::SliderAction a) {
            t.restart();
            grid.verticalScrollBar()->triggerAction(a);
            grid.viewport()->repaint();
            return ms(t.nsecsElapsed());
        };
        for (int i = 0; i < 200; ++i)
            down.push_back(page(QAbstractSlider::SliderPageStepAdd));
        for (int i = 0; i < 50; ++i)
            up.push_back(page(QAbstractSlider::SliderPageStepSub));

        // The thumb dragged to the bottom and released, the count come or not (the events
        // are not run during the moves: whether it has come depends on the server's pace).
        const bool counted = QThreadPool::globalInstance()->activeThreadCount() == 0;
        const double d = dragToBottom(grid);
        bareDrag.push_back(readLastScreen());
        if (counted) {
            dragCounted.push_back(d);
            ++countedAtDrag;
        } else {
            dragBefore.push_back(d);
            ++countedLater;
        }
        checkEnd(q, grid, "drag after page moves");
        for (int i = 0; i < 100; ++i)
            upAtEnd.push_back(page(QAbstractSlider::SliderPageStepSub));
        if (run == 0)
            std::printf("  (%d rows on screen; after the drag: line %d of %d, list read to its end: %s)\n",
                        grid.RowCount(), q.RecNo(), q.RecordCount(), q.IsFetchComplete() ? "yes" : "no");
    }
    // The bare cost of a page: the same number of lines read from an open cursor.
    std::vector<double> bare;
    {
        QSqlQuery b(QSqlDatabase::database(Conn));
        b.setForwardOnly(true);
        b.exec(sql);
        QElapsedTimer t;
        for (int i = 0; i < 1000; ++i) {
            t.restart();
            for (int r = 0; r < 30 && b.next(); ++r)
                for (int c = 0; c < 5; ++c)
                    (void)b.value(c).toString();
            bare.push_back(ms(t.nsecsElapsed()));
        }
    }
    report("grid: first screen of a fresh list", firstScreen, bareFirst, 100);
    report("grid: page down (read + paint)", down, bare, 16);
    report("grid: page up (paint)", up, bare, 16);
    report("grid: thumb dragged to the bottom at once", freshDrag, bareFreshDrag, 100);
    std::printf("  (after page moves: the count had come at %d drags, not yet at %d)\n", countedAtDrag,
                countedLater);
    if (dragBefore.empty())
        std::printf(
            "grid: thumb to the bottom after page moves, before the count: no run (the count came first)\n");
    else
        report("grid: thumb to the bottom after moves, not counted", dragBefore, bareDrag, 100);
    report("grid: thumb to the bottom after moves, counted", dragCounted, bareDrag, 100);
    report("  then the rows placed by the count (idle)", placed, {}, 0);
    char stallTitle[80];
    std::snprintf(stallTitle, sizeof stallTitle, "longest stall while the count places %d rows", count);
    report(stallTitle, placingStalls, {}, 16);
    report("grid: page up from the end (rows read as shown)", upAtEnd, bare, 16);
    report("grid: slowest of 10 pages up from a fresh end", upPastEnd, bare, 16);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Even reading, the engine writes into the file it opens (its transaction counters): a copy.
    QTemporaryDir work;
    const QString path = BenchFolder::copyTo(work.path());
    if (path.isEmpty())
        return 1;
    QSqlDatabase db = BenchFolder::open(path, Conn);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
        return 1;
    }
    std::printf("folder: %s\n", qPrintable(path));
    // The search and lookup edits filter through the program's own routine.
    InstallDataLinkAdapter();
    // "bench_controls [search|grid] [runs]": one part only.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? qMax(3, QByteArray(argv[2]).toInt()) : 15;
    QRandomGenerator rnd(42);
    if (only.isEmpty() || only == QLatin1String("search")) {
        const BenchFolder::Sizes s = BenchFolder::sizes();
        QStringList refs, names;
        for (int i = 0; i < runs; ++i) {
            refs << QStringLiteral("p%1").arg(rnd.bounded(1, s.products), 6, 10, QLatin1Char('0'));
            names << QStringLiteral("client numéro %1").arg(rnd.bounded(1, s.customers));
        }
        benchSearch("search edit over 100,000 products (REF), fresh list each run",
                    QStringLiteral("SELECT * FROM PX"), QStringLiteral("PX"), QStringLiteral("REF"), refs);
        benchSearch("search edit over 20,000 customers (RSOUNOM), fresh list each run",
                    QStringLiteral("SELECT CODE, PRINCIPAL, RSOUNOM, MOUVEMENT FROM CLIENTS"),
                    QStringLiteral("CLIENTS"), QStringLiteral("RSOUNOM"), names);
        QStringList words;
        for (int i = 0; i < 10; ++i)
            words << QString::number(rnd.bounded(100, 999));
        benchFilter(words);
    }
    if (only.isEmpty() || only == QLatin1String("grid"))
        benchGrid(qMax(3, runs / 3));
    return 0;
}
