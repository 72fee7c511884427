/*
 * Shows a local help page in the desktop's viewer or, failing that, in a dialog built here.
 * ShowHelpPage asks the replaceable probe DesktopHasPageViewer first and then tries to open the
 * page; a false from either leads to the dialog. The probe blocks its caller while xdg-mime runs,
 * for about four seconds at worst.
 */
#include "core/mainwindow/HelpWindow.h"

#include "core/datamodule/Globals.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

std::function<bool()> DesktopHasPageViewer = [] {
    // The desktop opens a page through xdg-open, which needs a program set up for it.
    const QString open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (open.isEmpty() || mime.isEmpty())
        return false;
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        // Lets the killed process end first: destroying a QProcess that still runs blocks and
        // warns.
        query.waitForFinished(1000);
        return false;
    }
    // A successful exit with empty output still counts as no viewer.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
};

QWidget *ShowHelpPage(const QString &file, QWidget *parent)
{
    // The probe is tested before the call because calling an empty std::function throws.
    if (DesktopHasPageViewer && DesktopHasPageViewer() &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return nullptr;

    auto *window = new QDialog(parent);
    window->setObjectName(QStringLiteral("HelpWindow"));
    // The dialog deletes itself when closed, so the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(AppTitle);
    auto *page = new QTextBrowser(window);
    page->setObjectName(QStringLiteral("Page"));
    page->setOpenExternalLinks(true);
    page->setSource(QUrl::fromLocalFile(file));
    if (!page->documentTitle().isEmpty())
        window->setWindowTitle(page->documentTitle());
    // Closed by its own button too: not every desktop gives windows a frame.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(page);
    layout->addWidget(buttons);
    window->resize(760, 560);
    window->show();
    return window;
}
