/*
 * Builds the display formats for prices and amounts from the company's settings and puts them on
 * named dataset fields. ShowAsMoney() applies them at once and again after each opening, so
 * settings changed in between are picked up then.
 */
#include "sales/thirdparties/MoneyFormats.h"

#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <cmath>

namespace
{
constexpr int MostPriceDecimals = 8;

// Turns a power-of-ten factor into a number of decimals, at least 2: 1000 gives 3, while 10, 1 and
// 0 all give 2.
int decimalsOf(int Factor)
{
    return qMax(2, int(std::lround(std::log10(double(qMax(1, Factor))))));
}

QString withCurrency(const QString &Number)
{
    QString currency = CompanyCurrencyText();
    // The currency is a literal of the format: its own quotes would end it.
    currency.remove(QLatin1Char('"'));
    return currency.isEmpty() ? Number : Number + QStringLiteral(" \"") + currency + QLatin1Char('"');
}

void applyFormats(TDataSet *D, const QStringList &Prices, const QStringList &Amounts)
{
    const QString price = PriceDisplayFormat(), amount = AmountDisplayFormat();
    // Only a changed format redraws the grids.
    bool changed = false;
    const auto set = [D, &changed](const QStringList &Names, const QString &Format) {
        for (const QString &name : Names)
            if (TField *f = D->FindField(name); f && f->DisplayFormat() != Format) {
                f->setDisplayFormat(Format);
                changed = true;
            }
    };
    set(Prices, price);
    set(Amounts, amount);
    // The edits over the current record showed its values before the formats came.
    if (changed && D->Active())
        D->DataEvent(deDataSetChange);
}
} // namespace

QString CompanyCurrencyText()
{
    const QString own = CompanyValue(QStringLiteral("CURRENCY")).toString().trimmed();
    return own.isEmpty() ? CurrencyText().trimmed() : own;
}

QString PriceDisplayFormat()
{
    // Required decimals are zeros and optional ones are #, up to 8 in all: a factor of 1000 gives
    // #,##0.000#####, followed by the quoted currency if there is one.
    const int least = decimalsOf(PriceFactor());
    const int most = qMax(least, MostPriceDecimals);
    return withCurrency(QStringLiteral("#,##0.") + QString(least, QLatin1Char('0')) +
                        QString(most - least, QLatin1Char('#')));
}

QString AmountDisplayFormat()
{
    const int decimals = decimalsOf(CompanyInt(QStringLiteral("DEC_MONTANT"), 100));
    return withCurrency(QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0')));
}

void ShowAsMoney(TDataSet *D, const QStringList &Prices, const QStringList &Amounts)
{
    applyFormats(D, Prices, Amounts);
    // The earlier handler is kept and runs after the formats are set. A handler assigned to
    // AfterOpen later would replace this one, so assign it before calling ShowAsMoney().
    auto opened = D->AfterOpen;
    D->AfterOpen = [opened, Prices, Amounts](TDataSet *Opened) {
        applyFormats(Opened, Prices, Amounts);
        if (opened)
            opened(Opened);
    };
}
