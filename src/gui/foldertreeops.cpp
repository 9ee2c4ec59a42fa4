#include "gui/foldertreeops.h"

#include <QDir>
#include <QFileSystemModel>

#include "gui/widgets.h"

namespace corvane::gui {
namespace {

QFileSystemModel* FileModel(const FolderTree& tree) {
    return qobject_cast<QFileSystemModel*>(tree.model());
}

void CollectExpanded(const FolderTree& tree, const QFileSystemModel& model,
                     const QModelIndex& parent, QStringList& folders) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (!tree.isExpanded(child)) continue;
        folders << model.filePath(child);
        CollectExpanded(tree, model, child, folders);
    }
}

}  // namespace

QStringList ExpandedFolders(const FolderTree& tree) {
    QStringList folders;
    if (const QFileSystemModel* model = FileModel(tree))
        CollectExpanded(tree, *model, tree.rootIndex(), folders);
    return folders;
}

void RereadFolders(FolderTree& tree, const QStringList& folders) {
    QFileSystemModel* model = FileModel(tree);
    if (!model) return;
    // QFileSystemModel offers no call to read a folder again. It does forget what it read of
    // its root folder when the root moves on, and reads a forgotten folder when asked for more.
    // Moving the root through the folders marks each as unread; the empty root (the drives, or
    // the file-system root) and the old root are read at once as the root comes back. The
    // editor's tests cover this.
    QStringList paths;
    for (const QString& folder : folders) paths << QDir::fromNativeSeparators(folder);
    const QString root = model->rootPath();
    for (const QString& path : paths) model->setRootPath(path);
    model->setRootPath(QString());
    model->setRootPath(root);
    for (const QString& folder : paths) {
        const QModelIndex index = model->index(folder);
        if (index.isValid() && model->canFetchMore(index)) model->fetchMore(index);
    }
}

void ExpandFolder(FolderTree& tree, const QString& folder) {
    if (QFileSystemModel* model = FileModel(tree)) {
        const QModelIndex index = model->index(QDir::fromNativeSeparators(folder));
        if (index.isValid()) tree.expand(index);
    }
}

}  // namespace corvane::gui
