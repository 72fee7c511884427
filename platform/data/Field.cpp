/*
 * Converts field values between what the dataset holds, what callers ask for and the text shown or
 * typed. The typed getters and setters go through the owning dataset, while convert brings a value
 * to the field's own type or throws EDatabaseError. For output, shownText chooses between the
 * rules of a number kind (NumberText) and formatValue; fractional numbers then end in FormatFloat
 * or floatToStr. The default float format, the kind resolver and the kind decimals are held once
 * for all fields, so a change to one reaches every dataset.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"

#include <QLocale>

#include <cmath>

const char *FieldTypeName(TFieldType t)
{
    switch (t) {
    case ftString:
        return "String";
    case ftSmallint:
        return "Smallint";
    case ftInteger:
        return "Integer";
    case ftLargeint:
        return "Largeint";
    case ftBoolean:
        return "Boolean";
    case ftFloat:
        return "Float";
    case ftBCD:
        return "BCD";
    case ftDate:
        return "Date";
    case ftTime:
        return "Time";
    case ftDateTime:
        return "DateTime";
    case ftMemo:
        return "Memo";
    case ftBlob:
        return "Blob";
    case ftUnknown:
        break;
    }
    return "Unknown";
}

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(dataType), m_size(size), m_kind(kind)
{
    // Provider flags are kept for data fields only; a field of another kind starts with none.
    if (kind != fkData)
        m_providerFlags = 0;
}

TField::~TField() = default;

int TField::Index() const
{
    return m_dataSet ? int(m_dataSet->Fields().indexOf(const_cast<TField *>(this))) : -1;
}

bool TField::IsNumeric() const
{
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

QVariant TField::Value() const
{
    return m_dataSet->fieldValue(this);
}

void TField::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(this, value);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QString TField::AsString() const
{
    return formatValue(Value(), false);
}
void TField::setAsString(const QString &v)
{
    setValue(v);
}
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // Fractions round half away from zero: 2.5 reads as 3 and -2.5 as -3.
    if (m_dataType == ftFloat || m_dataType == ftBCD)
        return int(std::lround(v.toDouble()));
    // Text that is not a whole number raises an error here, while a null has already been read as
    // 0.
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' n'est pas une valeur entière valide").arg(v.toString()));
    return i;
}
void TField::setAsInteger(int v)
{
    setValue(v);
}
qlonglong TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    if (m_dataType == ftFloat || m_dataType == ftBCD)
        return qlonglong(std::llround(v.toDouble()));
    return v.toLongLong();
}
void TField::setAsLargeInt(qlonglong v)
{
    setValue(v);
}
double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        // The user's locale is tried first (3,5 in French), then the form with a point, so both
        // 3,5 and 3.5 can be read there.
        bool ok = false;
        double d = QLocale().toDouble(v.toString(), &ok);
        if (!ok)
            d = v.toString().toDouble(&ok);
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("'%1' n'est pas une valeur numérique valide").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}
void TField::setAsFloat(double v)
{
    setValue(v);
}
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        // Case and outer spaces do not matter; text outside this list reads as false instead of
        // raising an error.
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("VRAI") || s == QLatin1String("1") ||
               s == QLatin1String("OUI") || s == QLatin1String("T") || s == QLatin1String("Y");
    }
    return v.toBool();
}
void TField::setAsBoolean(bool v)
{
    setValue(v);
}
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on day zero of the platform's TDateTime, so 06:00 becomes 30/12/1899
    // 06:00. convert uses the same day.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}
void TField::setAsDateTime(const QDateTime &v)
{
    // An invalid date-time is how a caller clears the field: it is written as null.
    setValue(v.isValid() ? QVariant(v) : QVariant());
}
QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // Text is given as UTF-8, matching what convert does when text is put into a blob field.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}
void TField::setAsBytes(const QByteArray &v)
{
    // A null array clears the field; an empty array that is not null is passed on as a value.
    setValue(v.isNull() ? QVariant() : QVariant(v));
}

QVariant TField::OldValue() const
{
    return m_dataSet->oldValueOf(this);
}
QVariant TField::NewValue() const
{
    return m_dataSet->newValueOf(this);
}
void TField::setNewValue(const QVariant &value)
{
    m_dataSet->setNewValueOf(this, value);
}
QVariant TField::CurValue() const
{
    return m_dataSet->curValueOf(this);
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        // The handler receives the default text and may replace it, so one that leaves t alone
        // changes nothing.
        QString t = shownText(true);
        OnGetText(const_cast<TField *>(this), t, true);
        return t;
    }
    return shownText(true);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString t = shownText(false);
        OnGetText(const_cast<TField *>(this), t, false);
        return t;
    }
    return shownText(false);
}

// Text before OnGetText has its say. For fractional numbers the field's own format wins, then the
// number kind, and only then formatValue with the default float format; other types go straight to
// formatValue.
QString TField::shownText(bool display) const
{
    const QVariant v = Value();
    if ((m_dataType == ftFloat || m_dataType == ftBCD) && !v.isNull() &&
        (display ? m_displayFormat : m_editFormat).isEmpty()) {
        TNumberKind kind = NumberKind();
        if (kind != nkNone) {
            const QString flag = AmountFlag();
            // A percent field can hold an amount on some records, as told by the field named in
            // the flag. When that field is 1 in the same record, 12.5 shows as 12,50 instead of
            // 12,5 %; a null or missing flag field leaves it a percent.
            if (kind == nkPercent && !flag.isEmpty() && m_dataSet)
                if (const TField *f = m_dataSet->FindField(flag); f && !f->IsNull() && f->AsInteger() == 1)
                    kind = nkAmount;
            return NumberText(v.toDouble(), kind, display);
        }
    }
    return formatValue(v, display);
}

void TField::setText(const QString &text)
{
    // A handler takes over the whole write: setValue is not called after it, so it must store the
    // value itself.
    if (OnSetText) {
        OnSetText(this, text);
        return;
    }
    setValue(text);
}

void TField::setDisplayLabel(const QString &s)
{
    m_displayLabel = s;
    // Links are told only while the dataset is open; on a closed one the label is just stored. The
    // other display setters follow the same rule.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::setDisplayFormat(const QString &s)
{
    m_displayFormat = s;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

int TField::DisplayWidth() const
{
    // An explicit width wins; setting 0 or less brings back the width derived from the type.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
        // The declared size is capped at 40, so a size of 100 gives 40 and a size of 10 gives 10;
        // without a size it is 20.
        return m_size > 0 ? qMin(m_size, 40) : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
        return 18;
    default:
        return 10;
    }
}

void TField::setDisplayWidth(int w)
{
    m_displayWidth = w;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

void TField::setVisible(bool v)
{
    if (m_visible == v)
        return;
    m_visible = v;
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(deLayoutChange);
}

TAlignment TField::Alignment() const
{
    // An alignment set by hand wins over the type, which puts numbers on the right.
    if (m_alignmentSet)
        return m_alignment;
    return IsNumeric() ? taRightJustify : taLeftJustify;
}

bool TField::CanModify() const
{
    // Calculated and lookup fields are refused whatever their read-only flag says, and so is a
    // field without a dataset.
    return !m_readOnly && m_kind != fkCalculated && m_kind != fkLookup && m_dataSet && m_dataSet->CanModify();
}

// Turns the default expression into a value of the field's type, or null when there is none. The
// expression is not evaluated: it is read as a quoted literal, NULL, a number or plain text.
QVariant TField::DefaultValue() const
{
    QString e = m_defaultExpression.trimmed();
    if (e.isEmpty())
        return QVariant();
    if (e.size() >= 2 && (e.startsWith(QLatin1Char('\'')) || e.startsWith(QLatin1Char('"'))) &&
        e.endsWith(e.at(0))) {
        // Remove the outer quotes and undouble those inside: 'l''an' becomes l'an.
        const QChar q = e.at(0);
        e = e.mid(1, e.size() - 2);
        e.replace(QString(q) + q, QString(q));
    }
    if (e.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    try {
        if (IsNumeric()) {
            bool ok = false;
            // Numbers in a default use a point whatever the user's locale. Passing a double also
            // lets convert round it for an integer field, where the text 2.7 would be refused.
            const double d = e.toDouble(&ok);
            if (ok)
                return convert(d);
        }
        return convert(e);
    } catch (const EDatabaseError &) {
        // An expression that the field's type cannot take, such as a function name on a date
        // field, counts as no default and does not stop the caller.
        return QVariant();
    }
}

void TField::FocusControl()
{
    // The field travels as the event's info and is cast back to TField in TDataLink::DataEvent.
    if (m_dataSet)
        m_dataSet->DataEvent(deFocusControl, reinterpret_cast<qintptr>(this));
}

namespace
{

// Being noreturn, this can end a branch of convert without a return value. The text in what is a
// French adjective in UTF-8, set after "valeur".
[[noreturn]] void conversionError(const TField *f, const QString &text, const char *what)
{
    throw EDatabaseError(QStringLiteral("'%1' n'est pas une valeur %2 valide pour le champ '%3'")
                             .arg(text, QString::fromUtf8(what), f->DisplayName()));
}

double parseNumber(const QString &s, bool *ok)
{
    QString t = s.trimmed();
    // Spaces and the two no-break spaces serve as thousands separators in typed or pasted French
    // numbers, so they are dropped first.
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    double d = QLocale::c().toDouble(t, ok);
    if (*ok)
        return d;
    // Second try with a decimal comma: "1 234,5" has become 1234,5, fails above and is read here
    // as 1234.5.
    QString u = t;
    u.replace(QLatin1Char(','), QLatin1Char('.'));
    d = QLocale::c().toDouble(u, ok);
    return d;
}

QDateTime parseDateTime(const QString &s, bool *ok)
{
    const QString t = s.trimmed();
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss.zzz",
                                          "dd/MM/yyyy HH:mm:ss",
                                          "dd/MM/yyyy HH:mm",
                                          "dd/MM/yyyy",
                                          "d/M/yyyy H:m:s",
                                          "d/M/yyyy H:m",
                                          "d/M/yyyy",
                                          "dd/MM/yy",
                                          "d/M/yy",
                                          "yyyy-MM-ddTHH:mm:ss.zzz",
                                          "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz",
                                          "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd"};
    // The first format that fits the whole text wins. Day-first forms come before the ISO ones, so
    // 05/03/2024 is 5 March; a form without a time gives midnight.
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            if (dt.date().year() < 100)
                dt = dt.addYears(2000);
            *ok = true;
            return dt;
        }
    }
    *ok = false;
    return QDateTime();
}

QString floatToStr(double d)
{
    // The shortest text of at most 15 significant digits, with the locale's decimal point.
    QLocale loc;
    // No thousands separators, since this text also serves for editing.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // Stopping at 15 digits hides binary noise: 0.1 + 0.2 gives 0,3 and not 0,30000000000000004.
    QString s = loc.toString(d, 'g', 15);
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        // Very large or small numbers come back with an exponent, so they are written out and
        // trimmed: 0.00001 gives 1e-05, then 0,000010000000000, then 0,00001.
        s = loc.toString(d, 'f', 15);
        if (s.contains(loc.decimalPoint())) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(loc.decimalPoint()))
                s.chop(loc.decimalPoint().size());
        }
    }
    return s;
}

} // namespace

// Brings a value to the type this field stores: QString, int, qlonglong, double, bool, QDate,
// QTime, QDateTime or QByteArray. Null stays null and blank text becomes null for the text,
// number, boolean and date types. What does not fit throws EDatabaseError naming the field.
// Nothing is written, so DefaultValue can use it as a trial.
QVariant TField::convert(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const int tid = v.typeId();
    switch (m_dataType) {
    case ftString:
    case ftMemo: {
        QString s;
        if (tid == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else if (tid == QMetaType::Double)
            s = floatToStr(v.toDouble());
        else if (tid == QMetaType::QDateTime)
            s = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        else if (tid == QMetaType::QDate)
            s = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else
            s = v.toString();
        if (s.isEmpty())
            return QVariant(); // an empty text is stored as null, as the platform's datasets do
        return s;
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        qlonglong n = 0;
        if (tid == QMetaType::Double || tid == QMetaType::Float) {
            const double d = v.toDouble();
            // Infinity and NaN have no integer value, so they are stopped before llround.
            if (!std::isfinite(d))
                conversionError(this, v.toString(), "entière");
            n = qlonglong(std::llround(d));
        } else if (tid == QMetaType::QString || tid == QMetaType::QByteArray) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            n = s.toLongLong(&ok);
            if (!ok) {
                // Plain digits failed, so spaced or decimal forms get a chance: "1 200" gives 1200
                // and "3,0" gives 3, but "2,5" is refused. Typed text is thus not rounded, while a
                // double is.
                const double d = parseNumber(s, &ok);
                if (!ok || d != std::floor(d))
                    conversionError(this, s, "entière");
                n = qlonglong(d);
            }
        } else if (tid == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok)
                conversionError(this, v.toString(), "entière");
        }
        // Conversion is done in 64 bits first, so the range can be checked before narrowing to
        // int: 32768 is refused here and not wrapped to a negative number.
        if (m_dataType == ftSmallint) {
            if (n < -32768 || n > 32767)
                throw EDatabaseError(QStringLiteral("%1 n'est pas une valeur valide pour le champ '%2'. "
                                                    "Les valeurs permises vont de -32768 à 32767")
                                         .arg(n)
                                         .arg(DisplayName()));
            return int(n);
        }
        if (m_dataType == ftInteger) {
            if (n < INT_MIN || n > INT_MAX)
                throw EDatabaseError(QStringLiteral("%1 n'est pas une valeur valide pour le champ '%2'. "
                                                    "Les valeurs permises vont de -2147483648 à 2147483647")
                                         .arg(n)
                                         .arg(DisplayName()));
            return int(n);
        }
        return n;
    }
    case ftFloat:
    case ftBCD: {
        double d = 0;
        if (tid == QMetaType::QString || tid == QMetaType::QByteArray) {
            const QString s = v.toString();
            if (s.trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            d = parseNumber(s, &ok);
            // Last try with the user's locale, for forms parseNumber does not know.
            if (!ok)
                d = QLocale().toDouble(s.trimmed(), &ok);
            if (!ok)
                conversionError(this, s, "numérique");
        } else if (tid == QMetaType::Bool) {
            d = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                conversionError(this, v.toString(), "numérique");
        }
        // Checked after all branches, because text and doubles alike can carry an infinity or NaN.
        if (!std::isfinite(d))
            conversionError(this, v.toString(), "numérique");
        // Fixed-point fields round to their scale: 12.346 with scale 2 becomes 1234.6, then 1235,
        // then 12.35. A scale outside 0 to 18 means no rounding.
        if (m_dataType == ftBCD && m_scale >= 0 && m_scale <= 18) {
            const double f = std::pow(10.0, m_scale);
            const double r = std::round(d * f) / f;
            // When d * f overflows, the value is kept unrounded.
            if (std::isfinite(r))
                d = r;
        }
        return d;
    }
    case ftBoolean:
        // Only text goes through the word lists, in French and English, and an unknown word is an
        // error. Other types follow QVariant's own rule.
        if (tid == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty())
                return QVariant();
            if (s == QLatin1String("TRUE") || s == QLatin1String("VRAI") || s == QLatin1String("1") ||
                s == QLatin1String("OUI") || s == QLatin1String("T"))
                return true;
            if (s == QLatin1String("FALSE") || s == QLatin1String("FAUX") || s == QLatin1String("0") ||
                s == QLatin1String("NON") || s == QLatin1String("F"))
                return false;
            conversionError(this, v.toString(), "booléenne");
        }
        return v.toBool();
    case ftDate:
    case ftTime:
    case ftDateTime: {
        QDateTime dt;
        if (tid == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (tid == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (tid == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), v.toTime());
        else if (tid == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            // A time field reads its own two forms and returns at once, since none of the date
            // formats accepts a time alone.
            if (m_dataType == ftTime) {
                QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
                if (!t.isValid())
                    t = QTime::fromString(s, QStringLiteral("H:mm"));
                if (!t.isValid())
                    conversionError(this, s, "horaire");
                return t;
            }
            dt = parseDateTime(s, &ok);
            if (!ok)
                conversionError(this, s, "de date");
        } else if (tid == QMetaType::Double || tid == QMetaType::Int || tid == QMetaType::LongLong) {
            // A day number counted from 30/12/1899, as the platform's TDateTime.
            const double d = v.toDouble();
            // The whole part counts days and the rest is a share of the day's 86,400,000 ms: 2.25
            // is 01/01/1900 06:00.
            const qint64 days = qint64(std::floor(d));
            const double frac = d - double(days);
            dt = QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0))
                     .addMSecs(qint64(std::llround(frac * 86400000.0)));
        } else {
            dt = v.toDateTime();
        }
        if (!dt.isValid())
            conversionError(this, v.toString(), "de date");
        // Date and time fields store only their half, so the other half of a date-time is dropped
        // here.
        if (m_dataType == ftDate)
            return dt.date();
        if (m_dataType == ftTime)
            return dt.time();
        return dt;
    }
    case ftBlob:
        if (tid == QMetaType::QString)
            return v.toString().toUtf8();
        return v.toByteArray();
    case ftUnknown:
        break;
    }
    return v;
}

namespace
{
// One format for all fields, held in a function so that it exists whenever it is first asked for,
// even during static initialisation.
QString &defaultFloatFormat()
{
    static QString format;
    return format;
}
} // namespace

namespace
{
// Settings behind the number kinds, shared by all fields. Generation counts the resolver changes;
// a field compares it with its own stamp to know whether its cached kind is out of date.
struct TKindSettings {
    TField::TNumberKindResolver Resolver;
    int Generation = 0;
    int Amount = 2, Price = 2, Quantity = 3;
};
TKindSettings &kindSettings()
{
    static TKindSettings settings;
    return settings;
}
} // namespace

// A kind set by hand wins and the resolver is not asked. Otherwise its answer, nkNone included, is
// cached in the field until the resolver changes, so drawing many cells asks it once per field.
TNumberKind TField::NumberKind() const
{
    if (m_kindExplicit)
        return m_kindSet;
    TKindSettings &k = kindSettings();
    if (m_kindGeneration != k.Generation) {
        // Cleared first, so that without a resolver the field ends with no kind and no flag
        // instead of the old ones.
        m_kindResolved = nkNone;
        m_amountFlagResolved.clear();
        if (k.Resolver)
            m_kindResolved = k.Resolver(this, m_amountFlagResolved);
        m_kindGeneration = k.Generation;
    }
    return m_kindResolved;
}

QString TField::AmountFlag() const
{
    if (m_kindExplicit)
        return m_amountFlagSet;
    // Called for its side effect: it brings m_amountFlagResolved up to date before it is read.
    NumberKind();
    return m_amountFlagResolved;
}

void TField::setNumberKind(TNumberKind Kind, const QString &AmountFlag)
{
    m_kindSet = Kind;
    m_amountFlagSet = AmountFlag;
    // From now on the resolver is ignored for this field, even when the kind set is nkNone.
    m_kindExplicit = true;
}

void TField::setNumberKindResolver(TNumberKindResolver Resolver)
{
    kindSettings().Resolver = std::move(Resolver);
    // Makes the cached kinds stale without having to visit the fields; each asks again at its next
    // NumberKind call.
    ++kindSettings().Generation;
}

void TField::setKindDecimals(int Amount, int Price, int Quantity)
{
    TKindSettings &k = kindSettings();
    // Out-of-range counts are clamped to 0 to 9 and not refused. They are read whenever a text is
    // built, so the next text already follows them.
    k.Amount = qBound(0, Amount, 9);
    k.Price = qBound(0, Price, 9);
    k.Quantity = qBound(0, Quantity, 9);
}

int KindDecimals(TNumberKind Kind)
{
    const TKindSettings &k = kindSettings();
    switch (Kind) {
    case nkAmount:
        return k.Amount;
    case nkPrice:
        return k.Price;
    case nkQuantity:
        return k.Quantity;
    case nkPercent:
        // Rates have a fixed count that setKindDecimals does not touch.
        return 2;
    case nkNone:
        break;
    }
    // The number of digits floatToStr works with, for numbers without a kind.
    return 15;
}

QString NumberText(double Value, TNumberKind Kind, bool Display)
{
    if (Kind == nkNone)
        return floatToStr(Value);
    const int decimals = KindDecimals(Kind);
    // Amounts and prices show all their decimals (3,50); quantities and rates only those they
    // have (2,5 ; 10 %), up to their decimals.
    const bool fixed = Kind == nkAmount || Kind == nkPrice;
    // With 2 decimals an amount gets #,##0.00 for display and 0.00 for editing; a quantity with 3
    // gets #,##0.### for display. Thousands are thus grouped only when shown.
    QString format = Display ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, fixed ? QLatin1Char('0') : QLatin1Char('#'));
    QString text = FormatFloat(format, Value);
    if (!fixed && (text.endsWith(QLocale().decimalPoint())))
        text.chop(QLocale().decimalPoint().size());
    // The no-break space keeps the sign on the number's line. It is left out when editing, because
    // parseNumber would not accept the sign on the way back.
    if (Kind == nkPercent && Display)
        text += QStringLiteral("\u00A0%");
    return text;
}

void TField::setDefaultFloatFormat(const QString &Format)
{
    defaultFloatFormat() = Format;
}

QString TField::DefaultFloatFormat()
{
    return defaultFloatFormat();
}

// Gives the text of a value by the field's type; null gives an empty text. display picks between
// the display and the edit format, and a type's built-in form is used when that format is empty.
QString TField::formatValue(const QVariant &v, bool display) const
{
    if (v.isNull() || !v.isValid())
        return QString();
    const QString fmt = display ? m_displayFormat : m_editFormat;
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        if (!fmt.isEmpty())
            return FormatFloat(fmt, v.toDouble());
        return QString::number(v.toLongLong());
    case ftFloat:
    case ftBCD:
        if (!fmt.isEmpty())
            return FormatFloat(fmt, v.toDouble());
        // Only for display: an edit text rounded by a shared format could lose digits when it is
        // written back.
        if (display && !defaultFloatFormat().isEmpty())
            return FormatFloat(defaultFloatFormat(), v.toDouble());
        return floatToStr(v.toDouble());
    case ftBoolean:
        return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    case ftDate:
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("dd/MM/yyyy") : QtDateTimeFormat(fmt));
    case ftTime:
        return v.toTime().toString(fmt.isEmpty() ? QStringLiteral("HH:mm:ss") : QtDateTimeFormat(fmt));
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!fmt.isEmpty())
            return dt.toString(QtDateTimeFormat(fmt));
        // Midnight is taken as "no time given", so only the date is shown.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case ftBlob:
        // A grid cell gets a placeholder and not raw bytes; the edit text gives the content read
        // as UTF-8.
        return display ? QStringLiteral("(BLOB)") : QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Rewrites a platform date format for Qt, run by run: "dd/mm/yyyy hh:nn" becomes "dd/MM/yyyy
// HH:mm". The hard case is m, which means months or, right after hours, minutes; afterHour
// remembers which.
QString QtDateTimeFormat(const QString &format)
{
    // Platform: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm, "..." literals.
    QString out;
    const int n = int(format.size());
    bool afterHour = false;
    for (int i = 0; i < n;) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && format.at(j) != c)
                ++j;
            // Qt takes only single quotes for literals, so both kinds end up as those. An unclosed
            // quote runs to the end of the format.
            out += QLatin1Char('\'') + format.mid(i + 1, j - i - 1) + QLatin1Char('\'');
            i = j + 1;
            continue;
        }
        int run = 1;
        while (i + run < n && format.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lc = c.toLower();
        if (lc == QLatin1Char('m')) {
            // In "hh:mm" the colon keeps afterHour set, so mm stays minutes; in "dd/mm" it becomes
            // MM. Three or more letters are always a month name.
            out += QString(run, afterHour && run <= 2 ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (lc == QLatin1Char('n')) {
            // Qt knows minutes as m or mm, hence the cap at two.
            out += QString(qMin(run, 2), QLatin1Char('m'));
        } else if (lc == QLatin1Char('h')) {
            out += QString(qMin(run, 2), QLatin1Char('H'));
            afterHour = true;
        } else if (lc == QLatin1Char('d') || lc == QLatin1Char('y') || lc == QLatin1Char('s') ||
                   lc == QLatin1Char('z')) {
            out += QString(run, lc);
        } else {
            out += QString(run, c);
            // A space or colon may stand between hours and minutes; another separator, such as a
            // slash, makes the next m a month again.
            if (!c.isSpace() && c != QLatin1Char(':'))
                afterHour = false;
            i += run;
            continue;
        }
        i += run;
    }
    return out;
}

// Formats a number by a platform pattern: 0 is a required digit, # an optional one, a comma asks
// for grouping, other text is literal. In a French locale 1234.5 with #,##0.00 becomes 1234.50, is
// split into 1234 and 50, and comes out as 1 234,50.
QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return floatToStr(value);
    // Sections: positive;negative;zero.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            // A semicolon inside quotes does not split sections. The quotes are kept, because the
            // later pass needs them to tell literals from digits.
            if (!quote.isNull()) {
                cur += c;
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                cur += c;
            } else if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections << cur;
    }
    QString sec = sections.value(0);
    bool negSection = false;
    // A negative section brings its own sign, so no minus is added later: -3.5 with 0.00;(0.00)
    // gives (3,50). An empty one falls back to the first section.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        sec = sections.at(1);
        negSection = true;
    }
    // Parse the digit part of the section: prefix literals, digits, suffix literals.
    QString prefix, suffix, digits;
    int state = 0; // 0 prefix, 1 digits, 2 suffix
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < sec.size() && sec.at(j) != c)
                ++j;
            const QString lit = sec.mid(i + 1, j - i - 1);
            (state == 0 ? prefix : suffix) += lit;
            // A literal ends the digit pattern, so text cannot be placed between digits.
            if (state == 1)
                state = 2;
            i = j;
            continue;
        }
        const bool digitChar =
            c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
        // Only the first run of digit characters forms the pattern; once the suffix has begun, a 0
        // or # is copied as text.
        if (digitChar && state < 2) {
            state = 1;
            digits += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    const QString intPart = dot >= 0 ? digits.left(dot) : digits;
    const QString fracPart = dot >= 0 ? digits.mid(dot + 1) : QString();
    const bool grouping = intPart.contains(QLatin1Char(','));
    // Zeros set the least number of digits on each side; with # added, the fraction gets its
    // greatest number too. 0.0## means one to three decimals.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));
    double a = std::fabs(value);
    // Round half away from zero at maxFrac decimals.
    const double f = std::pow(10.0, maxFrac);
    // The tiny extra makes up for binary error: 1.005 * 100 is 100.49999999999999, which would
    // otherwise round down to 1.00 and not up to 1.01.
    a = std::floor(a * f + 0.5 + 1e-9) / f;
    // Tested after rounding, so 0.004 with two decimals also takes the zero section. A section
    // without 0 or # is returned as plain text, and an empty one shows nothing.
    if (a == 0 && sections.size() >= 3) {
        QString z = sections.at(2);
        z.remove(QLatin1Char('"'));
        z.remove(QLatin1Char('\''));
        if (!z.contains(QLatin1Char('0')) && !z.contains(QLatin1Char('#')))
            return z;
        // The section is a pattern of its own; as it holds no further sections, this call does not
        // come back here.
        return FormatFloat(sections.at(2), 0.0);
    }
    QString num = QString::number(a, 'f', maxFrac);
    QString ip = num, fp;
    const int p = int(num.indexOf(QLatin1Char('.')));
    if (p >= 0) {
        ip = num.left(p);
        fp = num.mid(p + 1);
    }
    // Optional decimals are dropped when they are zero: with 0.0##, 2.500 gives 2,5 and 2.000
    // gives 2,0.
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // Without a required integer digit the leading zero goes: 0.5 with #.00 gives ,50.
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping && ip.size() > 3) {
        const QString sep = QLocale().groupSeparator();
        QString g;
        int cnt = 0;
        // Built from the right, with a separator after every third digit except at the very front:
        // 1234567 gives 1 234 567, and 123456 gets no leading separator.
        for (int i = int(ip.size()) - 1; i >= 0; --i) {
            g.prepend(ip.at(i));
            if (++cnt % 3 == 0 && i > 0)
                g.prepend(sep);
        }
        ip = g;
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += QLocale().decimalPoint() + fp;
    // A pattern of optional digits only would show nothing for zero, so one 0 is put back.
    if (out.isEmpty())
        out = QStringLiteral("0");
    // Testing the rounded value avoids a minus on zero: -0.001 with 0.00 gives 0,00. The minus
    // stands before the prefix, so -5 with x0 gives -x5.
    const bool negative = value < 0 && a != 0 && !negSection;
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}
