/*
 * Keeps a list of named functions that report expressions can call, and fills it with the standard
 * set. Names are looked up by walking the list without regard to letter case, and adding a known
 * name replaces its entry, so a name occurs once and registration order is kept. A call finds the
 * entry and hands it the argument list. The standard functions read that list through arg, so a
 * missing argument becomes an invalid QVariant, not an index out of range.
 */
#include "platform/report/ReportFunctions.h"

#include "platform/Exceptions.h"
#include "platform/report/ReportFormat.h"

#include <QDateTime>

// The registry is built on first use with the standard functions already in it, so a function
// added later under a standard name replaces that one. It is allocated and not deleted, which
// keeps it usable while other static objects are destroyed at exit.
ReportFunctions &ReportFunctions::global()
{
    static ReportFunctions *registry = [] {
        auto *r = new ReportFunctions;
        registerStandardReportFunctions(*r);
        return r;
    }();
    return *registry;
}

QString ReportFunctions::standardCategory()
{
    return QStringLiteral("Fonctions standard");
}

void ReportFunctions::add(const ReportFunction &function)
{
    for (ReportFunction &f : m_functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            // The entry is replaced in place: it keeps its position, but takes the category and
            // the letter case of the new one.
            f = function;
            return;
        }
    }
    m_functions.append(function);
}

void ReportFunctions::add(const QString &name, const QString &category, const QString &declaration,
                          const QString &help, std::function<QVariant(const QVariantList &)> call)
{
    add(ReportFunction{name, category, declaration, help, std::move(call)});
}

bool ReportFunctions::remove(const QString &name)
{
    for (int i = 0; i < m_functions.size(); ++i) {
        if (m_functions[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            // Stopping at the first match is enough because add keeps names unique, and it also
            // avoids going on with shifted indexes.
            m_functions.removeAt(i);
            return true;
        }
    }
    return false;
}

const ReportFunction *ReportFunctions::find(const QString &name) const
{
    // The pointer returned points into the list, so it must not be kept across an add or a remove.
    for (const ReportFunction &f : m_functions)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList ReportFunctions::categories() const
{
    QStringList out;
    // Categories come in the order of their first function. They are compared with letter case,
    // unlike function names.
    for (const ReportFunction &f : m_functions)
        if (!out.contains(f.category))
            out << f.category;
    return out;
}

QList<ReportFunction> ReportFunctions::inCategory(const QString &category) const
{
    QList<ReportFunction> out;
    for (const ReportFunction &f : m_functions)
        if (f.category == category)
            out << f;
    return out;
}

QVariant ReportFunctions::call(const QString &name, const QVariantList &args) const
{
    const ReportFunction *f = find(name);
    // An entry registered without a callable counts as unknown, otherwise std::function would
    // throw its own exception type. The callable runs from inside the list, so it must not add or
    // remove functions.
    if (!f || !f->call)
        throw Exception(QStringLiteral("Fonction inconnue : %1").arg(name));
    return f->call(args);
}

QStringList ReportFunctions::hints(const QString &category) const
{
    QStringList out;
    for (const ReportFunction &f : m_functions)
        if (f.category == category)
            out << f.name + QLatin1Char('=') + f.help;
    return out;
}

namespace
{

QVariant arg(const QVariantList &a, int i)
{
    return i < a.size() ? a[i] : QVariant();
}

QDateTime toDateTime(const QVariant &v)
{
    // A plain date becomes the first moment of that day in local time; other values rely on
    // QVariant's conversion, which gives an invalid QDateTime when it fails.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

} // namespace

void registerStandardReportFunctions(ReportFunctions &r)
{
    const QString cat = ReportFunctions::standardCategory();
    // Both values arrive already computed, so IIF chooses between results and does not spare the
    // evaluation of the other one. The chosen QVariant keeps its type.
    r.add(QStringLiteral("IIF"), cat,
          QStringLiteral("function IIF(Condition: Boolean; Vrai, Faux: Variant): Variant"),
          QStringLiteral("Renvoie Vrai si la condition est remplie, sinon Faux"),
          [](const QVariantList &a) { return arg(a, 0).toBool() ? arg(a, 1) : arg(a, 2); });
    // The format comes first in the expression but second in formatNumber, hence the crossed
    // indexes; FormatDateTime does the same.
    r.add(QStringLiteral("FormatFloat"), cat,
          QStringLiteral("function FormatFloat(Format: String; Valeur: Extended): String"),
          QStringLiteral("Ecrit un nombre selon un format tel que #,##0.00"), [](const QVariantList &a) {
              return QVariant(ReportFormatter::formatNumber(arg(a, 1).toDouble(), arg(a, 0).toString()));
          });
    r.add(
        QStringLiteral("FormatPrice"), cat,
        QStringLiteral("function FormatPrice(Prix, Quantite, Montant: Extended): String"),
        QStringLiteral("Ecrit un prix unitaire avec les décimales qu'il faut (de 2 à 8) pour que la quantité "
                       "multipliée par le prix écrit donne le montant au centime"),
        [](const QVariantList &a) {
            return QVariant(ReportFormatter::formatPrice(arg(a, 0).toDouble(), arg(a, 1).toDouble(),
                                                         arg(a, 2).toDouble()));
        });
    r.add(QStringLiteral("FormatDateTime"), cat,
          QStringLiteral("function FormatDateTime(Format: String; Valeur: TDateTime): String"),
          QStringLiteral("Ecrit une date selon un format tel que dd/mm/yyyy"), [](const QVariantList &a) {
              return QVariant(ReportFormatter::formatDate(toDateTime(arg(a, 1)), arg(a, 0).toString()));
          });
    r.add(QStringLiteral("Date"), cat, QStringLiteral("function Date: TDateTime"),
          QStringLiteral("La date du jour"),
          [](const QVariantList &) { return QVariant(QDate::currentDate()); });
    r.add(QStringLiteral("Now"), cat, QStringLiteral("function Now: TDateTime"),
          QStringLiteral("La date et l'heure actuelles"),
          [](const QVariantList &) { return QVariant(QDateTime::currentDateTime()); });
    r.add(QStringLiteral("UpperCase"), cat, QStringLiteral("function UpperCase(S: String): String"),
          QStringLiteral("Met le texte en majuscules"),
          [](const QVariantList &a) { return QVariant(arg(a, 0).toString().toUpper()); });
    r.add(QStringLiteral("LowerCase"), cat, QStringLiteral("function LowerCase(S: String): String"),
          QStringLiteral("Met le texte en minuscules"),
          [](const QVariantList &a) { return QVariant(arg(a, 0).toString().toLower()); });
    r.add(QStringLiteral("Trim"), cat, QStringLiteral("function Trim(S: String): String"),
          QStringLiteral("Retire les blancs au début et à la fin du texte"),
          [](const QVariantList &a) { return QVariant(arg(a, 0).toString().trimmed()); });
    r.add(QStringLiteral("Copy"), cat,
          QStringLiteral("function Copy(S: String; Debut, Longueur: Integer): String"),
          QStringLiteral("Extrait Longueur caractères à partir de la position Debut (la première est 1)"),
          [](const QVariantList &a) {
              // Positions count from 1 here and from 0 in mid: Copy("FACTURE", 2, 3) calls mid(1,
              // 3) and gives "ACT". A start below 1 becomes 1. A negative length becomes 0,
              // because mid would take it as "up to the end".
              const int from = qMax(1, arg(a, 1).toInt());
              return QVariant(arg(a, 0).toString().mid(from - 1, qMax(0, arg(a, 2).toInt())));
          });
    r.add(QStringLiteral("Length"), cat, QStringLiteral("function Length(S: String): Integer"),
          QStringLiteral("Le nombre de caractères du texte"),
          [](const QVariantList &a) { return QVariant(int(arg(a, 0).toString().size())); });
    // The value passes through a double and loses its decimals toward zero: 12.7 gives "12" and
    // -3.9 gives "-3".
    r.add(QStringLiteral("IntToStr"), cat, QStringLiteral("function IntToStr(I: Integer): String"),
          QStringLiteral("Ecrit un entier"),
          [](const QVariantList &a) { return QVariant(QString::number(qint64(arg(a, 0).toDouble()))); });
    // Converting to double first makes a number held as text be written as a number, not returned
    // as it was.
    r.add(QStringLiteral("FloatToStr"), cat, QStringLiteral("function FloatToStr(E: Extended): String"),
          QStringLiteral("Ecrit un nombre sans format"),
          [](const QVariantList &a) { return QVariant(ReportFormatter::valueToText(arg(a, 0).toDouble())); });
}
