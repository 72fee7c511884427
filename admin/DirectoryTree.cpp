/*
 * Shows the computer's directories as a one-column tree over a read-only file system model, and
 * signals each change of the current directory as a normalised path. The model fills in the
 * background, so a row can still move after SelectDirectory returns. The tree therefore scrolls to
 * the current row again whenever a directory has loaded and when the widget is shown.
 */
#include "admin/DirectoryTree.h"

#include "core/mainwindow/StartUp.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QShowEvent>

TDirectoryTree::TDirectoryTree(QWidget *parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Column 0 is the name; the other columns of the model are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_model->sort(0);
    setSortingEnabled(false);
    // Directories are read in the background: the selection is brought into view once its
    // parent's children are there.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // This has to come after setModel, which gives the view a new selection model; a connection to
    // the earlier one would stay silent.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &) { emit directoryChanged(SelectedDirectory()); });
}

QString TDirectoryTree::SelectedDirectory() const
{
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return QString();
    return NormaliseFolder(m_model->filePath(i));
}

void TDirectoryTree::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    // The selection made before the tree had its size is brought into view now.
    if (currentIndex().isValid())
        QMetaObject::invokeMethod(
            this, [this] { scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter); },
            Qt::QueuedConnection);
}

bool TDirectoryTree::SelectDirectory(const QString &Path)
{
    const QFileInfo fi(Path);
    // A blank path, a file or a missing directory leaves the selection as it was.
    if (Path.trimmed().isEmpty() || !fi.isDir())
        return false;
    const QModelIndex i = m_model->index(fi.absoluteFilePath());
    if (!i.isValid())
        return false;
    setCurrentIndex(i);
    expand(i);
    scrollTo(i, QAbstractItemView::PositionAtCenter);
    return true;
}
