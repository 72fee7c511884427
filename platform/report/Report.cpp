/*
 * Fills a report template from named data sources and variables, and sends the resulting pages to
 * a PDF, a printer or a preview window. The output methods call prepare() first and then work on
 * m_prepared, turning an Exception into a message and a false return. prepare() itself lets the
 * exception through, as do evaluate() and expandText(), which use an engine of their own kept in
 * m_adhoc. Source and variable names are matched without regard to case.
 */
#include "platform/report/Report.h"

#include "platform/Exceptions.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFill.h"
#include "platform/report/ReportPreview.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

Report::Report(QObject *parent) : QObject(parent)
{
    m_template = ReportTemplate::blank();
}

Report::~Report() = default;

bool Report::loadFromFile(const QString &fileName, QString *error)
{
    // Loading goes into a local template, so a failed load leaves the current template, file name
    // and prepared pages untouched. After a success the old pages are dropped, since they came
    // from another template.
    ReportTemplate t;
    if (!t.load(fileName, error))
        return false;
    m_template = t;
    m_fileName = fileName;
    m_prepared = PreparedReport();
    return true;
}

bool Report::saveToFile(const QString &fileName, QString *error)
{
    if (!m_template.save(fileName, error))
        return false;
    // The name changes once the write has succeeded; prepare() derives the report's folder from
    // it.
    m_fileName = fileName;
    return true;
}

void Report::setDataSource(const QString &name, ReportDataSource *source, bool enabled)
{
    // A name already present is replaced in place, keeping its position but taking the new
    // spelling: "documents" set after "Documents" leaves one entry. The raw pointer is stored as
    // it is, so the source must stay alive while it is registered.
    for (auto &p : m_sources) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.first = name;
            p.second = Source{source, enabled};
            return;
        }
    }
    m_sources.append({name, Source{source, enabled}});
}

void Report::setDataSourceEnabled(const QString &name, bool enabled)
{
    // No early exit is needed: setDataSource() keeps names unique apart from case, so at most one
    // entry matches. An unknown name is ignored.
    for (auto &p : m_sources)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            p.second.enabled = enabled;
}

void Report::removeDataSource(const QString &name)
{
    for (int i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            m_sources.removeAt(i);
            // Leaving at once matters, because removeAt() has shifted the entries that follow.
            return;
        }
    }
}

ReportDataSource *Report::dataSource(const QString &name) const
{
    for (const auto &p : m_sources)
        if (p.second.enabled && p.second.source && p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second.source;
    return nullptr;
}

QStringList Report::dataSourceNames() const
{
    QStringList out;
    for (const auto &p : m_sources)
        if (p.second.enabled && p.second.source)
            out << p.first;
    return out;
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    // The upper-cased key makes "Titre" and "TITRE" one variable, where the last value wins. The
    // second map remembers the spelling last used.
    m_variables.insert(name.toUpper(), value);
    m_variableNames.insert(name.toUpper(), name);
}

QVariant Report::variable(const QString &name) const
{
    return m_variables.value(name.toUpper());
}

const PreparedReport &Report::prepare()
{
    // Drops the engine left by an earlier evaluate() or expandText() before the run starts.
    m_adhoc.reset();
    const QString folder = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
    // A second pass runs if the template asks for it or if an object's text contains TotalPages#,
    // in any case, because that number is unknown until the pages have been laid out once.
    bool twoPasses = m_template.doublePass;
    for (const ReportPage &p : m_template.pages)
        for (const ReportBand &b : p.bands)
            for (const ReportObject &o : b.objects)
                if (o.text.contains(QLatin1String("TotalPages#"), Qt::CaseInsensitive))
                    twoPasses = true;
    ReportEngine engine(this);
    engine.begin();
    engine.precompile();
    PreparedReport result = fillReport(engine, folder);
    if (twoPasses) {
        // The first pass counted the pages; the second prints the count.
        const int total = result.pageCount();
        // The engine is started and compiled again, then given the total before filling: a first
        // pass of 12 pages makes the second run with totalPages at 12, and its pages replace the
        // first ones.
        engine.begin();
        engine.precompile();
        engine.totalPages = total;
        result = fillReport(engine, folder);
    }
    // Assigned last, so an exception during filling keeps the previous pages. The reference
    // returned points to this member and shows new content after the next prepare().
    m_prepared = result;
    return m_prepared;
}

bool Report::exportToPdf(const QString &fileName, QString *error)
{
    try {
        prepare();
    } catch (const Exception &e) {
        if (error)
            *error = e.Message;
        return false;
    }
    return m_prepared.exportToPdf(fileName, error);
}

bool Report::print(const ReportPrintOptions &options, QString *error)
{
    const QPrinterInfo info = options.printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                            : QPrinterInfo::printerInfo(options.printerName);
    // The printer is checked before prepare(), so a missing one is reported without filling the
    // report.
    if (info.isNull()) {
        if (error)
            *error = options.printerName.isEmpty()
                         ? QStringLiteral("Aucune imprimante n'est installée.")
                         : QStringLiteral("L'imprimante « %1 » est introuvable.").arg(options.printerName);
        return false;
    }
    try {
        prepare();
    } catch (const Exception &e) {
        if (error)
            *error = e.Message;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Zero or negative copy counts become 1.
    printer.setCopyCount(qMax(1, options.copies));
    printer.setDocName(m_template.name.isEmpty() ? QFileInfo(m_fileName).completeBaseName()
                                                 : m_template.name);
    if (options.showDialog) {
        QPrintDialog dialog(&printer);
        // The upper bound stays at 1 or more, so that an empty report still gives the dialog a
        // valid range.
        dialog.setMinMax(1, qMax(1, m_prepared.pageCount()));
        // A cancel returns false just as a failure does; the emptied message lets the caller tell
        // them apart.
        if (dialog.exec() != QDialog::Accepted) {
            if (error)
                error->clear(); // the operator cancelled: nothing to report
            return false;
        }
    }
    m_prepared.printOn(&printer);
    // printOn() returns nothing, so the printer's state is what reveals a failed job here.
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("L'impression sur « %1 » a échoué.").arg(info.printerName());
        return false;
    }
    return true;
}

bool Report::showPreview(QWidget *parent, const ReportPreviewOptions &options, QString *error)
{
    try {
        prepare();
    } catch (const Exception &e) {
        if (error)
            *error = e.Message;
        return false;
    }
    // Filling errors have been reported by now, before a window opens. exec() blocks until the
    // preview closes, and true means that it was shown, not that something was printed.
    ReportPreview preview(this, options, parent);
    preview.exec();
    return true;
}

void Report::design(QWidget *parent)
{
    ReportDesigner designer(this, parent);
    // Set before showing, because Qt does not apply a modality change to a window that is already
    // visible.
    designer.setWindowModality(Qt::ApplicationModal);
    designer.showMaximized();
    designer.exec();
}

QVariant Report::evaluate(const QString &expression)
{
    // A new engine per call starts from the report's present state. The expression is compiled in
    // the context of the first page, or of none if the template has no pages.
    m_adhoc = std::make_unique<ReportEngine>(this);
    m_adhoc->begin();
    const ReportPage *page = m_template.pages.isEmpty() ? nullptr : &m_template.pages.first();
    return m_adhoc->value(m_adhoc->compile(expression, nullptr, page));
}

QString Report::expandText(const QString &text, const ReportFormat &format)
{
    m_adhoc = std::make_unique<ReportEngine>(this);
    m_adhoc->begin();
    const ReportPage *page = m_template.pages.isEmpty() ? nullptr : &m_template.pages.first();
    return m_adhoc->expand(text, format, nullptr, page);
}

QStringList reportPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString reportDefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}
