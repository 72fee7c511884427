#pragma once

#include "admin/FindFile.h"
#include "admin/FolderChoice.h"

#include <QDialog>

class QListWidget;
class QTabWidget;
class TDirectoryTree;
class TqoButton;

// "Sélection d'un dossier": a directory chosen in the tree; its databases, compressed
// copies and link files are listed on three tabs.
class TSimpleAccessF : public QDialog
{
    Q_OBJECT
public:
    explicit TSimpleAccessF(QWidget *parent = nullptr);

    TDirectoryTree *ShellTree = nullptr;
    QTabWidget *FilesPanel = nullptr;
    QListWidget *FoundDataBases = nullptr;
    QListWidget *FoundArchives = nullptr;
    QListWidget *FoundLinks = nullptr;
    TqoButton *OK = nullptr;
    TqoButton *Annuler = nullptr;
    TFindFile *FindFile = nullptr;

    // Selects the current folder's directory and lists it.
    void FormCreate();
    void ShellTreeChange();
    void FilesPanelChange();
    void FileListChange();
    void DoSelect();
    void FileMatch(const TFoundFile &File);

    // The list of the active tab.
    QListWidget *ActiveList() const;
    // The chosen entry after OK: the directory (ending with "/"), the name without its
    // extension and the tab (0 databases, 1 copies, 2 links).
    QString ChosenDirectory() const;
    QString ChosenName() const;
    int ChosenTab() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCaptions();
};

// Shows TSimpleAccessF and acts on the chosen entry by its tab.
void SelectCompanyFolder();
