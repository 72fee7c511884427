#pragma once

// Receipt lines typed in the whole program, as the receipt benchmarks type them (offscreen and
// on the screen harness): "Documents d'achat" -> "Bon d'entrée" -> "Nouveau", the number as
// proposed, the bench's supplier chosen by the start of his name, then each line typed as the
// operator does on the new-line row: the reference and Enter, the quantity and Enter, the price
// and the Enter that writes the line, which the benchmark sends and times its own way. Beside
// each line, the statements the program sent meanwhile, run again directly through Qt Sql in one
// transaction, as the program writes a line, on a receipt of the bare side's own (its keys and
// number put in place of the program's receipt's) and a product of its own that has not moved
// yet either (put in place of the program's line's product): the commit is counted on both sides.

#include "bench/data/BenchProgram.h"
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDataSet.h"
#include "platform/data/DataSet.h"
#include "purchasing/documents/BE.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QStackedWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace ReceiptTyping
{

constexpr int Supplier = 999001;
inline const QString SupplierName = QStringLiteral("Yvelines du banc");

// The bench's supplier, added to the folder's copy before the sign-in (BenchProgram::Run's
// settings).
inline QStringList Settings()
{
    return {
        QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) VALUES (%1, 0, 'FBANC', '%2')")
            .arg(Supplier)
            .arg(SupplierName)};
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

// Count products no line has moved yet, each with a twin for the bare side; empty (said on
// stderr) when the folder has too few.
inline QList<Product> Products(int Count)
{
    QList<Product> products;
    for (const QVariantList &r : Operator::Rows(
             QStringLiteral("SELECT FIRST %1 CODE, REF FROM PRODUITS WHERE NATURE=1 AND COALESCE(LOT, 0)=0 "
                            "AND COALESCE(ETAT, 0)=0 AND CODE>0 AND REF IS NOT NULL ORDER BY CODE")
                 .arg(2 * Count)))
        products << Product{r.value(0).toInt(), r.value(1).toString()};
    if (products.size() < 2 * Count) {
        std::fprintf(stderr, "not enough products\n");
        return {};
    }
    // Every other product is the bare side's.
    QList<Product> typed;
    for (int i = 0; i + 1 < products.size(); i += 2)
        typed << Product{products.at(i).code, products.at(i).ref, products.at(i + 1).code};
    return typed;
}

// The bound value of Sql that names a line's product (an insert's PRODUIT, the key of a read of
// the product); -1 when there is none.
inline int ProductValue(const QString &Sql)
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
inline double BareLine(const QList<BenchStatement> &Sent, const Mirror &M, bool Detail)
{
    QList<BenchStatement> mapped;
    for (BenchStatement s : Sent) {
        const int product = ProductValue(s.sql);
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

inline TBE *Receipt()
{
    return Operator::Active<TBE>();
}

// "Documents d'achat" -> "Bon d'entrée", the window settled; false (said on stderr) when it
// does not open.
inline bool OpenReceipts()
{
    if (!Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Bon d'entrée")) ||
        !Operator::WaitForWindow(QStringLiteral("TBE"))) {
        std::fprintf(stderr, "the receipts do not open: %s\n", qPrintable(Operator::Messages().join(u'|')));
        return false;
    }
    Operator::Settle(200);
    return true;
}

// What the window shows when a new receipt is not ready: which step waited in vain.
inline QString ReceiptState(TBE *w, const char *Step)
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

// The time from each "Nouveau" to the new receipt's number ready for the keys, in order (the
// program's own clock: a year of receipts read before the new one showed there).
inline std::vector<double> &NewReceiptMs()
{
    static std::vector<double> all;
    return all;
}

inline void ReportNewReceipts()
{
    std::vector<double> v = NewReceiptMs();
    if (v.empty())
        return;
    const double first = v.front();
    std::sort(v.begin(), v.end());
    std::printf("\"Nouveau\" to the new receipt's number ready: the session's first %.1f ms; median %.1f ms, "
                "max %.1f ms (%zu receipts)\n",
                first, v[v.size() / 2], v.back(), v.size());
}

// "Nouveau", the number as proposed, the bench's supplier by the start of his name: false, with
// the step that failed, when the receipt is not ready for its first line.
inline bool NewReceipt(QString &Failed)
{
    static QElapsedTimer supplierTyped;
    TBE *w = Receipt();
    QElapsedTimer clicked;
    clicked.start();
    if (!w || !Operator::ClickButton(QStringLiteral("Nouveau"))) {
        Failed = QStringLiteral("no \"Nouveau\"");
        return false;
    }
    // The document page reads its choices as it is first shown: the keys wait for it as an
    // operator's eyes would.
    if (!Operator::WaitFor([w] { return w->eCODE->hasFocus(); }, 5000)) {
        Failed = ReceiptState(w, "the number never had the focus");
        return false;
    }
    NewReceiptMs().push_back(double(clicked.nsecsElapsed()) / 1e6);
    Operator::Key(Qt::Key_Return);
    if (!Operator::FocusOn(w->TiersCode)) {
        Failed = ReceiptState(w, "the supplier box took no focus");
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
        Failed = ReceiptState(w, "the supplier was not chosen");
        return false;
    }
    Operator::Key(Qt::Key_F4);
    if (!Operator::WaitFor([w] { return w->rxREF->hasFocus(); }, 5000)) {
        Failed = ReceiptState(w, "F4 led to no new line");
        return false;
    }
    return true;
}

// What the line's writing Enter must show: the grid one row longer, the total changed.
struct Expected {
    TBE *window = nullptr;
    TDataSet *lines = nullptr;
    int rows = 0;
    QString total;
    bool Shown() const
    {
        return lines->Active() && lines->RecordCount() == rows + 1 && window->TTC->text() != total;
    }
};

// Sends the Enter that writes the line and times it into L (ms, cpu); false when the line was
// never shown.
using TimedEnter = std::function<bool(const Expected &, Line &L)>;

// The reference and Enter, the quantity and Enter, the price, then the Enter that writes the
// line, sent and timed by Enter; the statements sent meanwhile in Statements.
inline bool TypeLine(const Product &P, BenchProgram::SentStatements &Sent, Line &L,
                     QList<BenchStatement> &Statements, const TimedEnter &Enter)
{
    TBE *w = Receipt();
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
    Expected e;
    e.window = w;
    e.lines = w->Data->DetailsBE;
    e.rows = e.lines->Active() ? e.lines->RecordCount() : 0;
    e.total = w->TTC->text();
    Sent.Start();
    const bool shown = Enter(e, L);
    Statements = Sent.Stop();
    if (!shown)
        std::fprintf(stderr, "the line of %s was never shown: %s\n", qPrintable(P.ref),
                     qPrintable(Operator::Messages().join(u'|')));
    return shown;
}

// Lines, lines shown and total of the receipt on screen, read back from the folder: false when
// the folder does not hold Expected lines.
inline bool CheckLongReceipt(int Expected)
{
    TDataSet *h = Receipt()->Data->BE;
    const int code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
    const QVariantList check =
        Operator::Rows(QStringLiteral("SELECT COUNT(*), SUM(QTE), SUM(PUHT * QTE) FROM "
                                      "DETAILSBR WHERE NBON=%1 AND PRODUIT<>2147483647")
                           .arg(code))
            .value(0);
    std::printf("the long receipt holds %d lines, %g units, %g HT; its header says %s\n",
                check.value(0).toInt(), check.value(1).toDouble(), check.value(2).toDouble(),
                qPrintable(Receipt()->MHT->text()));
    if (check.value(0).toInt() != Expected) {
        std::fprintf(stderr, "the long receipt does not hold its %d lines\n", Expected);
        return false;
    }
    return true;
}

// Types receipts one after the other, each line's Enter sent by Enter, each line replayed bare
// on a receipt of the bare side's own.
class Typist
{
public:
    Typist(QList<Product> Products, TimedEnter Enter)
        : m_products(std::move(Products)), m_enter(std::move(Enter))
    {
    }

    // Count lines on a new receipt, the first apart; with BENCH_DETAIL, the statements of the
    // first line (ShowFirst) and of line ShowLine + 1 listed with their bare cost.
    bool TypeReceipt(int Count, std::vector<Line> &First, std::vector<Line> &Others, bool ShowFirst,
                     int ShowLine)
    {
        const bool detail = qEnvironmentVariableIsSet("BENCH_DETAIL");
        QString failed;
        if (!NewReceipt(failed)) {
            std::fprintf(stderr, "no new receipt: %s; messages: %s\n", qPrintable(failed),
                         qPrintable(Operator::Messages().join(u'|')));
            return false;
        }
        Mirror m;
        m.bareCode = ++m_bareCode;
        m.bareNumber = m_bareNumber--;
        for (int i = 0; i < Count; ++i) {
            const Product &p = m_products.at(m_next++ % m_products.size());
            m.product = p.code;
            m.bareProduct = p.twin;
            Line l;
            QList<BenchStatement> statements;
            if (!TypeLine(p, m_sent, l, statements, m_enter))
                return false;
            if (i == 0) {
                TDataSet *h = Receipt()->Data->BE;
                m.code = h->FieldByName(QStringLiteral("CODE"))->AsInteger();
                m.number = h->FieldByName(QStringLiteral("NUMERO"))->AsInteger();
            }
            const bool show = detail && ((i == 0 && ShowFirst) || i == ShowLine);
            if (show)
                std::printf("line %d sent %lld statements (bare cost of each):\n", i + 1,
                            qlonglong(statements.size()));
            l.bare = BareLine(statements, m, show);
            (i == 0 ? First : Others).push_back(l);
        }
        return true;
    }

    // What the receipt benchmarks type: a receipt before anything is measured (the first reads
    // of the lists behind the line; Warmed runs after it), then Small receipts of SmallLines
    // lines, then one of LongLines lines; the first lines of the small receipts, their other
    // lines and the long receipt's lines in turn (its header said on stdout, checked against the
    // folder). False when a receipt could not be typed.
    struct Typed {
        std::vector<Line> first, others, all;
    };
    bool TypeAll(int Small, int SmallLines, int LongLines, Typed &T, const std::function<void()> &Warmed = {})
    {
        std::vector<Line> warmFirst, warmOthers;
        if (!TypeReceipt(SmallLines, warmFirst, warmOthers, false, -1))
            return false;
        if (Warmed)
            Warmed();
        for (int r = 0; r < Small; ++r)
            if (!TypeReceipt(SmallLines, T.first, T.others, r == 0, r == 0 ? 2 : -1))
                return false;
        std::vector<Line> longOthers;
        if (!TypeReceipt(LongLines, T.all, longOthers, false, LongLines - 2))
            return false;
        T.all.insert(T.all.end(), longOthers.begin(), longOthers.end());
        CheckLongReceipt(LongLines);
        ReportNewReceipts();
        return true;
    }

private:
    QList<Product> m_products;
    TimedEnter m_enter;
    BenchProgram::SentStatements m_sent;
    // The bare receipts' numbers go down from far above the program's: the program numbers its
    // next receipt after the highest one, which stays the first bare receipt's.
    qint64 m_bareCode = 2140000000, m_bareNumber = 9000000;
    int m_next = 0;
};

} // namespace ReceiptTyping
