#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// A function that report expressions and scripts may call: [ToLetters(Lignes."TOTAL")].
// The program registers its own at start-up, by category, with the declaration and hint the
// designer shows. Names are matched without regard to letter case.
struct ReportFunction {
    QString name;
    QString category;
    QString declaration; // "function AddZero(n, i: Integer): String"
    QString help;        // the designer's hint
    std::function<QVariant(const QVariantList &args)> call;
};

class ReportFunctions
{
public:
    // The functions every report sees; starts with the engine's standard ones.
    static ReportFunctions &global();

    // A function of the same name (any letter case) is replaced.
    void add(const ReportFunction &function);
    void add(const QString &name, const QString &category, const QString &declaration, const QString &help,
             std::function<QVariant(const QVariantList &)> call);
    bool remove(const QString &name);
    const ReportFunction *find(const QString &name) const;
    QList<ReportFunction> all() const { return m_functions; }
    QStringList categories() const;
    QList<ReportFunction> inCategory(const QString &category) const;

    // Calls by name; an unknown name throws Exception.
    QVariant call(const QString &name, const QVariantList &args) const;

    // "Name=hint" lines of one category, in registration order (the designer's hint block).
    QStringList hints(const QString &category) const;

    static QString standardCategory();

private:
    QList<ReportFunction> m_functions;
};

// Registers the engine's own functions (IIF, FormatFloat, FormatDateTime, Date, Now, UpperCase,
// LowerCase, Trim, Copy, Length, IntToStr, FloatToStr) into a registry.
void registerStandardReportFunctions(ReportFunctions &registry);
