#pragma once

#include "admin/FolderChoice.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QToolButton;
class TqoButton;

// "Sélection d'un dossier": the folder typed as a server, a path and a folder name. A
// server that names this computer (in any letter case) or none opens the file here,
// through the embedded engine; another server is reached through its database server.
class TDirectAccessF : public QDialog
{
    Q_OBJECT
public:
    explicit TDirectAccessF(QWidget *parent = nullptr);

    QComboBox *eServer = nullptr;
    QToolButton *FC = nullptr;
    QLineEdit *ePath = nullptr;
    QLineEdit *eDossier = nullptr;
    TqoButton *OK = nullptr;
    TqoButton *Annuler = nullptr;

    // The server that will be used (empty: this computer) and the database file opened.
    QString ServerName;
    QString DBName;
    // The folder the globals become, and the folder and registry before the change.
    FolderLocation Chosen;
    TFolderState Previous;

    // Fills the edits from the current folder.
    void FormCreate();
    void FileListChange();
    void FCClick();
    void OKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows TDirectAccessF; after "Ouvrir" connects to the folder typed.
void SelectServerFolder();
