// Record keys, prices, stamp duty, average costs and barcode lookups: values the database
// computes or keeps, read for the business forms and rounded to the company's decimals.

#include "core/datamodule/TDM.h"

#include "core/datamodule/Globals.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/NumberKinds.h"
#include "core/datamodule/SessionStatus.h"
#include "core/datamodule/SimpleDataSet.h"
#include "platform/Exceptions.h"
#include "platform/data/CommittedReads.h"
#include "platform/data/SqlDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace
{

const QString PriceProcedureFailed = QStringLiteral(
    "VORNA - Café, Restaurant ne peut pas exécuter la procédure de recherche de prix de vente.");

bool isColumnName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

// One output of a procedure as a number; 0 when it is missing or not a number.
double outputValue(TStoredProc &p, const QString &name)
{
    TParam *param = p.Params().FindParam(name);
    if (!param || param->IsNull())
        return 0;
    bool ok = false;
    const double v = param->Value().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace

// ---- The company row ------------------------------------------------------------------------

QVariant CompanyValue(const QString &Column)
{
    if (!DM || !isColumnName(Column))
        return QVariant();
    if (DM->Entreprise && DM->Entreprise->Active()) {
        if (DM->Entreprise->IsEmpty())
            return QVariant();
        TField *f = DM->Entreprise->FindField(Column);
        return f && f->FieldKind() == fkData ? f->Value() : QVariant();
    }
    const QSqlDatabase db = DM->I3C();
    if (!db.isOpen())
        return QVariant();
    return SelectValue(TDM::I3CName,
                       QStringLiteral("SELECT FIRST 1 %1 FROM ENTREPRISE").arg(QuoteIdentifier(Column)));
}

int CompanyInt(const QString &Column, int Default)
{
    const QVariant v = CompanyValue(Column);
    bool ok = false;
    const int i = v.toInt(&ok);
    return v.isNull() || !ok ? Default : i;
}

int PriceFactor()
{
    return qMax(100, CompanyInt(QStringLiteral("DEC_PRIX"), 100));
}

int QuantityFactor()
{
    return qMax(100, CompanyInt(QStringLiteral("DEC_QTE"), 100));
}

QString CompanyNumberFormat()
{
    int decimals = 2;
    for (const char *column : {"DEC_PRIX", "DEC_QTE", "DEC_MONTANT"}) {
        int factor = qMax(100, CompanyInt(QString::fromLatin1(column), 100));
        int d = 0;
        for (; factor >= 10 && d < 9; factor /= 10)
            ++d;
        decimals = qMax(decimals, d);
    }
    return QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'));
}

void ApplyCompanyNumberFormat()
{
    TField::setDefaultFloatFormat(CompanyNumberFormat());
    ApplyNumberKinds(qMax(100, CompanyInt(QStringLiteral("DEC_MONTANT"), 100)), PriceFactor(),
                     QuantityFactor());
}

// ---- Keys ------------------------------------------------------------------------------------

int TDM::NextSequence(int Nature)
{
    NextID->Close();
    NextID->ParamByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
    NextID->Open();
    const qlonglong code = NextID->FieldByName(QStringLiteral("CODE"))->AsLargeInt();
    NextID->Close();
    // Natures 2, 71 and 112 count beyond the 32-bit range: their keys then come from the
    // generator that stays inside it.
    if ((Nature == 2 || Nature == 71 || Nature == 112) && code > 2147483647LL)
        return ForcedSequence(Nature);
    return int(code);
}

int TDM::ForcedSequence(int Nature)
{
    ForcedID->Close();
    ForcedID->ParamByName(QStringLiteral("NATURE"))->setAsInteger(Nature);
    ForcedID->Open();
    const int code = ForcedID->FieldByName(QStringLiteral("CODE"))->AsInteger();
    ForcedID->Close();
    return code;
}

// ---- Prices ------------------------------------------------------------------------------------

namespace
{
QString percentTyped(double Rate)
{
    return QLocale(QLocale::French).toString(Rate, 'g', 12);
}
} // namespace

QString VatRateRefusal(double Rate)
{
    if (Rate >= 0 && Rate <= 100)
        return {};
    return QStringLiteral("Taux de TVA invalide : %1 %.\rLe taux de TVA doit être compris entre 0 et 100 %.")
        .arg(percentTyped(Rate));
}

QString DiscountRateRefusal(double Rate)
{
    if (Rate >= 0 && Rate <= 100)
        return {};
    return QStringLiteral(
               "Remise invalide : %1 %.\rUne remise en pourcentage doit être comprise entre 0 et 100 %.")
        .arg(percentTyped(Rate));
}

void CheckVatRate(double Rate)
{
    if (const QString why = VatRateRefusal(Rate); !why.isEmpty())
        throw Exception(why);
}

void GetPrice(int Customer, int Product, int Tariff, PriceResult &R)
{
    // Asked at every line typed: the procedure only reads, and is kept prepared.
    QVector<QVariant> out;
    try {
        out =
            CommittedReads::FirstRow(TDM::SQLConName, QStringLiteral("EXECUTE PROCEDURE GET_PRICE(?, ?, ?)"),
                                     {Customer, Product, Tariff}, 4);
    } catch (const Exception &) {
        R.Prix = 0;
        R.Remise = 0;
        R.PrixMin = -1;
        R.QX = 0;
        throw Exception(PriceProcedureFailed);
    }
    const auto output = [&out](int Column) {
        bool ok = false;
        const double v = out.value(Column).toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0;
    };
    const int prices = PriceFactor();
    // The procedure rounds the price itself, except a price typed including tax, which it
    // carries whole so that n units cost exactly n times that price.
    R.Prix = output(0);
    R.Remise = RoundHalfUp(prices, output(1));
    R.PrixMin = RoundHalfUp(prices, output(2));
    R.QX = RoundHalfUp(QuantityFactor(), output(3));
}

double LastSalePrice(int Customer, int Product)
{
    TStoredProc p;
    p.setConnectionName(TDM::SQLConName);
    p.setStoredProcName(QStringLiteral("DPV"));
    try {
        p.Params().CreateParam(QStringLiteral("CLIENT"))->setAsInteger(Customer);
        p.Params().CreateParam(QStringLiteral("PRODUIT"))->setAsInteger(Product);
        p.ExecProc();
    } catch (const Exception &) {
        throw Exception(PriceProcedureFailed);
    }
    return RoundHalfUp(PriceFactor(), outputValue(p, QStringLiteral("PUHT")));
}

double CmupAtDate(int Product, int Lot, const QDate &Day)
{
    const QVariant v =
        SelectValue(TDM::SQLConName,
                    QStringLiteral("SELECT CMUP FROM INPUTOUTPUT\rWHERE (OPDATE=?)\rAND   (PRODUIT=?)\r"
                                   "AND   (LOT=?)"),
                    {Day, Product, Lot});
    return v.isNull() ? 0 : v.toDouble();
}

// ---- Stamp duty --------------------------------------------------------------------------------

namespace
{

__extension__ typedef __int128 Wide;
// The amounts of the duty are counted in units of 10^-10 (cents times a rate known to the
// millionth of a percent), so that no rounding of binary fractions can add or remove a unit.
constexpr qint64 Scale = 10000000000LL;

Wide toScaled(double v)
{
    return Wide(std::llround(v * 1e4)) * Wide(1000000);
}

qint64 floorDiv(Wide n, Wide d)
{
    Wide q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return qint64(q);
}

} // namespace

int StampDuty(double TTC, double Rate, double MinTimbre, double MaxTimbre, bool Up)
{
    const Wide cents = std::llround(TTC * 100.0);
    const Wide rateMicro = std::llround(Rate * 1e6); // millionths of a percent
    Wide duty = cents * rateMicro;                   // = TTC × Rate / 100, in units of 10^-10
    if (MaxTimbre != 0 && duty > toScaled(MaxTimbre))
        duty = toScaled(MaxTimbre);
    if (duty < toScaled(MinTimbre))
        duty = toScaled(MinTimbre);
    return int(Up ? -floorDiv(-duty, Scale) : floorDiv(duty, Scale));
}

int TDM::Timbre(double TTC, int MPX)
{
    RefreshDataSet(MP);
    if (!MP->Locate(QStringLiteral("CODE"), MPX))
        return 0;
    TField *subject = MP->FindField(QStringLiteral("TIMBRE"));
    if (!subject || subject->IsNull() || subject->AsInteger() == 0)
        return 0;
    return StampDuty(TTC, CompanyValue(QStringLiteral("TIMBRE")).toDouble(),
                     CompanyValue(QStringLiteral("MINTIMBRE")).toDouble(),
                     CompanyValue(QStringLiteral("MAXTIMBRE")).toDouble(),
                     CompanyInt(QStringLiteral("MAJTIMBRE")) == 1);
}

// ---- Barcodes ----------------------------------------------------------------------------------

int ProductOfBarcode(const QString &Text)
{
    TDataSet *cb = DM ? DM->CB : nullptr;
    if (!cb)
        return 0;
    if (!cb->Active())
        TDM::RefreshDataSet(cb);
    if (Text.trimmed().isEmpty())
        return 2147483647;
    const QString code = Text.toUpper();
    if (!cb->Locate(QStringLiteral("CODEBARRE"), code)) {
        TDM::RefreshDataSet(cb);
        if (!cb->Locate(QStringLiteral("CODEBARRE"), code))
            return 0;
    }
    if (cb->FieldByName(QStringLiteral("CODEBARRE"))->AsString() != code)
        return 0;
    return cb->FieldByName(QStringLiteral("PRODUIT"))->AsInteger();
}

QHash<QString, int> ProductsOfBarcodes(const QStringList &Texts)
{
    // A count file names thousands of barcodes: a read per barcode cost the server far more
    // than the file's own writes, so they are read a batch at a time, by one statement kept
    // prepared (the last batch padded with its last code). The server weighs each row it finds
    // against every code of the list, so a long list costs more per code than a short one:
    // some twenty codes a statement is where the two costs meet.
    constexpr int Batch = 25;
    // The width of the barcode column: a longer text names no product, and binding it would be
    // refused as a truncation. Each marker is given that width and no more, since the server
    // sets up room for the widest text at every run.
    constexpr int Widest = 100;
    QHash<QString, int> r;
    QHash<QString, QStringList> byCode; // upper-cased code -> the texts that name it
    QStringList codes;
    for (const QString &t : Texts) {
        if (t.trimmed().isEmpty()) {
            r.insert(t, 2147483647);
            continue;
        }
        const QString code = t.toUpper();
        if (code.size() > Widest)
            continue;
        auto it = byCode.find(code);
        if (it == byCode.end()) {
            codes << code;
            it = byCode.insert(code, {});
        }
        *it << t;
    }
    QStringList markers;
    for (int i = 0; i < Batch; ++i)
        markers << QStringLiteral("CAST(? AS VARCHAR(%1))").arg(Widest);
    const QString sql = QStringLiteral("SELECT CODEBARRE, PRODUIT FROM CODEBARRE WHERE CODEBARRE IN (%1)")
                            .arg(markers.join(u','));
    for (qsizetype from = 0; from < codes.size(); from += Batch) {
        QVariantList values;
        for (qsizetype i = from; i < from + Batch; ++i)
            values << codes.at(std::min(i, codes.size() - 1));
        QSqlError error;
        const bool read = CommittedReads::Select(
            TDM::SQLConName, sql, values, 2,
            [&](const QVector<QVariant> &Row) {
                // Exact, whatever the column's collation compares alike.
                const auto found = byCode.constFind(Row.at(0).toString());
                if (found != byCode.cend())
                    for (const QString &t : *found)
                        r.insert(t, Row.at(1).toInt());
                return true;
            },
            &error);
        if (!read)
            throw EDatabaseError(error.text());
    }
    return r;
}

bool LocateByBarcode(TDataSet *DataSet, const QString &FieldName, const QString &Text)
{
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        return false;
    if (Text.trimmed().isEmpty())
        return true;
    const QVariant product = SelectValue(
        TDM::SQLConName, QStringLiteral("SELECT PRODUIT\rFROM CODEBARRE\rWHERE CODEBARRE=?"), {Text});
    bool found = false;
    if (!product.isNull()) {
        TField *f = DataSet->FindField(FieldName);
        if (f && !DataSet->IsEmpty() && f->AsInteger() == product.toInt())
            found = true;
        else
            found = DataSet->Locate(FieldName, product.toInt());
    }
    if (!found) {
        emit TSessionStatus::instance().notice(
            QStringLiteral("Le code à barres que vous recherchez ne figure pas dans la liste des articles"));
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            edit->selectAll();
    }
    return found;
}
