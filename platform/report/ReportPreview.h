#pragma once

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QSplitter;
class QToolButton;
class QTreeWidget;

// The preview of a prepared report: pages, zoom, page moves, the search of a text, the
// outline of the groups, prepared reports saved and opened again, and the buttons the caller
// allows (print; save, export and quick export; design).
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(Report *report, const ReportPreviewOptions &options, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *previewWidget() const { return m_view; }
    QAction *printAction() const { return m_print; }
    QAction *exportAction() const { return m_export; } // the "Exporter" button and its menu
    QAction *exportFormatAction(ReportExport::Format format) const
    {
        return m_formatActions.value(int(format));
    }
    QAction *mailAction() const { return m_mail; }
    QAction *dotMatrixAction() const { return m_dotMatrix; }
    QAction *quickExportAction() const { return m_quickExport; }
    QAction *saveAction() const { return m_save; }
    QAction *openAction() const { return m_open; }
    QAction *findAction() const { return m_find; }
    QAction *findNextAction() const { return m_findNext; }
    QAction *outlineAction() const { return m_outlineAction; }
    QAction *editAction() const { return m_edit; }
    QLineEdit *findEdit() const { return m_findEdit; }
    QTreeWidget *outlineTree() const { return m_outline; }

    // The pages shown: the report's, or those of a prepared report opened here.
    const PreparedReport &shownReport() const { return m_pages; }

    // Exports the pages shown without asking for a file name (tests, quick export); PDF when
    // no format is given.
    bool exportTo(const QString &fileName, QString *error = nullptr);
    bool exportTo(ReportExport::Format format, const QString &fileName, QString *error = nullptr);
    // Where an export proposes to write: the report's name in the user's documents folder
    // (his home folder when he has none), never the program's working folder.
    QString suggestedExportFile(ReportExport::Format format = ReportExport::Format::Pdf) const;

    // "Export rapide": the report as a spreadsheet in the documents folder, under a name no
    // file has yet, opened by the desktop's spreadsheet program. The file written (empty on
    // failure, with the message).
    QString quickExport(QString *error = nullptr);

    // The next text of the pages holding Text (letter case and blanks inside numbers aside),
    // after the one found last, going round to the first page; it is marked and its page
    // shown. False when no page holds it.
    bool findText(const QString &text);
    int foundPage() const { return m_foundPage; } // 0-based, -1 when nothing is marked
    const ReportPageItem *foundItem() const;

    bool savePrepared(const QString &fileName, QString *error = nullptr) const;
    bool openPrepared(const QString &fileName, QString *error = nullptr);

private:
    void paintPages(QPrinter *printer);
    void printReport();
    void exportAs(ReportExport::Format format);
    void mailReport();
    void printOnDotMatrix();
    void quickExportReport();
    void saveReport();
    void openReport();
    void showFindBar();
    void findNext();
    void editReport();
    void updatePageLabel();
    void pagesChanged();
    void fillOutline();
    QString baseName() const;

    Report *m_report;
    ReportPreviewOptions m_options;
    PreparedReport m_pages;
    QString m_openedFile;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view;
    QSplitter *m_split;
    QTreeWidget *m_outline;
    QWidget *m_findBar;
    QLineEdit *m_findEdit;
    QLabel *m_pageLabel;
    QAction *m_print;
    QAction *m_open;
    QAction *m_save;
    QAction *m_export;
    QAction *m_mail;
    QAction *m_dotMatrix = nullptr;
    QAction *m_quickExport;
    QAction *m_find;
    QAction *m_findNext;
    QAction *m_outlineAction;
    QAction *m_edit;
    QHash<int, QAction *> m_formatActions;
    int m_foundPage = -1;
    int m_foundItem = -1;
};
