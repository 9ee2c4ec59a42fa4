#pragma once

#include <QListView>

class QFileInfo;
class QStandardItem;
class QStandardItemModel;

namespace corvane::gui {

// ShellListView1: the definition files (*.cvd) of one folder, sorted by name, hidden files
// left out. Names are edited in place (F2, or a click on the selected file) and the file is
// renamed. The list is read when its folder is set and when refresh() asks; it does not watch
// the folder.
class DefinitionFileList : public QListView {
    Q_OBJECT
public:
    explicit DefinitionFileList(const QString& name, QWidget* parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    // Reads the folder again; the selected file stays selected while it is listed.
    void refresh();

    // The listed names, top to bottom.
    QStringList fileNames() const;
    // The full path of the selected file; empty when none is selected.
    QString selectedPath() const;
    // Selects the listed file of that name; false when it is not listed.
    bool selectFile(const QString& name);

    // Whether an item of the folder may be listed. A folder may; a
    // file only when its extension, from the last "." of its name, is ".cvd" exactly (letter
    // case counts).
    static bool IsListed(const QFileInfo& item);

signals:
    // A file was renamed in place.
    void fileRenamed(const QString& fromPath, const QString& toPath);
    // A rename in place failed; the old name stays. `text` says which and why.
    void renameFailed(const QString& text);

private:
    void Rename(QStandardItem* item);

    QStandardItemModel* m_model;
    QString m_folder;
    bool m_filling = false;
};

}  // namespace corvane::gui
