#pragma once

// Inside of the report engine: expressions, scripts and aggregates of one run. Only the
// report classes include this header.

#include "platform/report/Report.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QVector>

class ReportEngine;

// The JavaScript side's way back into the engine (global "__r").
class ReportScriptBridge : public QObject
{
    Q_OBJECT
public:
    explicit ReportScriptBridge(ReportEngine *engine) : m_engine(engine) {}
    Q_INVOKABLE QVariant f(int ref);
    Q_INVOKABLE QVariant v(int variable);
    Q_INVOKABLE QVariant s(int system);
    Q_INVOKABLE QVariant a(int aggregate);
    Q_INVOKABLE QVariant g(const QString &name);
    Q_INVOKABLE QVariant call(int function, const QVariantList &args);

private:
    ReportEngine *m_engine;
};

class ReportEngine
{
public:
    explicit ReportEngine(Report *report);
    ~ReportEngine();

    // A fresh script engine, the functions and the template's script. Throws Exception.
    void begin();

    // Compiles an expression as written between brackets, in the context of a band (which
    // decides what its aggregates add up). Throws Exception.
    int compile(const QString &expression, const ReportBand *band, const ReportPage *page);
    QVariant value(int expression); // throws Exception
    // A text with [expressions], each value formatted; compiled once per band and text.
    // With `alone`, a text that is one [expression] alone also gives its raw value there.
    QString expand(const QString &text, const ReportFormat &format, const ReportBand *band,
                   const ReportPage *page, QVariant *alone = nullptr);
    // The value of a text that is one [expression] alone (pictures), else the expanded text.
    QVariant expandValue(const QString &text, const ReportBand *band, const ReportPage *page);

    // Compiles every text and condition of the template, so that aggregates are known
    // before the first row is read.
    void precompile();

    // Aggregates
    void accumulate(const ReportBand &dataBand);
    void resetAggregates(const ReportBand &owner);
    void resetAllAggregates();

    // Events: the template's script function, then the program's handler.
    void beforePrint(const QString &scriptFunction, ReportObjectState &state);

    // The values of a row kept after the cursor left it: group footers and the summary show
    // the last row of what they close, even over a source that cannot move back.
    struct Snapshot {
        QVariantList values;
        QStringList texts;
    };
    static Snapshot snapshot(ReportDataSource *source);
    void freeze(ReportDataSource *source, const Snapshot &row) { m_frozen.insert(source, row); }
    void unfreeze(ReportDataSource *source) { m_frozen.remove(source); }

    // Run state read by Page#, TotalPages#, Line#.
    int page = 0;
    int totalPages = 0;
    int line = 0;

    const ReportTemplate &tpl() const { return m_report->m_template; }
    Report *report() const { return m_report; }

private:
    friend class ReportScriptBridge;

    enum class Kind { Field, Variable, System, Aggregate, Script, Null };
    struct Compiled {
        Kind kind = Kind::Null;
        int index = -1;
        QJSValue function;
        QString source;
    };
    struct FieldRef {
        ReportDataSource *source = nullptr;
        int field = -1;
    };
    struct Aggregate {
        enum Func { Sum, Count, Avg, Min, Max } func = Sum;
        int argument = -1; // compiled expression, -1: count rows
        QString dataBand;  // the data band whose rows it adds up
        const ReportBand *owner = nullptr;
        double sum = 0;
        int count = 0;
        double min = 0, max = 0;
    };
    struct TextPiece {
        QString literal;
        int expression = -1;
    };

    QVariant fieldValue(const FieldRef &ref) const;
    QString fieldText(const FieldRef &ref) const;
    QString translate(const QString &expression, const ReportBand *band, const ReportPage *page);
    int fieldRef(const QString &dataset, const QString &field);
    int variableIndex(const QString &name) const;
    QVariant variableValue(int index);
    QVariant systemValue(int index) const;
    QVariant aggregateValue(int index) const;
    QVariant askValue(const QString &name);
    QVariant callFunction(int index, const QVariantList &args);
    QString scriptError(const QJSValue &error) const;
    QList<TextPiece> pieces(const QString &text, const ReportBand *band, const ReportPage *page);

    Report *m_report;
    std::unique_ptr<QJSEngine> m_js;
    std::unique_ptr<ReportScriptBridge> m_bridge;
    QVector<Compiled> m_compiled;
    QHash<QString, int> m_compiledByKey;
    QVector<FieldRef> m_fields;
    QHash<QString, int> m_fieldByKey;
    QVector<Aggregate> m_aggregates;
    QList<ReportFunction> m_functions;    // local first, then global
    QStringList m_functionSymbols;        // JavaScript name of each
    QStringList m_variableNames;          // template's, then the program's
    QHash<int, int> m_variableExpression; // variable index -> compiled expression
    int m_variableDepth = 0;
    QHash<QString, QList<TextPiece>> m_texts;
    QHash<ReportDataSource *, Snapshot> m_frozen;
    QStringList m_datasetNames; // longest first
};
