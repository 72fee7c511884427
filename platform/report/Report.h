#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportFunctions.h"
#include "platform/report/ReportTemplate.h"

#include <QMap>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;
class ReportEngine;

struct ReportPrintOptions {
    QString printerName; // a CUPS printer name; empty: the system's default printer
    bool showDialog = false;
    int copies = 1;
};

struct ReportPreviewOptions {
    bool allowPrint = true;  // the print button
    bool allowExport = true; // the save, export (mail included) and quick-export buttons
    bool allowEdit = true;   // the button that opens the designer
    QString caption;
    ReportPrintOptions print; // the printer the print button starts from
};

// What a before-print event sees of an object or a band, and may change.
struct ReportObjectState {
    QString name;
    QString bandName;
    bool isBand = false;
    QString text; // objects: the text after its [expressions] were replaced
    bool visible = true;
    ReportBarcodeType barType = ReportBarcodeType::Code128;
    double height = 0; // bands: mm
};

// A report: a template, the datasets and variables it reads, and what it produces.
//
//   Report r;
//   r.loadFromFile(ReportFolder + "Facture.fr3");
//   r.setDataSource("Documents", &documents);          // user name used by the template
//   r.setVariable("Titre", "Factures");
//   r.exportToPdf("/tmp/f.pdf");  or  r.print({printerName});  or  r.showPreview(window);
//
// Every failure of a run (unreadable template, wrong expression, script error) is thrown
// as Exception with a French message.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Template
    bool loadFromFile(const QString &fileName, QString *error = nullptr);
    bool saveToFile(const QString &fileName, QString *error = nullptr);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate &t) { m_template = t; }

    // Datasets, by the user name templates write: [Documents."NUMERO"]. The report does not
    // own them. A disabled dataset is unknown to templates, as if absent.
    void setDataSource(const QString &name, ReportDataSource *source, bool enabled = true);
    void setDataSourceEnabled(const QString &name, bool enabled);
    void removeDataSource(const QString &name);
    ReportDataSource *dataSource(const QString &name) const; // enabled ones only
    QStringList dataSourceNames() const;                     // enabled ones only

    // Variables set by the program override the template's own expressions.
    void setVariable(const QString &name, const QVariant &value);
    void clearVariables() { m_variables.clear(); }
    QVariant variable(const QString &name) const;
    const QMap<QString, QVariant> &variables() const { return m_variables; }

    // Functions of this report only; the global registry answers every report.
    ReportFunctions &localFunctions() { return m_functions; }

    // Called for a name used in an expression that is no dataset field, variable, function
    // or script global; return true with the value to answer it.
    std::function<bool(const QString &name, QVariant *value)> OnGetValue;
    // Called before each object and band is printed (after the template's own script event).
    std::function<void(ReportObjectState &state)> OnBeforePrint;

    // Fills the template. Throws Exception.
    const PreparedReport &prepare();
    const PreparedReport &prepared() const { return m_prepared; }
    int pageCount() const { return m_prepared.pageCount(); }

    // Output: each prepares the report first. A French message comes back on failure.
    bool exportToPdf(const QString &fileName, QString *error = nullptr);
    bool print(const ReportPrintOptions &options, QString *error = nullptr);
    // Modal preview; returns false (with the message) when the report could not be filled.
    bool showPreview(QWidget *parent, const ReportPreviewOptions &options = {}, QString *error = nullptr);
    // Modal designer on this report's template (mode 0 of the runner); saving writes fileName().
    void design(QWidget *parent);

    // One expression, as written between brackets: DS."F" * 2, Variable, Function(args).
    QVariant evaluate(const QString &expression);
    // A whole text: literal parts kept, every [expression] replaced by its formatted value.
    QString expandText(const QString &text, const ReportFormat &format = {});

private:
    friend class ReportEngine;
    struct Source {
        ReportDataSource *source = nullptr;
        bool enabled = true;
    };
    ReportTemplate m_template;
    QString m_fileName;
    QList<QPair<QString, Source>> m_sources;
    QMap<QString, QVariant> m_variables;    // keys upper-cased
    QMap<QString, QString> m_variableNames; // upper-cased -> as set
    ReportFunctions m_functions;
    PreparedReport m_prepared;
    std::unique_ptr<ReportEngine> m_adhoc; // for evaluate()/expandText() outside a run
};

// The printers of this workstation (CUPS names) and the default one.
QStringList reportPrinterNames();
QString reportDefaultPrinterName();
