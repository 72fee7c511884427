#pragma once

#include <QDialog>

class QLineEdit;
class QToolButton;
class TDirectoryTree;
class TqoButton;
class TqoHeader;

// "Restaurer un dossier entreprise": a compressed copy unpacked into a chosen directory
// and opened as the current folder. A database of the same name already in that
// directory is replaced only when the user says so; the folder is remembered only once
// the copy has been unpacked whole.
class TFRestoreFile : public QDialog
{
    Q_OBJECT
    // The copy to restore (the opener may set it before showing the dialog).
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
public:
    explicit TFRestoreFile(QWidget *parent = nullptr);

    TqoHeader *Header = nullptr;
    QLineEdit *eFN = nullptr;
    QToolButton *eFNButton = nullptr;
    TDirectoryTree *ePath = nullptr;
    TqoButton *NewPath = nullptr;
    TqoButton *BtnRestore = nullptr;
    TqoButton *BtnCancel = nullptr;

    QString FileName() const;
    void setFileName(const QString &Name);

    void FormCreate();
    void eFNChange();
    void ePathChange();
    void NewPathClick();
    void eFNButtonClick();
    void BtnRestoreClick();
};

// Asks for the name of a directory and creates it below Parent; the new directory, or
// empty when nothing was created (a refusal is not reported, as the directory dialogs
// always did).
QString CreateSubDirectory(const QString &Parent);
