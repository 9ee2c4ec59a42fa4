#pragma once

// Driving the Task page's editor as a user does: folders chosen in the trees, clicks on lines.

#include <QString>

class QListWidget;
class QPoint;
class QWidget;

namespace corvane::gui {
class FolderTree;
class MainWindow;
}  // namespace corvane::gui

namespace corvane::test {

// Shows the window at a size that lays out every control of the Task page, and waits until it
// is on screen.
bool ShowForEditing(gui::MainWindow& window);

// Makes the folder the tree's current item as a click on it would (its parents expanded).
// Returns false when the tree does not know the folder.
bool SelectFolder(gui::FolderTree& tree, const QString& folder);

// Clicks the folder's line in the tree with the given mouse button.
bool ClickFolder(gui::FolderTree& tree, const QString& folder,
                 Qt::MouseButton button = Qt::LeftButton);

// Clicks line `row` of a list.
void ClickLine(QListWidget& list, int row);

// The names of the subfolders the tree shows below `folder`, sorted.
QStringList ShownSubfolders(const gui::FolderTree& tree, const QString& folder);

// Makes a folder (and its parents) and returns its path in native form.
QString MakeFolder(const QString& path);

// A mouse click that goes through the window system at a point of `widget`, so that it lands
// on whatever widget is on top there.
void ClickThroughWindow(QWidget& widget, const QPoint& point);

}  // namespace corvane::test
