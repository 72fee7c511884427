#pragma once

// What a printed document says, read back from its PDF with its layout, and the rules a reader
// checks with a pencil: each line multiplies out, the lines add up to their total, every amount
// between the lines and the total adds up, the VAT table agrees with its bases. Shared by the
// operator tests that print documents.

#include "tests/support/Operator.h"

#include "components/ProGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <memory>

namespace PrintedSteps
{

// A number as printed: blanks (thin or not) between thousands, a decimal comma.
inline bool ReadNumber(QString Text, double *Value)
{
    Text.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    Text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *Value = Text.toDouble(&ok);
    return ok;
}

inline bool SameCents(double A, double B)
{
    return std::fabs(A - B) < 0.005;
}

inline double Cents(double Value)
{
    return std::round(Value * 100) / 100;
}

// What a printed page says, read back line by line with its layout.
struct PrintedDocument {
    // A line: its quantity, then pairs of a unit price and the amount it makes (the value at
    // cost, or an amount in a currency and its value).
    struct Line {
        QString Ref;
        double Quantity = 0;
        double Vat = -1; // the rate printed on the line, -1 when none
        QList<QPair<double, double>> Prices;
        QString Unread;
    };
    struct Rate {
        double Rate = 0, Base = 0, Amount = 0;
    };
    QList<Line> Lines;
    QList<QPair<QString, double>> Totals;
    QList<Rate> Rates;
    QString Text;
    int Expected = 0; // the lines asked for

    double Total(const QString &Label) const
    {
        for (const auto &[label, value] : Totals)
            if (label == Label)
                return value;
        return 0;
    }
    bool HasTotal(const QString &Label) const
    {
        for (const auto &t : Totals)
            if (t.first == Label)
                return true;
        return false;
    }

    // Lines begin with one of the references; the totals are a label and an amount alone on
    // their line; the VAT table's rows a rate, a base and an amount.
    static PrintedDocument Read(const QString &Path, const QStringList &Refs)
    {
        PrintedDocument d;
        d.Expected = int(Refs.size());
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")});
        p.waitForFinished(20000);
        d.Text = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression columns(QStringLiteral("\\s{2,}"));
        static const QRegularExpression total(
            QStringLiteral("^\\s*([^\\d\\s][^\\d]*?)\\s{2,}(-?[\\d  ]+(?:,\\d\\d)?)\\s*$"));
        static const QRegularExpression rate(QStringLiteral(
            "^\\s*(\\d+(?:,\\d+)?) %\\s{2,}(-?[\\d  ]+,\\d\\d)\\s{2,}(-?[\\d  ]+,\\d\\d)\\s*$"));
        for (const QString &row : d.Text.split(QLatin1Char('\n'))) {
            const QStringList cells = row.trimmed().split(columns, Qt::SkipEmptyParts);
            if (!cells.isEmpty() && Refs.contains(cells.first())) {
                // Reference, designation, then the numbers: quantity, unit price, the discount
                // and the VAT rate (with "%"), the amount last.
                QList<double> numbers;
                double vat = -1;
                // A quantity printed against the next column's text reads as one cell.
                static const QRegularExpression figureThenText(
                    QStringLiteral("^(-?\\d[\\d  ]*(?:,\\d+)?) \\p{L}"));
                for (const QString &c : cells.mid(2)) {
                    double v = 0;
                    if (c.endsWith(QLatin1Char('%'))) {
                        if (ReadNumber(c.chopped(1), &v))
                            vat = v;
                    } else if (ReadNumber(c, &v)) {
                        numbers << v;
                    } else if (const auto m = figureThenText.match(c);
                               m.hasMatch() && ReadNumber(m.captured(1), &v)) {
                        numbers << v;
                    }
                }
                Line l{cells.first(), numbers.value(0), vat, {}, {}};
                for (int i = 1; i + 1 < numbers.size(); i += 2)
                    l.Prices << qMakePair(numbers.at(i), numbers.at(i + 1));
                if (l.Prices.isEmpty() || numbers.size() % 2 == 0)
                    l.Unread = row.trimmed();
                d.Lines << l;
                continue;
            }
            if (const auto m = total.match(row); m.hasMatch()) {
                double v = 0;
                ReadNumber(m.captured(2), &v);
                d.Totals << qMakePair(m.captured(1), v);
                continue;
            }
            if (const auto m = rate.match(row); m.hasMatch()) {
                Rate r;
                ReadNumber(m.captured(1), &r.Rate);
                ReadNumber(m.captured(2), &r.Base);
                ReadNumber(m.captured(3), &r.Amount);
                d.Rates << r;
            }
        }
        return d;
    }

    // Every rule a reader can check with a pencil; empty when all hold. The lines' first amounts
    // add up to the total named SumLabel; from "Total HT" on, every amount printed adds up to
    // "Total TTC"; with Vat, the VAT table's rows agree with their bases and the totals.
    QStringList Faults(const QString &SumLabel, bool Vat) const
    {
        QStringList f;
        if (Lines.size() != Expected)
            f << QStringLiteral("%1 lignes lues au lieu de %2").arg(Lines.size()).arg(Expected);
        double sum = 0;
        for (const Line &l : Lines) {
            if (!l.Unread.isEmpty())
                f << QStringLiteral("ligne illisible : ") + l.Unread;
            for (const auto &[price, amount] : l.Prices)
                if (!SameCents(Cents(l.Quantity * price), amount))
                    f << QStringLiteral("%1 : %2 × %3 ≠ %4")
                             .arg(l.Ref)
                             .arg(l.Quantity)
                             .arg(price)
                             .arg(amount);
            sum += l.Prices.value(0).second;
        }
        if (!HasTotal(SumLabel))
            return f << SumLabel + QStringLiteral(" introuvable");
        if (!SameCents(sum, Total(SumLabel)))
            f << QStringLiteral("lignes %1 ≠ %2 %3").arg(sum).arg(SumLabel).arg(Total(SumLabel));
        if (SumLabel != QLatin1String("Total HT"))
            return f;
        if (!HasTotal(QStringLiteral("Total TTC")))
            return f << QStringLiteral("Total TTC introuvable");
        static const QStringList chain = {QStringLiteral("Remise"),   QStringLiteral("Net HT"),
                                          QStringLiteral("TIC"),      QStringLiteral("TVA"),
                                          QStringLiteral("Timbre"),   QStringLiteral("Débours"),
                                          QStringLiteral("Total TTC")};
        double running = Total(QStringLiteral("Total HT"));
        for (const auto &[label, value] : Totals) {
            if (!chain.contains(label))
                continue;
            if (label != QLatin1String("Total TTC") && label != QLatin1String("Net HT") &&
                SameCents(value, 0))
                f << QStringLiteral("%1 imprimé à zéro").arg(label);
            if (label == QLatin1String("Net HT") || label == QLatin1String("Total TTC")) {
                if (!SameCents(running, value))
                    f << QStringLiteral("%1 %2 au lieu de %3").arg(label).arg(value).arg(running);
                continue;
            }
            running += value;
        }
        if (Vat) {
            // One row per rate the lines carry.
            QList<double> rates;
            for (const Line &l : Lines)
                if (l.Vat >= 0 && !rates.contains(l.Vat))
                    rates << l.Vat;
            if (Rates.size() != rates.size())
                f << QStringLiteral("%1 taux de TVA lus au lieu de %2").arg(Rates.size()).arg(rates.size());
            double bases = 0, amounts = 0;
            for (const Rate &r : Rates) {
                // A sales line's VAT is its amount including tax, rounded, less its amount without
                // tax, rounded: a cent a line at most from its base times its rate.
                int lines = 0;
                for (const Line &l : Lines)
                    lines += std::fabs(l.Vat - r.Rate) < 0.001 ? 1 : 0;
                if (lines == 0 || std::fabs(r.Base * r.Rate / 100 - r.Amount) > 0.01 * lines + 1e-9)
                    f << QStringLiteral("TVA %1 % de %2 ≠ %3").arg(r.Rate).arg(r.Base).arg(r.Amount);
                bases += r.Base;
                amounts += r.Amount;
            }
            const double net = HasTotal(QStringLiteral("Net HT")) ? Total(QStringLiteral("Net HT"))
                                                                  : Total(QStringLiteral("Total HT"));
            if (!SameCents(bases, net))
                f << QStringLiteral("bases de TVA %1 ≠ %2").arg(bases).arg(net);
            if (!SameCents(amounts, Total(QStringLiteral("TVA"))))
                f << QStringLiteral("TVA par taux %1 ≠ TVA %2")
                         .arg(amounts)
                         .arg(Total(QStringLiteral("TVA")));
        }
        return f;
    }

    // A document of quantities alone: every line read with its quantity, the quantities adding up
    // to the total named SumLabel. Empty when all hold.
    QStringList CountFaults(const QString &SumLabel) const
    {
        QStringList f;
        if (Lines.size() != Expected)
            f << QStringLiteral("%1 lignes lues au lieu de %2").arg(Lines.size()).arg(Expected);
        double sum = 0;
        for (const Line &l : Lines) {
            if (l.Quantity <= 0)
                f << QStringLiteral("%1 sans quantité").arg(l.Ref);
            sum += l.Quantity;
        }
        if (!HasTotal(SumLabel))
            f << SumLabel + QStringLiteral(" introuvable");
        else if (!SameCents(sum, Total(SumLabel)))
            f << QStringLiteral("lignes %1 ≠ %2 %3").arg(sum).arg(SumLabel).arg(Total(SumLabel));
        return f;
    }

    // True when a printed line begins with Cells' first and shows the others after it, in their
    // order: a number as a number (its thousands and decimals as printed), a text as it is. A
    // figure and the text of the next column may be read with one blank between them.
    bool HasLine(const QStringList &Cells) const
    {
        static const QRegularExpression number(
            QStringLiteral("(?<![\\d,])-?\\d{1,3}(?:[\\x{00A0}\\x{202F} ]?\\d{3})*(?:,\\d+)?(?![\\d,])"));
        for (const QString &line : Text.split(QLatin1Char('\n'))) {
            const QString row = line.trimmed();
            if (Cells.isEmpty() || !row.startsWith(Cells.first()))
                continue;
            qsizetype at = Cells.first().size();
            bool all = true;
            for (const QString &cell : Cells.mid(1)) {
                double wanted = 0;
                if (!ReadNumber(cell, &wanted)) {
                    const qsizetype found = row.indexOf(cell, at);
                    all = found >= 0;
                    at = found + cell.size();
                } else {
                    all = false;
                    for (auto m = number.globalMatch(row, at); m.hasNext() && !all;) {
                        const auto n = m.next();
                        double printed = 0;
                        all = ReadNumber(n.captured(), &printed) && SameCents(printed, wanted);
                        at = n.capturedEnd();
                    }
                }
                if (!all)
                    break;
            }
            if (all)
                return true;
        }
        return false;
    }
};

// The row of Window's lists whose Key holds Code clicked; false when no list shows it.
inline bool PickDocument(QWidget *Window, const QString &Key, int Code)
{
    for (TProGrid *g : Window->findChildren<TProGrid *>())
        if (g->isVisible() && g->DataSource() && g->DataSource()->DataSet() &&
            g->DataSource()->DataSet()->FindField(Key) && Operator::ClickRow(g, Key, Code))
            return true;
    return false;
}

// The first page of a printed file as $VORNA_SHOTS/Name.png, to be looked at (nothing when unset).
inline void ShotOfPage(const QString &Pdf, const QString &Name)
{
    if (qEnvironmentVariableIsSet("VORNA_SHOTS"))
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                           QStringLiteral("-singlefile"), Pdf,
                           qEnvironmentVariable("VORNA_SHOTS") + QLatin1Char('/') + Name});
}

// "Imprimer" clicked on the window on screen, MenuItem picked in the menu it drops down where it
// offers several papers (none: no menu), and Report chosen in the runner's dialog: the path of the
// one file this print made, empty when it made none or several or the item was not there.
inline QString PrintWith(const QString &Report, const QString &MenuItem = QString())
{
    const QStringList before = Operator::Printed();
    const auto chosen = Operator::ChooseReport(Report);
    // The menu runs its own loop until an item is picked: the pick waits for it to open.
    auto picked = std::make_shared<bool>(MenuItem.isEmpty());
    if (!*picked)
        QTimer::singleShot(0, [picked, MenuItem] { *picked = Operator::PickMenuItem(MenuItem); });
    if (!Operator::ClickButton(QStringLiteral("Imprimer")))
        return QString();
    Operator::Settle(300);
    QStringList pdfs = Operator::Printed();
    for (const QString &old : before)
        pdfs.removeOne(old);
    return *picked && *chosen && pdfs.size() == 1 ? Operator::PrintedPath(pdfs.first()) : QString();
}

} // namespace PrintedSteps
