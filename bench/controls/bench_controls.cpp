// The data-aware controls against the bare Qt Sql cost of the same work, on the large folder:
//   1. a keystroke in the search edit over 100,000 products: the incremental locate on the
//      reference, and the "/" filter of two words on the label      (target: under 50 ms)
//   2. the grid scrolled a page at a time over 1,000,000 document lines, read and painted
//      on demand                                                      (target: under 16 ms)
// Each figure is printed beside the bare cost: the same rows found or read with a plain
// QSqlQuery. Run offscreen (QT_QPA_PLATFORM=offscreen) or on a display.
#include "bench/data/BenchFolder.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "components/qoHooks.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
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

struct Stats {
    double median = 0, p95 = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

void report(const char *what, const Stats &ours, const Stats &bare, double target)
{
    std::printf("%-44s ours median %7.3f ms  p95 %7.3f  max %7.3f | bare median %7.3f ms | ratio %5.2f | "
                "target < %.0f ms %s\n",
                what, ours.median, ours.p95, ours.max, bare.median,
                bare.median > 0 ? ours.median / bare.median : 0.0, target, ours.p95 < target ? "OK" : "OVER");
}

QSqlQuery bareQuery()
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.setForwardOnly(true);
    return q;
}

// The program's "/" filter (the query template engine's, which this library cannot link):
// one case-insensitive LIKE per word, joined by AND.
void likeFilter(bool active, TDataSet *ds, const QString &text, const QString &field, const QString &base)
{
    if (!active || field.isEmpty())
        return;
    QStringList terms;
    if (!base.isEmpty())
        terms << QLatin1Char('(') + base + QLatin1Char(')');
    if (text.size() > 1 && text.startsWith(QLatin1Char('/')))
        for (const QString &w : text.mid(1).split(QLatin1Char('/')))
            terms << QStringLiteral("(%1 LIKE '%%2%')")
                         .arg(field, QString(w).replace(QLatin1Char('\''), QStringLiteral("''")));
    ds->setFilterOptions(foCaseInsensitive);
    ds->setFilter(terms.join(QStringLiteral("AND")));
    ds->setFiltered(!terms.isEmpty());
}

void benchSearch()
{
    QElapsedTimer t;
    t.start();
    TSQLQuery q;
    q.setSQL(QStringLiteral("SELECT CODE, REF, D FROM PRODUITS"));
    TqoDataSet X;
    X.setDataSet(&q);
    X.AddIndex(QStringLiteral("IDX_REF"), QStringLiteral("REF"), ixCaseInsensitive);
    X.Open();
    X.setIndexName(QStringLiteral("IDX_REF"));
    std::printf("products opened into the list: %d rows in %.0f ms (once per list)\n", X.RecordCount(),
                ms(t.nsecsElapsed()));

    QWidget form;
    form.resize(300, 60);
    auto *box = new TRecherche(&form);
    box->setGeometry(5, 5, 200, 24);
    box->setDataSet(&X);
    box->setField(QStringLiteral("REF"));
    box->setIndexName(QStringLiteral("IDX_REF"));
    form.show();
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
    box->setFocus();
    ApplyLikeFilterHook = likeFilter;

    // Incremental locate: references typed one character at a time.
    std::vector<double> ours, bare;
    QRandomGenerator rnd(42);
    for (int i = 0; i < 200; ++i) {
        const QString ref = QStringLiteral("p%1").arg(rnd.bounded(1, 100000), 6, 10, QLatin1Char('0'));
        box->ForceClear();
        for (int k = 0; k < ref.size(); ++k) {
            t.restart();
            QTest::keyClick(box, ref.at(k).toLatin1());
            ours.push_back(ms(t.nsecsElapsed()));
        }
        if (X.FieldByName(QStringLiteral("REF"))->AsString().compare(ref, Qt::CaseInsensitive) != 0) {
            std::fprintf(stderr, "search for %s landed on %s\n", qPrintable(ref),
                         qPrintable(X.FieldByName(QStringLiteral("REF"))->AsString()));
            std::exit(1);
        }
        for (int k = 1; k <= ref.size(); ++k) {
            t.restart();
            QSqlQuery b = bareQuery();
            b.prepare(
                QStringLiteral("SELECT FIRST 1 CODE, REF, D FROM PRODUITS WHERE UPPER(REF) STARTING WITH ? "
                               "ORDER BY REF"));
            b.addBindValue(ref.left(k).toUpper());
            b.exec();
            b.next();
            bare.push_back(ms(t.nsecsElapsed()));
        }
    }
    report("search edit: keystroke, locate on REF", stats(ours), stats(bare), 50);

    // The same on the label, which has no index: Locate reads the list in order. The worst
    // keystroke is one that no label continues: both searches read all 100,000 rows before
    // the character is refused.
    box->setField(QStringLiteral("D"));
    ours.clear();
    bare.clear();
    for (int i = 0; i < 40; ++i) {
        box->ForceClear();
        X.setRecNo(rnd.bounded(1, 100000));
        for (QChar c : QStringLiteral("pz")) {
            t.restart();
            QTest::keyClick(box, c.toLatin1());
            ours.push_back(ms(t.nsecsElapsed()));
        }
        for (const char *prefix : {"P", "PZ"}) {
            t.restart();
            QSqlQuery b = bareQuery();
            b.prepare(QStringLiteral(
                "SELECT FIRST 1 CODE FROM PRODUITS WHERE UPPER(D) STARTING WITH ? ORDER BY REF"));
            b.addBindValue(QString::fromLatin1(prefix));
            b.exec();
            b.next();
            bare.push_back(ms(t.nsecsElapsed()));
        }
    }
    report("search edit: keystroke, label, refused", stats(ours), stats(bare), 50);

    // The "/" filter of two words on the label, a keystroke at a time.
    ours.clear();
    bare.clear();
    int shown = 0;
    for (int i = 0; i < 20; ++i) {
        const QString words = QStringLiteral("/produit/%1").arg(rnd.bounded(100, 999));
        box->ForceClear();
        X.setFiltered(false);
        for (QChar c : words) {
            t.restart();
            QTest::keyClick(box, c.toLatin1());
            ours.push_back(ms(t.nsecsElapsed()));
        }
        shown = X.RecordCount();
        for (int k = 2; k <= words.size(); ++k) {
            const QStringList typed = words.left(k).mid(1).split(QLatin1Char('/'));
            t.restart();
            QSqlQuery b = bareQuery();
            QString sql = QStringLiteral("SELECT COUNT(*) FROM PRODUITS WHERE 1=1");
            for (int w = 0; w < typed.size(); ++w)
                sql += QStringLiteral(" AND D CONTAINING ?");
            b.prepare(sql);
            for (const QString &w : typed)
                b.addBindValue(w);
            b.exec();
            b.next();
            bare.push_back(ms(t.nsecsElapsed()));
        }
    }
    std::printf("  (last filter kept %d of 100,000 rows)\n", shown);
    report("search edit: keystroke, \"/\" filter of 2 words", stats(ours), stats(bare), 50);
    ApplyLikeFilterHook = nullptr;
}

void benchGrid()
{
    const QString sql = QStringLiteral("SELECT BL, NAUTO, PRODUIT, QTE, PUHT FROM DETAILBL");
    QElapsedTimer t;
    t.start();
    TSQLQuery q;
    q.setSQL(sql);
    q.setPacketRecords(200);
    TDataSource src;
    src.setDataSet(&q);
    q.Open();
    TProGrid grid;
    grid.resize(900, 700);
    for (const char *f : {"BL", "NAUTO", "PRODUIT", "QTE", "PUHT"}) {
        TFieldColumn *c = grid.AddColumn();
        c->setFieldName(QString::fromLatin1(f));
        c->setWidth(150);
    }
    grid.setDataSource(&src);
    grid.show();
    (void)QTest::qWaitForWindowExposed(&grid);
    grid.viewport()->repaint();
    std::printf("grid: first screen of DETAILBL in %.1f ms (%d rows on screen, %d rows read)\n",
                ms(t.nsecsElapsed()), grid.RowCount(), q.RecordCount());

    const int rows = grid.RowCount();
    const auto page = [&](QAbstractSlider::SliderAction a) {
        t.restart();
        grid.verticalScrollBar()->triggerAction(a);
        grid.viewport()->repaint();
        return ms(t.nsecsElapsed());
    };
    std::vector<double> down, up, deep;
    for (int i = 0; i < 2000; ++i)
        down.push_back(page(QAbstractSlider::SliderPageStepAdd));
    for (int i = 0; i < 500; ++i)
        up.push_back(page(QAbstractSlider::SliderPageStepSub));
    std::printf("  after %d pages: line %d, %d lines read\n", 2500, q.RecNo(), q.RecordCount());

    // The bare cost of a page: the same number of lines read from an open cursor.
    std::vector<double> bare;
    {
        QSqlQuery b = bareQuery();
        b.exec(sql);
        for (int i = 0; i < 2000; ++i) {
            t.restart();
            for (int r = 0; r < rows && b.next(); ++r)
                for (int c = 0; c < 5; ++c)
                    (void)b.value(c).toString();
            bare.push_back(ms(t.nsecsElapsed()));
        }
    }
    report("grid: page down (read + paint)", stats(down), stats(bare), 16);
    report("grid: page up (paint)", stats(up), stats(bare), 16);

    // The thumb dragged to the bottom reads every line once; paging there costs the same.
    t.restart();
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    grid.viewport()->repaint();
    std::printf("grid: thumb to the last line: %.0f ms (reads all %d lines once)\n", ms(t.nsecsElapsed()),
                q.RecordCount());
    for (int i = 0; i < 1000; ++i)
        deep.push_back(page(QAbstractSlider::SliderPageStepSub));
    report("grid: page up at the end of 1,000,000", stats(deep), stats(bare), 16);
    t.restart();
    grid.verticalScrollBar()->setSliderPosition(q.RecordCount() / 2);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderMove);
    emit grid.verticalScrollBar()->sliderReleased();
    grid.viewport()->repaint();
    std::printf("grid: thumb released in the middle: %.2f ms (line %d)\n", ms(t.nsecsElapsed()), q.RecNo());
    deep.clear();
    for (int i = 0; i < 1000; ++i)
        deep.push_back(page(QAbstractSlider::SliderPageStepAdd));
    report("grid: page down in the middle", stats(deep), stats(bare), 16);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const QString path = BenchFolder::ensure(&error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "benchmark folder not built: %s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = BenchFolder::open(path, Conn);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
        return 1;
    }
    std::printf("folder: %s\n", qPrintable(path));
    // "bench_controls [search|grid]": one part only.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("search"))
        benchSearch();
    if (only.isEmpty() || only == QLatin1String("grid"))
        benchGrid();
    return 0;
}
