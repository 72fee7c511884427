#pragma once

#include <QTreeView>

class QFileSystemModel;

// The directory tree of the folder, restore and new-company dialogs: the directories of
// the computer, one selected at a time.
class TDirectoryTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TDirectoryTree(QWidget *parent = nullptr);

    // The selected directory with a final "/"; empty when none is selected.
    QString SelectedDirectory() const;
    // Selects Path (shown and scrolled to); false when it is not a directory.
    bool SelectDirectory(const QString &Path);

signals:
    void directoryChanged(const QString &Directory);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFileSystemModel *m_model;
};
