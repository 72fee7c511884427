/*
 * Lets the user browse to a directory, lists its databases, copies and links on three tabs, and
 * opens the one picked. A change in the tree runs ShellTreeChange, which searches that one
 * directory synchronously and receives its files through FileMatch. The dialog itself changes no
 * folder: it just exposes the directory, name and tab chosen. SelectCompanyFolder calls FormCreate
 * before exec, reads those three values and then connects, restores or loads a link.
 */
#include "admin/TSimpleAccessF.h"

#include "admin/DirectoryTree.h"
#include "admin/FolderChoice.h"
#include "components/qoButton.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TSimpleAccessF::TSimpleAccessF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SimpleAccessF"));
    setWindowTitle(QStringLiteral("Sélection d'un dossier"));
    setModal(true);
    resize(780, 440);

    auto *layout = new QVBoxLayout(this);
    auto *split = new QHBoxLayout;
    layout->addLayout(split, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Répertoire de travail"), this));
    ShellTree = new TDirectoryTree(this);
    ShellTree->setObjectName(QStringLiteral("ShellTree"));
    left->addWidget(ShellTree, 1);
    split->addLayout(left, 1);

    FilesPanel = new QTabWidget(this);
    FilesPanel->setObjectName(QStringLiteral("FilesPanel"));
    const auto makeList = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setSortingEnabled(true);
        // Lets eventFilter see Enter in the list, which then acts like a double click.
        l->installEventFilter(this);
        connect(l, &QListWidget::itemSelectionChanged, this, GuardSlot([this] { FileListChange(); }));
        connect(l, &QListWidget::itemDoubleClicked, this, GuardSlot([this] { DoSelect(); }));
        return l;
    };
    FoundDataBases = makeList("FoundDataBases");
    FoundArchives = makeList("FoundArchives");
    FoundLinks = makeList("FoundLinks");
    // The position of a tab is its meaning: SelectCompanyFolder switches on 0, 1 and 2, and the
    // caption tables are indexed the same way.
    FilesPanel->addTab(FoundDataBases, QString::fromUtf8(FileKindTabCaptions[0]));
    FilesPanel->addTab(FoundArchives, QString::fromUtf8(FileKindTabCaptions[1]));
    FilesPanel->addTab(FoundLinks, QString::fromUtf8(FileKindTabCaptions[2]));
    split->addWidget(FilesPanel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OK = new TqoButton(QStringLiteral("&Ouvrir"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setFixedSize(90, 26);
    OK->setEnabled(false);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setModalResult(mrCancel);
    Annuler->setFixedSize(90, 26);
    buttons->addWidget(OK);
    buttons->addWidget(Annuler);
    layout->addLayout(buttons);

    FindFile = new TFindFile(this);
    connect(FindFile, &TFindFile::FileMatch, this, [this](const TFoundFile &f) { FileMatch(f); });
    connect(ShellTree, &TDirectoryTree::directoryChanged, this, GuardSlot([this] { ShellTreeChange(); }));
    // Connected after the tabs are added and OK exists, because adding the first tab already emits
    // currentChanged.
    connect(FilesPanel, &QTabWidget::currentChanged, this, GuardSlot([this] { FilesPanelChange(); }));
    connect(OK, &TqoButton::clicked, this, GuardSlot([this] { DoSelect(); }));
    ShellTree->installEventFilter(this);
    TDM::ApplyFormLook(this);
}

void TSimpleAccessF::FormCreate()
{
    const bool selected = ShellTree->SelectDirectory(DbFolder);
    FileListChange();
    // The tree's own change lists the directory; a remote folder's path means nothing here.
    if (!selected || !DbServer.isEmpty())
        return;
    // ShellTreeChange empties the lists first, so files already listed through the tree's signal
    // do not appear twice.
    ShellTreeChange();
}

// Relists the selected directory from nothing. With no directory selected, the lists stay empty
// and OK disabled.
void TSimpleAccessF::ShellTreeChange()
{
    for (int i = 0; i < 3; ++i)
        FilesPanel->setTabText(i, QString::fromUtf8(FileKindTabCaptions[i]));
    FoundDataBases->clear();
    FoundArchives->clear();
    FoundLinks->clear();
    OK->setEnabled(false);
    const QString dir = ShellTree->SelectedDirectory();
    if (dir.isEmpty())
        return;
    FindFile->Location = dir;
    FindFile->FileMasks = FolderFileMasks().join(QLatin1Char(';'));
    // The search stays in the directory itself, which lets a file be identified later by
    // ChosenDirectory and its name alone.
    FindFile->SubFolders = false;
    // The matches have been delivered to FileMatch by the time this returns, so the state of OK
    // can be worked out right after.
    FindFile->ExecuteSync();
    FileListChange();
}

void TSimpleAccessF::FileMatch(const TFoundFile &File)
{
    QListWidget *list = nullptr;
    switch (FolderFileKind(File.Name)) {
    case ffkDatabase:
        list = FoundDataBases;
        break;
    case ffkCopy:
        list = FoundArchives;
        break;
    case ffkLink:
        list = FoundLinks;
        break;
    case ffkNone:
        return;
    }
    // Just the last extension is dropped: "Demo.2024.xyz" is listed as "Demo.2024".
    // SelectCompanyFolder puts the extension back according to the tab.
    list->addItem(QFileInfo(File.Name).completeBaseName());
    updateCaptions();
    // Lets the list repaint during the synchronous search. User input is held back, since a click
    // in the tree would otherwise start a second listing inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSimpleAccessF::updateCaptions()
{
    const QListWidget *lists[] = {FoundDataBases, FoundArchives, FoundLinks};
    for (int i = 0; i < 3; ++i) {
        const int n = lists[i]->count();
        FilesPanel->setTabText(
            i, n > 0 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(FileKindTabCaptions[i])).arg(n)
                     : QString::fromUtf8(FileKindTabCaptions[i]));
    }
}

QListWidget *TSimpleAccessF::ActiveList() const
{
    return qobject_cast<QListWidget *>(FilesPanel->currentWidget());
}

void TSimpleAccessF::FilesPanelChange()
{
    const int tab = FilesPanel->currentIndex();
    if (tab >= 0 && tab < 3)
        OK->setCaption(QString::fromUtf8(FileKindOkCaptions[tab]));
    FileListChange();
}

// OK needs a directory, a current item and a selection. The last two are separate in Qt, and
// ChosenName reads the current item, so a selection alone would not do.
void TSimpleAccessF::FileListChange()
{
    const QListWidget *list = ActiveList();
    OK->setEnabled(!ShellTree->SelectedDirectory().isEmpty() && list && list->currentItem() &&
                   !list->selectedItems().isEmpty());
}

void TSimpleAccessF::DoSelect()
{
    // Double click and Enter do not pass through the button, so its state is tested here.
    if (OK->isEnabled())
        accept();
}

QString TSimpleAccessF::ChosenDirectory() const
{
    return ShellTree->SelectedDirectory();
}

// The name is without extension, and empty when the active list has no current item.
QString TSimpleAccessF::ChosenName() const
{
    const QListWidget *list = ActiveList();
    return list && list->currentItem() ? list->currentItem()->text() : QString();
}

int TSimpleAccessF::ChosenTab() const
{
    return FilesPanel->currentIndex();
}

// Enter in the tree moves on to the active list; Enter in a list chooses the file. Returning true
// ends the handling of the key there, so it reaches neither the widget nor the dialog.
bool TSimpleAccessF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == ShellTree) {
                if (QListWidget *list = ActiveList())
                    list->setFocus();
                return true;
            }
            if (qobject_cast<QListWidget *>(watched)) {
                Guarded([this] { DoSelect(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectCompanyFolder()
{
    QString path, name;
    int tab = 0;
    TFolderState previous;
    {
        // The dialog lives in this block alone, so it is gone before another form is shown or a
        // folder is connected.
        TSimpleAccessF dlg(DialogParent());
        dlg.FormCreate();
        if (dlg.exec() != QDialog::Accepted)
            return;
        path = dlg.ChosenDirectory();
        name = dlg.ChosenName();
        tab = dlg.ChosenTab();
    }
    if (path.isEmpty() || name.isEmpty())
        return;
    switch (tab) {
    case 0: {
        // The current server is kept; the tree supplies just the path and the name.
        const FolderLocation chosen{DbServer, path, name};
        // The same folder with its data sets closed is not skipped: it goes on and is connected
        // again.
        if (SameFolder(chosen, FolderLocation{DbServer, DbFolder, DbName}, DotDbExt) && DataSetsOpen)
            return; // the folder already open
        // Saved before the data sets are closed and the current folder replaced, so that
        // ConnectChosenFolder receives the state from before the switch.
        previous = SaveFolderState();
        if (DM)
            DM->CloseDataSets();
        SetCurrentFolder(chosen, false);
        ConnectChosenFolder(previous);
        break;
    }
    case 1:
        if (MF)
            MF->ShowModalForm(QStringLiteral("TFRestoreFile"), [&](QWidget *form) {
                // Path and name are joined without a separator, here and for links, so
                // ChosenDirectory has to end with one.
                form->setProperty("FileName", path + name + QLatin1Char('.') + CopyExt);
            });
        break;
    case 2:
        if (MF)
            MF->LoadFromLink(path + name + QLatin1Char('.') + LinkExt);
        break;
    default:
        break;
    }
}
