/*
 * Declares a modal dialog that searches for folder files in the background and returns the path of
 * the one picked. The caller constructs it, calls FormCreate to fill in the volumes, runs exec
 * and, if it was accepted, reads DBName and Previous before the dialog goes.
 */
#pragma once

#include "admin/FindFile.h"
#include "admin/FolderChoice.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class TqoButton;

// "Retrouver un dossier": databases, compressed copies and link files searched for on the
// mounted volumes, on a thread of the search's own.
class TOpenWithSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TOpenWithSearch(QWidget *parent = nullptr);
    ~TOpenWithSearch() override;

    QLineEdit *Location = nullptr;
    QLineEdit *eFileName = nullptr;
    TqoButton *FindButton = nullptr;
    TqoButton *StopButton = nullptr;
    TqoButton *OK = nullptr;
    TqoButton *Annuler = nullptr;
    QLabel *StatusBar = nullptr;
    QTabWidget *FilesPanel = nullptr;
    QTreeWidget *FoundDataBases = nullptr;
    QTreeWidget *FoundArchives = nullptr;
    QTreeWidget *FoundLinks = nullptr;
    QMenu *PopupMenu = nullptr;
    // Created by wireSearch and deleted in the destructor ahead of the other children.
    TFindFile *FindFile = nullptr;

    // Full path of the chosen file, set by OKClick; cleared again when that folder is already
    // open.
    QString DBName;
    QString ServerName;
    int FoundFolders = 0;
    // Column of the last header click, -1 before the first one.
    int SortedColumn = -1;
    bool Descending = false;
    // Milliseconds since the epoch, taken when the search begins.
    qint64 StartTime = 0;
    // The folder state as it was before OKClick switched folders.
    TFolderState Previous;

    void FormCreate();
    void FindButtonClick();
    void StopButtonClick();
    void FindFileFileMatch(const TFoundFile &File);
    void FindFileFolderChange(const QString &Folder, int FoldersSoFar);
    void FindFileSearchBegin();
    void FindFileSearchFinish();
    void FilesPanelChange();
    void SelectItem();
    void FoundDataBasesColumnClick(int Column);
    void O1Click();
    void OKClick();

    QTreeWidget *ActiveList() const;
    int FoundCount() const;

protected:
    void reject() override;

private:
    QHBoxLayout *buildSearchRow();
    void buildPopupMenu();
    QTreeWidget *newFileList(const char *name);
    QHBoxLayout *buildBottomRow();
    void wireSearch();
    void updateCaptions();
};

// Shows TOpenWithSearch and opens the chosen file by its extension.
void SearchCompanyFolders();
