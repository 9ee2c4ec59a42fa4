/*
 * Drives the Task page's folder trees and lists through QTest as a user would. A folder path is
 * first turned into an index of the tree's QFileSystemModel, and its parents are expanded so that
 * the row exists in the view. The row is then made current, or clicked at the centre of its visual
 * rectangle. Each function that looks up a folder returns false, or an empty list, when the tree
 * does not know it.
 */
#include "support/editing.h"

#include <QDir>
#include <QFileSystemModel>
#include <QListWidget>
#include <QTest>

#include "gui/mainwindow.h"
#include "gui/widgets.h"

namespace corvane::test {
namespace {

// The index is invalid when the model is not a QFileSystemModel or does not know the path;
// separators are turned into '/' first, the form the model indexes by.
QModelIndex FolderIndex(const gui::FolderTree& tree, const QString& folder) {
    const auto* model = qobject_cast<const QFileSystemModel*>(tree.model());
    return model ? model->index(QDir::fromNativeSeparators(folder)) : QModelIndex();
}

// It walks from the nearest parent up to the root, since a row only has a place in the view when
// every ancestor is expanded.
void ExpandParents(gui::FolderTree& tree, const QModelIndex& index) {
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree.expand(parent);
}

}  // namespace

bool ShowForEditing(gui::MainWindow& window) {
    window.resize(1200, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool SelectFolder(gui::FolderTree& tree, const QString& folder) {
    const QModelIndex index = FolderIndex(tree, folder);
    if (!index.isValid()) return false;
    ExpandParents(tree, index);
    tree.setCurrentIndex(index);
    return true;
}

bool ClickFolder(gui::FolderTree& tree, const QString& folder, Qt::MouseButton button) {
    const QModelIndex index = FolderIndex(tree, folder);
    if (!index.isValid()) return false;
    ExpandParents(tree, index);
    // Scrolling brings the row into the viewport; if it still has no valid rectangle, nothing is
    // clicked and false is returned.
    tree.scrollTo(index);
    const QRect rect = tree.visualRect(index);
    if (!rect.isValid()) return false;
    QTest::mouseClick(tree.viewport(), button, {}, rect.center());
    return true;
}

void ClickLine(QListWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
}

QStringList ShownSubfolders(const gui::FolderTree& tree, const QString& folder) {
    const QModelIndex parent = FolderIndex(tree, folder);
    QStringList names;
    // A collapsed folder shows no subfolders, so an empty list is returned; rowCount counts only
    // the rows the model has loaded.
    if (!parent.isValid() || !tree.isExpanded(parent)) return names;
    for (int row = 0; row < tree.model()->rowCount(parent); ++row)
        names << tree.model()->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

QString MakeFolder(const QString& path) {
    QDir().mkpath(path);
    return QDir::toNativeSeparators(path);
}

void ClickThroughWindow(QWidget& widget, const QPoint& point) {
    QWidget* top = widget.window();
    // The click goes to the top-level QWindow at the point mapped into its coordinates, so Qt
    // delivers it to whichever widget is topmost there, not necessarily `widget`.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget.mapTo(top, point));
}

}  // namespace corvane::test
