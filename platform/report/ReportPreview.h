#pragma once

#include "platform/report/Report.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

// The preview of a prepared report: pages, zoom, page moves, and the buttons the caller
// allows (print, PDF export, design).
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(Report *report, const ReportPreviewOptions &options, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *previewWidget() const { return m_view; }
    QAction *printAction() const { return m_print; }
    QAction *exportAction() const { return m_export; }
    QAction *editAction() const { return m_edit; }

    // Exports the prepared pages without asking for a file name (tests, quick export).
    bool exportTo(const QString &fileName, QString *error = nullptr);
    // Where "Exporter en PDF" proposes to write: the report's name in the user's documents
    // folder (his home folder when he has none), never the program's working folder.
    QString suggestedExportFile() const;

private:
    void paintPages(QPrinter *printer);
    void printReport();
    void exportReport();
    void editReport();
    void updatePageLabel();

    Report *m_report;
    ReportPreviewOptions m_options;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_pageLabel;
    QAction *m_print;
    QAction *m_export;
    QAction *m_edit;
};
