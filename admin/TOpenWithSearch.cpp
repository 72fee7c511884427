/*
 * Searches the mounted volumes for folder files and sorts the matches by kind into three lists,
 * from which one row can be opened. FindButtonClick gives TFindFile the locations and masks; its
 * signals then come back to the FindFile handlers, which reset, fill and close off the lists and
 * the status line. SortedColumn, Descending, FoundFolders and StartTime belong to the current
 * search and are reset when it begins. OKClick leaves the chosen path in DBName and, for a
 * database, has already switched the current folder by the time the dialog closes.
 * SearchCompanyFolders runs the dialog and acts on that path once the dialog is destroyed.
 */
#include "admin/TOpenWithSearch.h"
#include "core/datamodule/Routines.h"

#include "admin/FolderChoice.h"
#include "components/qoButton.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Items compare their texts without regard to case, the size column included.
class TFoundItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // The column comes from the tree, where sortItems has just set it, so one item class
        // serves whichever header was clicked. An item that is in no tree compares on column 0.
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TOpenWithSearch::TOpenWithSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenWithSearch"));
    setWindowTitle(QStringLiteral("Retrouver un dossier"));
    setModal(true);
    resize(720, 460);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildSearchRow());
    FilesPanel = new QTabWidget(this);
    FilesPanel->setObjectName(QStringLiteral("FilesPanel"));
    buildPopupMenu();
    FoundDataBases = newFileList("FoundDataBases");
    FoundArchives = newFileList("FoundArchives");
    FoundLinks = newFileList("FoundLinks");
    // The order of the tabs is a contract: 0 databases, 1 archives, 2 links. FileKindTabCaptions,
    // FileKindOkCaptions and the loops over the three lists use the same indexes.
    FilesPanel->addTab(FoundDataBases, QString::fromUtf8(FileKindTabCaptions[0]));
    FilesPanel->addTab(FoundArchives, QString::fromUtf8(FileKindTabCaptions[1]));
    FilesPanel->addTab(FoundLinks, QString::fromUtf8(FileKindTabCaptions[2]));
    layout->addWidget(FilesPanel, 1);
    layout->addLayout(buildBottomRow());
    // Wired last on purpose. Adding the first tab makes QTabWidget emit currentChanged, and a
    // handler connected by then would reach SelectItem while OK is still null.
    wireSearch();
    TDM::ApplyFormLook(this);
}

QHBoxLayout *TOpenWithSearch::buildSearchRow()
{
    auto *form = new QFormLayout;
    Location = new QLineEdit(this);
    Location->setObjectName(QStringLiteral("Location"));
    eFileName = new QLineEdit(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    form->addRow(QStringLiteral("Rechercher dans :"), Location);
    form->addRow(QStringLiteral("Nom du fichier :"), eFileName);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    auto *searchButtons = new QVBoxLayout;
    FindButton = new TqoButton(QStringLiteral("Rechercher"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    FindButton->setFixedSize(150, 26);
    StopButton = new TqoButton(QStringLiteral("Arrêter la recherche"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);
    StopButton->setFixedSize(150, 26);
    searchButtons->addWidget(FindButton);
    searchButtons->addWidget(StopButton);
    top->addLayout(searchButtons);
    return top;
}

void TOpenWithSearch::buildPopupMenu()
{
    PopupMenu = new QMenu(this);
    QAction *reveal = PopupMenu->addAction(QStringLiteral("Afficher dans l'explorateur"));
    reveal->setObjectName(QStringLiteral("O1"));
    QAction *open = PopupMenu->addAction(QStringLiteral("Ouvrir"));
    PopupMenu->addSeparator();
    QAction *again = PopupMenu->addAction(QStringLiteral("Nouvelle recherche"));
    connect(reveal, &QAction::triggered, this, GuardSlot([this] { O1Click(); }));
    connect(open, &QAction::triggered, this, GuardSlot([this] { OKClick(); }));
    connect(again, &QAction::triggered, this, GuardSlot([this] { FindButtonClick(); }));
}

QTreeWidget *TOpenWithSearch::newFileList(const char *name)
{
    auto *l = new QTreeWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setColumnCount(4);
    l->setHeaderLabels({QStringLiteral("Dossier"), QStringLiteral("Emplacement"), QStringLiteral("Taille"),
                        QStringLiteral("Modifié")});
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    // QTreeView headers are not clickable by default, and without this sectionClicked would not be
    // emitted. Sorting is done by FoundDataBasesColumnClick rather than by Qt's own sorting mode.
    l->header()->setSectionsClickable(true);
    l->setColumnWidth(0, 180);
    l->setColumnWidth(1, 260);
    // The point arrives in the coordinates of the viewport, which starts below the header, so it
    // is mapped from the viewport and not from the list.
    connect(l, &QTreeWidget::customContextMenuRequested, this,
            [this, l](const QPoint &p) { PopupMenu->popup(l->viewport()->mapToGlobal(p)); });
    connect(l, &QTreeWidget::itemSelectionChanged, this, GuardSlot([this] { SelectItem(); }));
    connect(l, &QTreeWidget::itemDoubleClicked, this, GuardSlot([this] { OKClick(); }));
    connect(l->header(), &QHeaderView::sectionClicked, this,
            GuardSlot([this](int c) { FoundDataBasesColumnClick(c); }));
    return l;
}

QHBoxLayout *TOpenWithSearch::buildBottomRow()
{
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(StatusBar, 1);
    OK = new TqoButton(QStringLiteral("&Ouvrir"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setEnabled(false);
    OK->setFixedSize(90, 26);
    Annuler = new TqoButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    Annuler->setCancel(true);
    Annuler->setFixedSize(90, 26);
    bottom->addWidget(OK);
    bottom->addWidget(Annuler);
    return bottom;
}

// Connects the search and the buttons to their handlers. Passing this as the context makes Qt run
// a handler in the dialog's thread even when the signal is emitted from another one, so the
// handlers may touch widgets.
void TOpenWithSearch::wireSearch()
{
    FindFile = new TFindFile(this);
    connect(FindFile, &TFindFile::SearchBegin, this, [this] { FindFileSearchBegin(); });
    connect(FindFile, &TFindFile::FolderChange, this,
            [this](const QString &f, int n) { FindFileFolderChange(f, n); });
    connect(FindFile, &TFindFile::FileMatch, this, [this](const TFoundFile &f) { FindFileFileMatch(f); });
    connect(FindFile, &TFindFile::SearchFinish, this, [this] { FindFileSearchFinish(); });
    connect(FindButton, &TqoButton::clicked, this, GuardSlot([this] { FindButtonClick(); }));
    connect(StopButton, &TqoButton::clicked, this, GuardSlot([this] { StopButtonClick(); }));
    connect(OK, &TqoButton::clicked, this, GuardSlot([this] { OKClick(); }));
    connect(Annuler, &TqoButton::clicked, this, [this] { reject(); });
    connect(FilesPanel, &QTabWidget::currentChanged, this, GuardSlot([this] { FilesPanelChange(); }));
}

TOpenWithSearch::~TOpenWithSearch()
{
    // The search's thread ends before the lists it reports to go.
    FindFile->Abort();
    // Cut before the delete, so that nothing emitted while the search is being destroyed can call
    // a handler of a half-destroyed dialog.
    disconnect(FindFile, nullptr, this, nullptr);
    // Deleted here and not left to the parent, which would delete its children only after the
    // members of this class are gone.
    delete FindFile;
    FindFile = nullptr;
}

void TOpenWithSearch::FormCreate()
{
    // The volumes are joined with ";" and one more closes the list: two volumes A and B give
    // "A;B;".
    Location->setText(TFindFile::SearchableVolumes().join(QLatin1Char(';')) + QLatin1Char(';'));
}

void TOpenWithSearch::FindButtonClick()
{
    // The button is disabled during a search, but "Nouvelle recherche" in the popup menu also
    // comes here.
    if (FindFile->Busy())
        return;
    FindFile->Location = Location->text();
    // The typed text is matched anywhere in the name: "abc" becomes "*abc*", and a blank field
    // becomes "*". FolderFileMasks turns that into the masks to look for, passed on as one ";"
    // list.
    const QString name = eFileName->text().trimmed();
    FindFile->FileMasks =
        FolderFileMasks(name.isEmpty() ? QStringLiteral("*") : QLatin1Char('*') + name + QLatin1Char('*'))
            .join(QLatin1Char(';'));
    FindFile->SubFolders = true;
    FoundFolders = 0;
    FindFile->Execute();
}

// Puts the dialog back to an empty state for a new search. OK is disabled because the rows it
// could act on are gone.
void TOpenWithSearch::FindFileSearchBegin()
{
    for (int i = 0; i < 3; ++i)
        FilesPanel->setTabText(i, QString::fromUtf8(FileKindTabCaptions[i]));
    FoundFolders = 0;
    // With -1 no column counts as sorted, so the first header click of the new search sorts
    // ascending.
    SortedColumn = -1;
    Descending = false;
    for (QTreeWidget *l : {FoundDataBases, FoundArchives, FoundLinks}) {
        // With Qt's sorting off, rows are appended in the order they are found and do not move
        // while the search goes on.
        l->setSortingEnabled(false);
        l->header()->setSortIndicatorShown(false);
        l->clear();
    }
    FindButton->setEnabled(false);
    StopButton->setEnabled(true);
    OK->setEnabled(false);
    StartTime = QDateTime::currentMSecsSinceEpoch();
}

void TOpenWithSearch::FindFileFolderChange(const QString &Folder, int FoldersSoFar)
{
    // The count is kept even when the text is not shown, because FindFileSearchFinish reports it.
    // After an abort the folder names are held back so that the message asking the user to wait
    // stays visible.
    FoundFolders = FoldersSoFar;
    if (!Folder.isEmpty() && !FindFile->Aborted())
        StatusBar->setText(Folder);
}

void TOpenWithSearch::FindFileFileMatch(const TFoundFile &File)
{
    QTreeWidget *list = nullptr;
    // The kind is worked out again from the name, and a file of no known kind is dropped even
    // though a mask let it through.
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
    // Constructing the item with the list as parent already inserts it, so no add call follows.
    auto *item = new TFoundItem(list);
    item->setText(0, File.Name);
    item->setText(1, File.Folder);
    item->setText(2, FoundFileSizeText(File.Size));
    item->setText(3, QLocale().toString(File.Modified, QLocale::ShortFormat));
    updateCaptions();
}

// A list with 3 rows gets its caption followed by " (3)"; an empty list shows the bare caption.
void TOpenWithSearch::updateCaptions()
{
    const QTreeWidget *lists[] = {FoundDataBases, FoundArchives, FoundLinks};
    for (int i = 0; i < 3; ++i) {
        const int n = lists[i]->topLevelItemCount();
        FilesPanel->setTabText(
            i, n > 0 ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(FileKindTabCaptions[i])).arg(n)
                     : QString::fromUtf8(FileKindTabCaptions[i]));
    }
}

int TOpenWithSearch::FoundCount() const
{
    return FoundDataBases->topLevelItemCount() + FoundArchives->topLevelItemCount() +
           FoundLinks->topLevelItemCount();
}

// Reached after a complete search and after an aborted one; the latter is told apart by a prefix
// on the same summary. The time is in seconds with three decimals, so 2500 ms is shown as 2.500 in
// the form of the locale.
void TOpenWithSearch::FindFileSearchFinish()
{
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() - StartTime) / 1000.0;
    QString text = QStringLiteral("%1 Répertoire(s) recherché(s) et %2 fichier(s) trouvé(s) - %3 seconde(s)")
                       .arg(FoundFolders)
                       .arg(FoundCount())
                       .arg(QLocale().toString(seconds, 'f', 3));
    if (FindFile->Aborted())
        text.prepend(QStringLiteral("Recherche abandonnée - "));
    StatusBar->setText(text);
    StopButton->setEnabled(false);
    FindButton->setEnabled(true);
    // Rows can be selected while the search is running, so the state of OK is worked out from the
    // selection and not simply switched on.
    SelectItem();
}

void TOpenWithSearch::StopButtonClick()
{
    // The buttons are not touched here: FindFileSearchFinish switches them back once the search
    // reports its end.
    FindFile->Abort();
    StatusBar->setText(QStringLiteral("Abandon de la recherche, veuillez patienter ..."));
}

void TOpenWithSearch::FoundDataBasesColumnClick(int Column)
{
    // Clicks during a search are ignored altogether, so they change neither the rows nor the
    // remembered direction.
    if (FindFile->Busy())
        return;
    // A first click on column 2 sorts it ascending, a second one descending; a click on column 0
    // then starts ascending again.
    if (Column == SortedColumn)
        Descending = !Descending;
    else {
        SortedColumn = Column;
        Descending = false;
    }
    QTreeWidget *list = ActiveList();
    if (!list)
        return;
    list->header()->setSortIndicatorShown(true);
    list->sortItems(SortedColumn, Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The pages of FilesPanel are the lists themselves, so the current page is the active list; the
// result is null when there is no current page.
QTreeWidget *TOpenWithSearch::ActiveList() const
{
    return qobject_cast<QTreeWidget *>(FilesPanel->currentWidget());
}

void TOpenWithSearch::FilesPanelChange()
{
    const int tab = FilesPanel->currentIndex();
    if (tab >= 0 && tab < 3)
        OK->setCaption(QString::fromUtf8(FileKindOkCaptions[tab]));
    // Each list keeps its own selection, so changing tab can change whether there is something to
    // open.
    SelectItem();
}

void TOpenWithSearch::SelectItem()
{
    const QTreeWidget *list = ActiveList();
    OK->setEnabled(list && !list->selectedItems().isEmpty());
}

void TOpenWithSearch::O1Click()
{
    const QTreeWidget *list = ActiveList();
    if (!list || list->selectedItems().isEmpty())
        return;
    // Column 0 holds the file name and column 1 its folder, as FindFileFileMatch wrote them.
    const QTreeWidgetItem *item = list->selectedItems().first();
    RevealFile(item->text(1), item->text(0));
}

// Takes the selected row as the result. The double click and the popup menu come here without
// passing through the button, hence the test that OK is enabled. A search still running is stopped
// by the destructor, as accept does not stop it.
void TOpenWithSearch::OKClick()
{
    const QTreeWidget *list = ActiveList();
    if (!OK->isEnabled() || !list || list->selectedItems().isEmpty())
        return;
    const QTreeWidgetItem *item = list->selectedItems().first();
    DBName = NormaliseFolder(item->text(1)) + item->text(0);
    ServerName.clear();
    // Must come before SetCurrentFolder, which replaces the state being saved;
    // SearchCompanyFolders hands it to ConnectChosenFolder.
    Previous = SaveFolderState();
    const TFolderFileKind kind = FolderFileKind(item->text(0));
    // For a copy or a link the current folder is left as it is; the caller acts on DBName alone.
    if (kind == ffkCopy || kind == ffkLink) {
        accept();
        return;
    }
    const FolderLocation chosen = FolderOfDatabaseFile(DBName);
    // Three outcomes follow. Another folder: the data sets are closed, then the current folder is
    // switched. The same folder with its data sets open: nothing to do, so the dialog ends as if
    // cancelled. The same folder with them closed: accepted, so that the caller connects it.
    if (!SameFolder(chosen, FolderLocation{DbServer, DbFolder, DbName}, DotDbExt)) {
        if (DM)
            DM->CloseDataSets();
        SetCurrentFolder(chosen, true);
        accept();
    } else if (DataSetsOpen) {
        DBName.clear();
        reject();
    } else {
        accept();
    }
}

// Escape and the window's close button end in reject as well, so a running search is told to stop
// whichever way the user leaves.
void TOpenWithSearch::reject()
{
    if (FindFile)
        FindFile->Abort();
    QDialog::reject();
}

void SearchCompanyFolders()
{
    QString file;
    TFolderState previous;
    {
        // The inner block destroys the dialog, and its search with it, before another form is
        // shown or a folder is connected. The two results are therefore copied out first.
        TOpenWithSearch dlg(DialogParent());
        dlg.FormCreate();
        if (dlg.exec() != QDialog::Accepted)
            return;
        file = dlg.DBName;
        previous = dlg.Previous;
    }
    if (file.isEmpty())
        return;
    switch (FolderFileKind(file)) {
    case ffkCopy:
        if (MF)
            MF->ShowModalForm(QStringLiteral("TFRestoreFile"),
                              [&](QWidget *form) { form->setProperty("FileName", file); });
        break;
    case ffkLink:
        if (MF)
            MF->LoadFromLink(file);
        break;
    case ffkDatabase:
        // OKClick has already made the chosen folder the current one, so just the state from
        // before the switch is passed.
        ConnectChosenFolder(previous);
        break;
    case ffkNone:
        break;
    }
}
