// Receipt lines typed in the whole program, signed in on a copy of the benchmark folder of the
// scale VORNA_BENCH_SCALE names: "Documents d'achat" -> "Bon d'entrée" -> "Nouveau", the number
// as proposed, the bench's supplier chosen by the start of his name, then each line typed as the
// operator does on the new-line row: the reference and Enter, the quantity and Enter, the price
// and Enter. A line is timed from that last Enter (which writes it) to the end of the paints of
// the lines grid showing one row more and of the totals showing the new total. Beside it, the
// statements the program sent on its own thread meanwhile, run again directly through Qt Sql in
// one transaction, as the program writes a line, on a receipt of the bare side's own (its keys
// and number put in place of the program's receipt's) and a product of its own that has not
// moved yet either (put in place of the program's line's product): the commit is counted on
// both sides.
//
// Figures: the first line of a new receipt (its header written with it) over several small
// receipts, the other lines of those receipts, then a receipt of 500 lines typed one after the
// other: a line among its first and among its last hundred, and the whole receipt. Medians with
// p90, the bare side's, their ratio (budget 2x), the processor time of the main thread, and the
// load when the figures were taken.
//
// Usage: bench_receipt_window [lines of the long receipt, default 500] [small receipts, default
// 8]; BENCH_DETAIL=1 lists the statements of a first line and of a line of the long receipt
// with their bare cost.

#include "bench/data/BenchProgram.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "purchasing/documents/BE.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QStackedWidget>

#include <algorithm>
#include <ctime>

namespace
{

constexpr int Supplier = 999001;
const QString SupplierName = QStringLiteral("Yvelines du banc");

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

struct Product {
    int code = 0;
    QString ref;
    // The bare side's product for this line: replayed on the program's own product, the
    // line's first movement of the day (a new day row with its index entries, the product
    // locked) would be a mere update of that row, and the bare commit lighter by those pages.
    int twin = 0;
};

struct Line {
    double ms = 0, bare = 0, cpu = 0;
};

// The bound value of Sql that names a line's product (an insert's PRODUIT, the key of a read of
// the product); -1 when there is none.
int productValue(const QString &Sql)
{
    const QString s = Sql.simplified().toUpper();
    if (s.startsWith(QStringLiteral("INSERT INTO "))) {
        const QStringList columns = s.section(u'(', 1, 1).section(u')', 0, 0).split(u',');
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).trimmed() == QStringLiteral("PRODUIT"))
                return i;
        return -1;
    }
    const bool product =
        s.contains(QStringLiteral(" FROM P_BE ")) || s.contains(QStringLiteral(" FROM PRODUITS "));
    return product && s.endsWith(QStringLiteral(" WHERE CODE = ?")) ? 0 : -1;
}

// A receipt of the bare side standing for one of the program's: the program's code and
// number, once its header is written, and the bare side's in their place; the line's product
// and the bare side's.
struct Mirror {
    qint64 code = 0, number = 0, bareCode = 0, bareNumber = 0, product = 0, bareProduct = 0;
    QVariant map(const QVariant &V) const
    {
        if (V.typeId() != QMetaType::Int && V.typeId() != QMetaType::LongLong &&
            V.typeId() != QMetaType::Double)
            return V;
        const qint64 v = V.toLongLong();
        if (double(v) != V.toDouble())
            return V;
        if (code != 0 && v == code)
            return QVariant(bareCode);
        if (number != 0 && v == number)
            return QVariant(bareNumber);
        return V;
    }
};

// The statements of one line, the receipt's keys replaced by the bare receipt's, in one
// transaction with its commit; the ms.
double bareLine(const QList<BenchStatement> &Sent, const Mirror &M, bool Detail)
{
    QList<BenchStatement> mapped;
    for (BenchStatement s : Sent) {
        const int product = productValue(s.sql);
        for (int i = 0; i < s.values.size(); ++i)
            s.values[i] = i == product && s.values.at(i).toLongLong() == M.product ? QVariant(M.bareProduct)
                                                                                   : M.map(s.values.at(i));
        mapped << s;
    }
    QSqlDatabase db = QSqlDatabase::database(BenchProgram::BareConnection, false);
    // The engine's garbage collector, woken by the program's commit, writes the pages both lines
    // share (the supplier's, the stock's, their pointer pages) in the background: run at once,
    // the bare line would find them written for its commit. The program's line has the keys
    // typed before it for that time.
    Operator::Settle(30);
    QElapsedTimer t;
    t.start();
    db.transaction();
    BenchProgram::Bare(mapped, Detail);
    if (!db.commit())
        std::fprintf(stderr, "bare commit refused: %s\n", qPrintable(db.lastError().text()));
    return double(t.nsecsElapsed()) / 1e6;
}

TBE *receipt()
{
    return Operator::Active<TBE>();
}

// What the window shows when a new receipt is not ready: which step waited in vain.
QString receiptState(TBE *w, const char *Step)
{
    TDataSet *h = w->Data->BE;
    return QStringLiteral("%1; page %2, header state %3, supplier box %4 (%5 suppliers), focus %6")
        .arg(QString::fromLatin1(Step))
        .arg(w->Pages->currentIndex())
        .arg(int(h->State()))
        .arg(w->TiersCode->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
        .arg(w->TiersCode->count())
        .arg(Operator::FocusName());
}

// "Nouveau", the number as proposed, the bench's supplier by the start of his name: false, with
// the step that failed, when the receipt is not ready for its first line.
bool newReceipt(QString &Failed)
{
    static QElapsedTimer supplierTyped;
    TBE *w = receipt();
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau"))) {
        Failed = QStringLiteral("no \"Nouveau\"");
        return false;
    }
    // The document page reads its choices as it is first shown: the keys wait for it as an
    // operator's eyes would.
    if (!Operator::WaitFor([w] { return w->eCODE->hasFocus(); }, 5000)) {
        Failed = receiptState(w, "the number never had the focus");
        return false;
    }
    Operator::Key(Qt::Key_Return);
    if (!Operator::FocusOn(w->TiersCode)) {
        Failed = receiptState(w, "the supplier box took no focus");
        return false;
    }
    // The box searches its list by what was typed within the keyboard's interval: the name
    // typed for the last receipt, a few fast lines ago, would run on into this one's and
    // match no supplier. An operator is never that quick from one receipt to the next.
    const int interval = QApplication::keyboardInputInterval();
    if (supplierTyped.isValid() && supplierTyped.elapsed() <= interval)
        Operator::Settle(int(interval - supplierTyped.elapsed()) + 50);
    Operator::Type(SupplierName.left(5));
    supplierTyped.start();
    Operator::Key(Qt::Key_Return);
    if (!Operator::WaitFor([w] { return w->TiersCode->currentData().toInt() == Supplier; }, 5000)) {
        Failed = receiptState(w, "the supplier was not chosen");
        return false;
    }
    Operator::Key(Qt::Key_F4);
    if (!Operator::WaitFor([w] { return w->rxREF->hasFocus(); }, 5000)) {
        Failed = receiptState(w, "F4 led to no new line");
        return false;
    }
    return true;
}

// The reference and Enter, the quantity and Enter, the price, then the Enter that writes the
// line, timed to the grid's new row and the new total painted.
bool typeLine(const Product &P, BenchProgram::SentStatements &Sent, Line &L,
              QList<BenchStatement> &Statements)
{
    TBE *w = receipt();
    if (!w->rxREF->hasFocus()) {
        std::fprintf(stderr, "not on the new-line row: %s\n", qPrintable(Operator::FocusName()));
        return false;
    }
    Operator::Type(P.ref);
    Operator::Key(Qt::Key_Return);
    Operator::Type(QStringLiteral("2"));
    Operator::Key(Qt::Key_Return);
    Operator::Type(QStringLiteral("4"));
    Operator::Settle(5);
    if (!w->PUEdit->hasFocus()) {
        std::fprintf(stderr, "the price is not being typed: %s\n", qPrintable(Operator::FocusName()));
        return false;
    }
    TDataSet *lines = w->Data->DetailsBE;
    const int rows = lines->Active() ? lines->RecordCount() : 0;
    const QString total = w->TTC->text();
    Sent.Start();
    const double cpu = cpuMs();
    L.ms = BenchProgram::UntilPainted([] { Operator::Key(Qt::Key_Return); },
                                      [w] {
                                          return QList<QWidget *>{w->GrilleBE->viewport(), w->TTC};
                                      },
                                      [w, lines, rows, total] {
                                          return lines->Active() && lines->RecordCount() == rows + 1 &&
                                                 w->TTC->text() != total;
                                      },
                                      20000);
    L.cpu = cpuMs() - cpu;
    Statements = Sent.Stop();
    if (L.ms < 0)
        std::fprintf(stderr, "the line of %s was never painted: %s\n", qPrintable(P.ref),
                     qPrintable(Operator::Messages().join(u'|')));
    return L.ms >= 0;
}

double p90(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.9))];
}

void report(const QByteArray &What, const std::vector<Line> &Lines)
{
    std::vector<double> ours, bare, cpu;
    for (const Line &l : Lines) {
        ours.push_back(l.ms);
        bare.push_back(l.bare);
        cpu.push_back(l.cpu);
    }
    const BenchStats::Stats o = BenchStats::of(ours), b = BenchStats::of(bare), c = BenchStats::of(cpu);
    const double ratio = b.median > 0 ? o.median / b.median : 0;
    std::printf(
        "%s (%zu lines)\n  program (Enter to row and totals painted) median %7.2f ms, p90 %7.2f "
        "(min %.2f, max %.2f); main thread's processor %.2f ms\n"
        "  bare (the statements sent, one transaction) median %7.2f ms, p90 %7.2f (min %.2f, max %.2f)\n"
        "  ratio %.2f; budget 2x: %s; load %s\n",
        What.constData(), Lines.size(), o.median, p90(ours), o.min, o.max, c.median, b.median, p90(bare),
        b.min, b.max, ratio, ratio <= 2 ? "OK" : "OVER", qPrintable(load()));
}

} // namespace

int main(int argc, char **argv)
{
    const int longLines = argc > 1 ? qMax(200, atoi(argv[1])) : 500;
    const int smallReceipts = argc > 2 ? qMax(3, atoi(argv[2])) : 8;
    const int smallLines = 5;
    const QStringList settings{
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, 0, 'FBANC', '%2')")
            .arg(Supplier)
            .arg(SupplierName)};
    return BenchProgram::Run(
        argc > 1 ? 1 : argc, argv,
        [&] {
            const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
            QList<Product> products;
            for (const QVariantList &r : Operator::Rows(
                     QStringLiteral(
                         "SELECT FIRST %1 CODE, REF FROM PRODUITS WHERE NATURE=1 AND COALESCE(LOT, 0)=0 "
                         "AND COALESCE(ETAT, 0)=0 AND CODE>0 AND REF IS NOT NULL ORDER BY CODE")
                         .arg(2 * (longLines + smallReceipts * smallLines + 50))))
                products << Product{r.value(0).toInt(), r.value(1).toString()};
            if (products.size() < 2 * (longLines + smallReceipts * smallLines + 50)) {
                std::fprintf(stderr, "not enough products\n");
                return 1;
            }
            // Every other product is the bare side's.
            QList<Product> typed;
            for (int i = 0; i + 1 < products.size(); i += 2)
                typed << Product{products.at(i).code, products.at(i).ref, products.at(i + 1).code};
            products = typed;
            if (!Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Bon d'entrée")) ||
                !Operator::WaitForWindow(QStringLiteral("TBE"))) {
                std::fprintf(stderr, "the receipts do not open: %s\n",
                             qPrintable(Operator::Messages().join(u'|')));
                return 1;
            }
            Operator::Settle(200);
            BenchProgram::SentStatements sent;
            // The bare receipts' numbers go down from far above the program's: the program numbers its
            // next receipt after the highest one, which stays the first bare receipt's.
            qint64 bareCode = 2140000000, bareNumber = 9000000;
            int next = 0;
            // Types Count lines on a new receipt; the first line apart.
            const auto typeReceipt = [&](int Count, std::vector<Line> &First, std::vector<Line> &Others,
                                         bool ShowFirst, int ShowLine) {
                QString failed;
                if (!newReceipt(failed)) {
                    std::fprintf(stderr, "no new receipt: %s; messages: %s\n", qPrintable(failed),
                                 qPrintable(Operator::Messages().join(u'|')));
                    return false;
                }
                Mirror m;
                m.bareCode = ++bareCode;
                m.bareNumber = bareNumber--;
                for (int i = 0; i < Count; ++i) {
                    const Product &p = products.at(next++ % products.size());
                    m.product = p.code;
                    m.bareProduct = p.twin;
                    Line l;
                    QList<BenchStatement> statements;
                    if (!typeLine(p, sent, l, statements))
                        return false;
                    if (i == 0) {
                        TDataSet *h = receipt()->Data->BE;
                        m.code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
                        m.number = h->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
                    }
                    const bool show = detail && ((i == 0 && ShowFirst) || i == ShowLine);
                    if (show)
                        std::printf("line %d sent %lld statements (bare cost of each):\n", i + 1,
                                    qlonglong(statements.size()));
                    l.bare = bareLine(statements, m, show);
                    (i == 0 ? First : Others).push_back(l);
                }
                return true;
            };

            // A receipt typed before anything is measured: the first reads of the lists behind the line.
            std::vector<Line> warmFirst, warmOthers;
            if (!typeReceipt(smallLines, warmFirst, warmOthers, false, -1))
                return 1;

            std::vector<Line> first, others;
            for (int r = 0; r < smallReceipts; ++r)
                if (!typeReceipt(smallLines, first, others, r == 0, r == 0 ? 2 : -1))
                    return 1;

            std::vector<Line> longFirst, longOthers;
            if (!typeReceipt(longLines, longFirst, longOthers, false, longLines - 2))
                return 1;
            TDataSet *h = receipt()->Data->BE;
            const int code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
            const QVariantList check =
                Operator::Rows(QStringLiteral("SELECT COUNT(*), SUM(QTE), SUM(PUHT * QTE) FROM "
                                              "DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647")
                                   .arg(code))
                    .value(0);
            std::printf("the long receipt holds %d lines, %g units, %g HT; its header says %s\n",
                        check.value(0).toInt(), check.value(1).toDouble(), check.value(2).toDouble(),
                        qPrintable(receipt()->MHT->text()));
            if (check.value(0).toInt() != longLines)
                std::fprintf(stderr, "the long receipt does not hold its %d lines\n", longLines);

            std::vector<Line> all = longFirst;
            all.insert(all.end(), longOthers.begin(), longOthers.end());
            const std::vector<Line> firstHundred(all.begin(), all.begin() + 100),
                lastHundred(all.end() - 100, all.end());
            report("first line of a new receipt (its header written with it)", first);
            report("other lines of small receipts (lines 2 to 5)", others);
            const QByteArray longOne = QByteArray::number(longLines) + "-line receipt";
            report(longOne + ": a line among the first hundred", firstHundred);
            report(longOne + ": a line among the last hundred", lastHundred);
            double ours = 0, bare = 0;
            for (const Line &l : all) {
                ours += l.ms;
                bare += l.bare;
            }
            std::printf("%s typed line by line: program %.2f s, bare %.2f s, ratio %.2f; budget 2x: %s; "
                        "load %s\n",
                        longOne.constData(), ours / 1000, bare / 1000, bare > 0 ? ours / bare : 0,
                        bare > 0 && ours / bare <= 2 ? "OK" : "OVER", qPrintable(load()));
            if (!Operator::Messages().isEmpty())
                std::printf("messages shown: %s\n", qPrintable(Operator::Messages().join(u'|')));
            return 0;
        },
        settings);
}
