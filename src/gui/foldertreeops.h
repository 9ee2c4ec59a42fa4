#pragma once

// Operations of the task editor on its folder trees that the trees themselves do not offer.

#include <QStringList>

namespace corvane::gui {

class FolderTree;

// The folders whose subfolders the tree shows now: every expanded folder, top first.
QStringList ExpandedFolders(const FolderTree& tree);

// Reads the subfolders of the given folders again, keeping the tree's expansion and selection.
// The tree never watches the file system, so this is the only way it learns of folders created
// or removed since it first read them. The reading runs on the model's own thread: the tree
// shows the result a moment later.
void RereadFolders(FolderTree& tree, const QStringList& folders);

// Expands the folder's node so that its subfolders show.
void ExpandFolder(FolderTree& tree, const QString& folder);

}  // namespace corvane::gui
