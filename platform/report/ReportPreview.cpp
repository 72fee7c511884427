/*
 * Shows the prepared pages of a report in a window from which they can be searched, printed,
 * exported, mailed, saved or replaced. The print preview widget asks for its pages by a signal,
 * and paintPages draws them from m_pages, adding the mark of the last text found. Every output
 * also starts from m_pages, so it matches what is on screen. Code that replaces m_pages must then
 * call pagesChanged, because the outline and the found position hold page and item numbers of the
 * old pages. Page numbers count from 0 in m_pages and from 1 in the view.
 */
#include "platform/report/ReportPreview.h"

#include "platform/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace
{

const QString kPreparedFilter = QStringLiteral("Etats préparés (*.etp)");
const QString kPreparedExtension = QStringLiteral(".etp");

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist; the home folder then serves as
    // the starting point for the file dialogs and the quick export.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return folder;
}

// Numbers print with a no-break blank between thousands; the operator types a plain one.
QString searchable(const QString &text)
{
    // Both the text looked for and the text of the page pass through here, so a number pasted with
    // its no-break blanks is found as well as a typed one.
    QString s = text;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s;
}

// The items of a page in reading order: top to bottom, left to right.
QList<int> readingOrder(const PreparedPage &page)
{
    // The result holds indexes into page.items, which is what m_foundItem stores. Items without
    // lines of text are left out, so a search cannot stop on them.
    QList<int> order;
    for (int i = 0; i < page.items.size(); ++i)
        if (!page.items[i].lines.isEmpty())
            order << i;
    std::stable_sort(order.begin(), order.end(), [&page](int a, int b) {
        const QRectF &ra = page.items[a].rect;
        const QRectF &rb = page.items[b].rect;
        // Tops that differ by no more than 0.01 count as the same row, so items at 50.000 and
        // 50.004 are ordered by their left edge. Items at the same place keep their order in the
        // page.
        if (qAbs(ra.top() - rb.top()) > 0.01)
            return ra.top() < rb.top();
        return ra.left() < rb.left();
    });
    return order;
}

} // namespace

// The report is kept by pointer and used again for file names and editing, so it must outlive the
// window. Its pages are read once here; afterwards they change through editReport or openPrepared.
ReportPreview::ReportPreview(Report *report, const ReportPreviewOptions &options, QWidget *parent)
    : QDialog(parent), m_report(report), m_options(options), m_pages(report->prepared())
{
    setWindowTitle(options.caption.isEmpty() ? QStringLiteral("Aperçu avant impression") : options.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 1000);

    // The printer must exist before the view, which keeps a plain pointer to it and does not own
    // it.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // With the full page, coordinates start at the corner of the paper instead of the printable
    // area.
    m_printer->setFullPage(true);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    // The view emits previewChanged when the current page changes too, so the label follows
    // scrolling as well as the buttons.
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    m_print = bar->addAction(QStringLiteral("Imprimer"), this, &ReportPreview::printReport);
    m_print->setObjectName(QStringLiteral("actionPrint"));
    m_print->setShortcut(QKeySequence::Print);
    bar->addSeparator();
    m_open = bar->addAction(QStringLiteral("Ouvrir"), this, &ReportPreview::openReport);
    m_open->setObjectName(QStringLiteral("actionOpen"));
    m_open->setShortcut(QKeySequence::Open);
    m_open->setToolTip(QStringLiteral("Ouvrir un état préparé (Ctrl+O)"));
    m_save = bar->addAction(QStringLiteral("Enregistrer"), this, &ReportPreview::saveReport);
    m_save->setObjectName(QStringLiteral("actionSave"));
    m_save->setShortcut(QKeySequence::Save);
    m_save->setToolTip(QStringLiteral("Enregistrer l'état préparé (Ctrl+S)"));

    auto *exportMenu = new QMenu(QStringLiteral("Exporter"), this);
    for (const ReportExport::FormatInfo &f : ReportExport::formats()) {
        QAction *a = exportMenu->addAction(f.caption + QStringLiteral("..."));
        // The lambda runs long after the loop, so it captures its own copy of the format and not
        // the reference f.
        const ReportExport::Format format = f.format;
        connect(a, &QAction::triggered, this, [this, format] { exportAs(format); });
        m_formatActions.insert(int(format), a);
        // The dot-matrix entry is placed right after the text format, so it exists only if
        // formats() lists that one.
        if (format == ReportExport::Format::Text) {
            m_dotMatrix = exportMenu->addAction(QStringLiteral("Imprimante matricielle..."), this,
                                                &ReportPreview::printOnDotMatrix);
            m_dotMatrix->setObjectName(QStringLiteral("actionDotMatrix"));
            exportMenu->addSeparator();
        }
    }
    exportMenu->addSeparator();
    m_mail = exportMenu->addAction(QStringLiteral("Envoyer par e-mail..."), this, &ReportPreview::mailReport);
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("Exporter"));
    exportButton->setText(QStringLiteral("Exporter"));
    exportButton->setToolTip(QStringLiteral("Exporter"));
    exportButton->setMenu(exportMenu);
    // The button has no action of its own: a click opens the menu at once.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    // A widget in a toolbar is shown or hidden through the action addWidget returns, not through
    // the widget, so that action is what m_export keeps.
    m_export = bar->addWidget(exportButton);
    m_export->setObjectName(QStringLiteral("actionExport"));
    m_quickExport = bar->addAction(QStringLiteral("Export rapide"), this, &ReportPreview::quickExportReport);
    m_quickExport->setObjectName(QStringLiteral("actionQuickExport"));
    m_quickExport->setToolTip(QStringLiteral("Ouvrir l'état dans le tableur"));
    bar->addSeparator();
    m_find = bar->addAction(QStringLiteral("Rechercher"), this, &ReportPreview::showFindBar);
    m_find->setObjectName(QStringLiteral("actionFind"));
    m_find->setShortcut(QKeySequence::Find);
    m_find->setToolTip(QStringLiteral("Rechercher un texte (Ctrl+F)"));
    m_findNext = new QAction(QStringLiteral("Suivant"), this);
    m_findNext->setShortcut(QKeySequence(Qt::Key_F3));
    m_findNext->setShortcutContext(Qt::WindowShortcut);
    connect(m_findNext, &QAction::triggered, this, &ReportPreview::findNext);
    // This action is not on the toolbar; adding it to the dialog is what makes F3 work, even while
    // the find bar is hidden.
    addAction(m_findNext);
    m_outlineAction = bar->addAction(QStringLiteral("Plan"));
    m_outlineAction->setObjectName(QStringLiteral("actionOutline"));
    m_outlineAction->setCheckable(true);
    m_outlineAction->setToolTip(QStringLiteral("Afficher le plan de l'état"));
    m_edit = bar->addAction(QStringLiteral("Modifier"), this, &ReportPreview::editReport);
    m_edit->setObjectName(QStringLiteral("actionEdit"));
    // Hiding the buttons is one half of the permissions; the slots behind printing, saving,
    // exporting and editing test the same options again. Mail and dot-matrix printing sit in the
    // export menu and so follow allowExport.
    m_print->setVisible(options.allowPrint);
    // Saving a prepared report hands its data out as an export does.
    m_save->setVisible(options.allowExport);
    m_export->setVisible(options.allowExport);
    m_quickExport->setVisible(options.allowExport);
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

    m_findBar = new QWidget(this);
    auto *findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(4, 2, 4, 2);
    findLayout->addWidget(new QLabel(QStringLiteral("Rechercher :"), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("findText"));
    m_findEdit->setPlaceholderText(QStringLiteral("Texte à rechercher"));
    findLayout->addWidget(m_findEdit, 1);
    auto *nextButton = new QPushButton(QStringLiteral("Suivant - F3"), m_findBar);
    // In a dialog, Enter also clicks an auto-default button. Together with returnPressed, one
    // Enter would then run findNext twice and skip a match.
    nextButton->setAutoDefault(false);
    findLayout->addWidget(nextButton);
    connect(nextButton, &QPushButton::clicked, this, &ReportPreview::findNext);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &ReportPreview::findNext);
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] {
        m_foundPage = m_foundItem = -1; // a new text is looked for from the first page
    });
    m_findBar->hide();

    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    // The item is null when the tree has no current entry left, for instance after it is cleared.
    // The stored page counts from 0, hence the + 1.
    connect(m_outline, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            m_view->setCurrentPage(item->data(0, Qt::UserRole).toInt() + 1);
    });
    m_split = new QSplitter(this);
    m_split->addWidget(m_outline);
    m_split->addWidget(m_view);
    // Extra width goes to the pages when the window grows, not to the outline.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({200, 700});
    connect(m_outlineAction, &QAction::toggled, m_outline, &QWidget::setVisible);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_findBar);
    layout->addWidget(m_split, 1);
    // Filled once the tree, its action and the splitter exist, because it sets the visibility of
    // the first two.
    fillOutline();
    m_view->fitToWidth();
}

// Members are destroyed before the QDialog base deletes its child widgets, so without this the
// view would for a moment point to a printer already gone. Deleting a child also takes it off its
// parent, so it is not deleted twice.
ReportPreview::~ReportPreview()
{
    // The view paints on the printer: it goes first.
    delete m_view;
}

void ReportPreview::paintPages(QPrinter *printer)
{
    // The mark is drawn by this callback, which printReport does not pass, so it stays on screen
    // and off the paper.
    m_pages.printOn(printer, [this](QPainter *p, int page) {
        const ReportPageItem *found = foundItem();
        if (!found || page != m_foundPage)
            return;
        // Item rectangles are in millimetres: on a device of 1200 dpi, a width of 25.4 becomes
        // 1200 units.
        const double sx = p->device()->logicalDpiX() / 25.4;
        const double sy = p->device()->logicalDpiY() / 25.4;
        const QRectF r(found->rect.x() * sx, found->rect.y() * sy, found->rect.width() * sx,
                       found->rect.height() * sy);
        // The painter is shared with printOn, so its pen and brush are restored after the mark.
        // The fill is partly transparent to leave the text readable.
        p->save();
        p->fillRect(r, QColor(255, 220, 0, 110));
        QPen pen(QColor(230, 120, 0));
        // The frame is 0.4 mm thick, but at least one device unit so that it does not vanish at
        // low resolution.
        pen.setWidthF(qMax(1.0, 0.4 * sx));
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        p->restore();
    });
}

void ReportPreview::updatePageLabel()
{
    m_pageLabel->setText(
        QStringLiteral(" Page %1 / %2 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void ReportPreview::pagesChanged()
{
    // The found position must be cleared before updatePreview, since repainting reads it and would
    // mark an unrelated item of the new pages.
    m_foundPage = m_foundItem = -1;
    fillOutline();
    m_view->updatePreview();
    m_view->setCurrentPage(1);
}

void ReportPreview::fillOutline()
{
    m_outline->clear();
    // Holds the chain of entries from the root to the last one added, so its size is the deepest
    // level the next entry may take. The items themselves belong to the tree.
    QList<QTreeWidgetItem *> parents;
    for (const ReportOutlineEntry &e : std::as_const(m_pages.outline)) {
        // An entry that skips a level goes directly under the last one. With levels 0, 2, 1, the
        // second is brought down to 1, and the third cuts the chain back to one parent, so both
        // end up under the first. A negative level becomes a root.
        const int level = qBound(0, e.level, int(parents.size()));
        parents.resize(level);
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_outline) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.text);
        item->setData(0, Qt::UserRole, e.page);
        parents << item;
    }
    m_outline->expandAll();
    const bool any = !m_pages.outline.isEmpty();
    m_outlineAction->setVisible(any);
    m_outlineAction->setChecked(any);
    // Needed besides setChecked, which emits toggled only when the state changes: on a first fill
    // without entries the action is already unchecked and the tree would stay visible. With
    // entries, a refill shows the outline again even if the operator had closed it.
    m_outline->setVisible(any);
}

void ReportPreview::printReport()
{
    if (!m_options.allowPrint)
        return;
    // A configured printer that no longer exists gives a null info, and the default printer is
    // used below instead.
    const QPrinterInfo info = m_options.print.printerName.isEmpty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(m_options.print.printerName);
    // A missing default printer alone does not stop the printing, as the dialog still lets the
    // operator choose among those installed.
    if (info.isNull() && QPrinterInfo::availablePrinterNames().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Aucune imprimante n'est installée."));
        return;
    }
    // A separate printer from the one behind the view, so what is chosen in the dialog does not
    // alter the preview.
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    printer.setCopyCount(qMax(1, m_options.print.copies));
    // Printing from the preview always asks, as the operator expects.
    QPrintDialog dialog(&printer, this);
    // Keeps the range valid, from 1 to 1, when there are no pages.
    dialog.setMinMax(1, qMax(1, m_pages.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pages.printOn(&printer);
}

QString ReportPreview::baseName() const
{
    // Once a prepared file is opened, its name replaces the report's in suggested files and in the
    // mail. Only the last suffix is dropped: "Ventes.mars.etp" gives "Ventes.mars".
    QString name = QFileInfo(m_openedFile.isEmpty() ? m_report->fileName() : m_openedFile).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Etat") : name;
}

bool ReportPreview::exportTo(const QString &fileName, QString *error)
{
    return exportTo(ReportExport::Format::Pdf, fileName, error);
}

bool ReportPreview::exportTo(ReportExport::Format format, const QString &fileName, QString *error)
{
    return ReportExport::write(m_pages, format, fileName, error);
}

QString ReportPreview::suggestedExportFile(ReportExport::Format format) const
{
    return QDir(documentsFolder()).filePath(baseName() + ReportExport::info(format).extension);
}

void ReportPreview::exportAs(ReportExport::Format format)
{
    if (!m_options.allowExport)
        return;
    const ReportExport::FormatInfo &f = ReportExport::info(format);
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter : %1").arg(f.caption),
                                                suggestedExportFile(format), f.filter);
    if (file.isEmpty())
        return;
    // The extension is added only to a name without a suffix. A suffix the operator typed is kept,
    // whatever it is, and the content still follows the chosen format.
    if (QFileInfo(file).suffix().isEmpty())
        file += f.extension;
    QString error;
    if (!exportTo(format, file, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

// Returns the file written, or an empty string if the export failed. Error can be filled in both
// cases, since a file that was written may still fail to open; the return value tells them apart.
QString ReportPreview::quickExport(QString *error)
{
    const ReportExport::Format format = ReportExport::Format::Spreadsheet;
    const QString extension = ReportExport::info(format).extension;
    const QDir folder(documentsFolder());
    QString file = folder.filePath(baseName() + extension);
    // An existing file is not overwritten: if "Etat" and "Etat (2)" are taken, the export goes to
    // "Etat (3)".
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder.filePath(QStringLiteral("%1 (%2)%3").arg(baseName()).arg(n).arg(extension));
    if (!exportTo(format, file, error))
        return QString();
    const QUrl url = QUrl::fromLocalFile(file);
    // OpenUrl, when set, takes the place of the desktop's own way of opening a file.
    const bool opened = ReportExport::OpenUrl ? ReportExport::OpenUrl(url) : QDesktopServices::openUrl(url);
    if (!opened && error)
        *error = QStringLiteral("L'état a été exporté dans « %1 », mais aucun tableur n'a pu l'ouvrir.")
                     .arg(QDir::toNativeSeparators(file));
    return file;
}

void ReportPreview::quickExportReport()
{
    if (!m_options.allowExport)
        return;
    QString error;
    quickExport(&error);
    // The error text is tested and not the returned name, so that the operator is also told where
    // the file is when it was exported but not opened.
    if (!error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
}

namespace
{

// A small dialog of the preview run: Caption does Action, and the dialog stays open with the
// message of a failure; "Annuler" closes it.
void runUntilDone(QDialog &dialog, QFormLayout *form, const QString &caption,
                  const std::function<bool(QString *error)> &action)
{
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(caption, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The action is captured by reference, which holds because exec below does not return before
    // the dialog is closed. Accepting happens here and not by a direct connection, so a failure
    // leaves the fields as typed for another try.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &action] {
        QString error;
        if (action(&error))
            dialog.accept();
        else
            QMessageBox::warning(&dialog, dialog.windowTitle(), error);
    });
    dialog.exec();
}

} // namespace

// The text straight to a dot-matrix printer of the workstation, chosen among its print queues.
void ReportPreview::printOnDotMatrix()
{
    if (!m_options.allowExport)
        return;
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    if (queues.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Imprimante matricielle"),
                             QStringLiteral("Aucune imprimante n'est installée sur ce poste."));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ReportDotMatrix"));
    dialog.setWindowTitle(QStringLiteral("Imprimante matricielle"));
    auto *printer = new QComboBox(&dialog);
    printer->setObjectName(QStringLiteral("Imprimante"));
    printer->addItems(queues);
    const QString preferred = m_options.print.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName()
                                                                    : m_options.print.printerName;
    // indexOf gives -1 for a printer that is not among the queues; the first queue is then
    // selected.
    printer->setCurrentIndex(std::max(0, int(queues.indexOf(preferred))));
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Imprimante :"), printer);
    runUntilDone(dialog, form, QStringLiteral("Imprimer"), [&](QString *error) {
        return ReportExport::printRaw(m_pages, printer->currentText(), error);
    });
}

void ReportPreview::mailReport()
{
    if (!m_options.allowExport)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ReportMail"));
    dialog.setWindowTitle(QStringLiteral("Envoyer par e-mail"));
    auto *address = new QLineEdit(&dialog);
    address->setObjectName(QStringLiteral("Adresse"));
    auto *subject = new QLineEdit(baseName(), &dialog);
    subject->setObjectName(QStringLiteral("Objet"));
    auto *body = new QPlainTextEdit(&dialog);
    body->setObjectName(QStringLiteral("Message"));
    auto *format = new QComboBox(&dialog);
    format->setObjectName(QStringLiteral("Format"));
    for (const ReportExport::FormatInfo &f : ReportExport::formats())
        format->addItem(f.caption, int(f.format));
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Adresse :"), address);
    form->addRow(QStringLiteral("Objet :"), subject);
    form->addRow(QStringLiteral("Message :"), body);
    form->addRow(QStringLiteral("Pièce jointe :"), format);
    // The fields are read again at each attempt, so an address corrected after a failure is the
    // one used. The base name is passed apart from the subject, which the operator may change
    // freely.
    runUntilDone(dialog, form, QStringLiteral("Envoyer"), [&](QString *error) {
        ReportExport::Mail mail;
        mail.address = address->text();
        mail.subject = subject->text();
        mail.body = body->toPlainText();
        mail.format = ReportExport::Format(format->currentData().toInt());
        return ReportExport::sendByMail(m_pages, mail, baseName(), error);
    });
}

bool ReportPreview::savePrepared(const QString &fileName, QString *error) const
{
    return m_pages.save(fileName, error);
}

bool ReportPreview::openPrepared(const QString &fileName, QString *error)
{
    // On failure the method leaves before touching the file name, the edit button or the view.
    if (!m_pages.load(fileName, error))
        return false;
    // The pages no longer come from the report's template: designing it would show others.
    m_openedFile = fileName;
    // Nothing shows the button again, so editing stays unavailable until the window is closed.
    m_edit->setVisible(false);
    pagesChanged();
    return true;
}

void ReportPreview::saveReport()
{
    if (!m_options.allowExport)
        return;
    QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Enregistrer l'état préparé"),
        QDir(documentsFolder()).filePath(baseName() + kPreparedExtension), kPreparedFilter);
    if (file.isEmpty())
        return;
    // Same rule as in exportAs: a suffix is added only when the name has none.
    if (QFileInfo(file).suffix().isEmpty())
        file += kPreparedExtension;
    QString error;
    if (!savePrepared(file, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportPreview::openReport()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un état préparé"),
                                                      documentsFolder(), kPreparedFilter);
    if (file.isEmpty())
        return;
    QString error;
    if (!openPrepared(file, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportPreview::showFindBar()
{
    m_findBar->show();
    m_findEdit->setFocus();
    // The previous text is selected, so typing replaces it while Enter searches for it again.
    m_findEdit->selectAll();
}

const ReportPageItem *ReportPreview::foundItem() const
{
    // A position of -1 means nothing is marked. The bounds are checked at each call because
    // painting may ask at any time, and the pointer returned is good only until m_pages changes.
    if (m_foundPage < 0 || m_foundPage >= m_pages.pages.size())
        return nullptr;
    const PreparedPage &page = m_pages.pages[m_foundPage];
    return m_foundItem >= 0 && m_foundItem < page.items.size() ? &page.items[m_foundItem] : nullptr;
}

bool ReportPreview::findText(const QString &text)
{
    const QString wanted = searchable(text).trimmed();
    if (wanted.isEmpty())
        return false;
    // Every place, in reading order; the search goes on after the one marked.
    QList<QPair<int, int>> places;
    int start = 0;
    for (int p = 0; p < m_pages.pages.size(); ++p) {
        for (int i : readingOrder(m_pages.pages[p])) {
            // The search starts just after the marked place and wraps round. With 5 places and the
            // mark on index 3, start is 4 and the order is 4, 0, 1, 2, 3. The marked place comes
            // last, so a single match is found again instead of being reported missing. Without a
            // mark, start stays 0.
            if (p == m_foundPage && i == m_foundItem)
                start = int(places.size()) + 1;
            places.append({p, i});
        }
    }
    for (int n = 0; n < places.size(); ++n) {
        const auto [page, item] = places[(start + n) % places.size()];
        // The lines of an item are joined with a blank, so a phrase wrapped over two lines is
        // found. Text spread over two items is not, as each is tested alone.
        const QString shown = searchable(m_pages.pages[page].items[item].lines.join(QLatin1Char(' ')));
        if (shown.contains(wanted, Qt::CaseInsensitive)) {
            m_foundPage = page;
            m_foundItem = item;
            // The mark appears only when the pages are painted again, which updatePreview asks
            // for.
            m_view->updatePreview();
            m_view->setCurrentPage(page + 1);
            return true;
        }
    }
    // A failed search removes the former mark, and the next one starts from the first page.
    m_foundPage = m_foundItem = -1;
    m_view->updatePreview();
    return false;
}

void ReportPreview::findNext()
{
    // F3, the button and Enter all come here; with nothing to look for, the find bar is opened
    // instead of reporting a failure.
    if (m_findEdit->text().trimmed().isEmpty()) {
        showFindBar();
        return;
    }
    if (!findText(m_findEdit->text()))
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("Texte introuvable : « %1 ».").arg(m_findEdit->text().trimmed()));
}

void ReportPreview::editReport()
{
    if (!m_options.allowEdit)
        return;
    m_report->design(this);
    try {
        // The pages are prepared again from the template as it stands after design returns.
        m_report->prepare();
    } catch (const Exception &e) {
        QMessageBox::warning(this, windowTitle(), e.Message);
    }
    // Reached after a failed preparation too: the view then shows whatever pages the report holds
    // at that point.
    m_pages = m_report->prepared();
    pagesChanged();
}
