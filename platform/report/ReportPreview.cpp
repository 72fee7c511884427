#include "platform/report/ReportPreview.h"

#include "platform/Exceptions.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreview::ReportPreview(Report *report, const ReportPreviewOptions &options, QWidget *parent)
    : QDialog(parent), m_report(report), m_options(options)
{
    setWindowTitle(options.caption.isEmpty() ? QStringLiteral("Aperçu avant impression") : options.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 1000);

    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setFullPage(true);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    m_print = bar->addAction(QStringLiteral("Imprimer"), this, &ReportPreview::printReport);
    m_print->setObjectName(QStringLiteral("actionPrint"));
    m_print->setShortcut(QKeySequence::Print);
    m_export = bar->addAction(QStringLiteral("Exporter en PDF"), this, &ReportPreview::exportReport);
    m_export->setObjectName(QStringLiteral("actionExport"));
    m_edit = bar->addAction(QStringLiteral("Modifier"), this, &ReportPreview::editReport);
    m_edit->setObjectName(QStringLiteral("actionEdit"));
    m_print->setVisible(options.allowPrint);
    m_export->setVisible(options.allowExport);
    m_edit->setVisible(options.allowEdit);
    bar->addSeparator();
    bar->addAction(QStringLiteral("|<"), m_view, [this] { m_view->setCurrentPage(1); })
        ->setToolTip(QStringLiteral("Première page"));
    bar->addAction(QStringLiteral("<"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); })
        ->setToolTip(QStringLiteral("Page précédente"));
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addAction(QStringLiteral(">"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); })
        ->setToolTip(QStringLiteral("Page suivante"));
    bar->addAction(QStringLiteral(">|"), m_view, [this] { m_view->setCurrentPage(m_view->pageCount()); })
        ->setToolTip(QStringLiteral("Dernière page"));
    bar->addSeparator();
    // The action's "checked" (false) must not reach the zoom factor.
    bar->addAction(QStringLiteral("Zoom +"), m_view, [this] { m_view->zoomIn(); });
    bar->addAction(QStringLiteral("Zoom -"), m_view, [this] { m_view->zoomOut(); });
    bar->addAction(QStringLiteral("Largeur"), m_view, &QPrintPreviewWidget::fitToWidth);
    bar->addAction(QStringLiteral("Page entière"), m_view, &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Fermer"), this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    m_view->fitToWidth();
}

ReportPreview::~ReportPreview()
{
    // The view paints on the printer: it goes first.
    delete m_view;
}

void ReportPreview::paintPages(QPrinter *printer)
{
    m_report->prepared().printOn(printer);
}

void ReportPreview::updatePageLabel()
{
    m_pageLabel->setText(
        QStringLiteral(" Page %1 / %2 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void ReportPreview::printReport()
{
    if (!m_options.allowPrint)
        return;
    const QPrinterInfo info = m_options.print.printerName.isEmpty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(m_options.print.printerName);
    if (info.isNull() && QPrinterInfo::availablePrinterNames().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Aucune imprimante n'est installée."));
        return;
    }
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    printer.setCopyCount(qMax(1, m_options.print.copies));
    // Printing from the preview always asks, as the operator expects.
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, qMax(1, m_report->pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_report->prepared().printOn(&printer);
}

bool ReportPreview::exportTo(const QString &fileName, QString *error)
{
    return m_report->prepared().exportToPdf(fileName, error);
}

QString ReportPreview::suggestedExportFile() const
{
    QString name = QFileInfo(m_report->fileName()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Etat");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReportPreview::exportReport()
{
    if (!m_options.allowExport)
        return;
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Exporter en PDF"), suggestedExportFile(),
                                     QStringLiteral("Documents PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    QString error;
    if (!exportTo(file, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportPreview::editReport()
{
    if (!m_options.allowEdit)
        return;
    m_report->design(this);
    try {
        m_report->prepare();
    } catch (const Exception &e) {
        QMessageBox::warning(this, windowTitle(), e.Message);
    }
    m_view->updatePreview();
}
