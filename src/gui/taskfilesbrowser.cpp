/*
 * Lists the definition files of one folder and renames a file when its name is edited in place,
 * and connects that list to the main window. setFolder or refresh reads the folder, keeps the
 * names IsListed accepts, sorts them with NaturalLess and stores each file's full path beside its
 * name; Rename and selectedPath read that path back. m_filling is set while the code itself writes
 * item text, so only a user's edit reaches Rename. The window opens a task on a click and follows
 * renames of the open task's file.
 */
#include "gui/taskfilesbrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStandardItemModel>
#include <QToolButton>
#include <algorithm>

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"

namespace corvane::gui {
namespace {

// Each row keeps its file's full path under this role, apart from the shown name, so the old path
// is still there when Rename reads it after an edit.
constexpr int kPathRole = Qt::UserRole + 1;

QIcon DefinitionFileIcon() {
    static const QIcon icon(QStringLiteral(":/branding/corvane-definition.svg"));
    return icon;
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// File names as a person reads them: "task 2" before "task 10", letter case aside; names that
// differ in case only come in a fixed order.
bool NaturalLess(const QString& a, const QString& b) {
    // Walks both names side by side, comparing a run of digits in each as a number and any other
    // pair of characters after case folding: for "task 2" and "task 10" the letters and blank
    // match, then "2" has fewer digits than "10", so "task 2" comes first.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            QStringView numberA = QStringView(a).sliced(i, endA - i);
            QStringView numberB = QStringView(b).sliced(j, endB - j);
            // Leading zeros go, but one digit always stays: "007" compares as "7" and "0" stays
            // "0". With equal digit counts, comparing the digits as text orders them as numbers.
            while (numberA.size() > 1 && numberA.front() == QLatin1Char('0'))
                numberA = numberA.sliced(1);
            while (numberB.size() > 1 && numberB.front() == QLatin1Char('0'))
                numberB = numberB.sliced(1);
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
            if (const int order = numberA.compare(numberB); order != 0) return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a[i].toCaseFolded();
        const QChar foldedB = b[j].toCaseFolded();
        if (foldedA != foldedB) return foldedA < foldedB;
        ++i;
        ++j;
    }
    // When one name runs out first, the one with fewer characters left comes first, so "task"
    // precedes "task 1". A full tie falls back to exact comparison: "a01" precedes "a1", and
    // "Task" precedes "task".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

}  // namespace

DefinitionFileList::DefinitionFileList(const QString& name, QWidget* parent)
    : QListView(parent), m_model(new QStandardItemModel(this)) {
    setObjectName(name);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setIconSize(QSize(16, 16));
    // itemChanged also fires when refresh fills the model or Rename puts an old name back;
    // m_filling keeps those from being taken for a rename.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_filling) Rename(item);
    });
}

bool DefinitionFileList::IsListed(const QFileInfo& item) {
    if (item.isDir()) return true;
    const QString name = item.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "week.1.cvd" is listed, "week.CVD" and "week.cvd.bak" are not.
    return dot >= 0 && name.mid(dot) == QLatin1String(".cvd");
}

void DefinitionFileList::setFolder(const QString& folder) {
    m_folder = folder;
    refresh();
}

void DefinitionFileList::refresh() {
    // The selection is kept by file name because clear() drops it; the same name is selected again
    // if it is still listed.
    const QString selected = QFileInfo(selectedPath()).fileName();
    m_filling = true;
    m_model->clear();
    // An empty folder name would read the working folder.
    if (!m_folder.isEmpty()) {
        // Without QDir::Hidden the hidden files stay out; folders are not listed at all.
        QFileInfoList items =
            QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const QFileInfo& item) { return !IsListed(item); }),
                    items.end());
        std::sort(items.begin(), items.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return NaturalLess(a.fileName(), b.fileName());
        });
        for (const QFileInfo& item : items) {
            auto* row = new QStandardItem(DefinitionFileIcon(), item.fileName());
            row->setData(QDir::toNativeSeparators(item.absoluteFilePath()), kPathRole);
            row->setToolTip(QDir::toNativeSeparators(item.absoluteFilePath()));
            m_model->appendRow(row);
        }
    }
    m_filling = false;
    if (!selected.isEmpty()) selectFile(selected);
}

QStringList DefinitionFileList::fileNames() const {
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) names << m_model->item(row)->text();
    return names;
}

QString DefinitionFileList::selectedPath() const {
    if (!selectionModel()) return {};
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rows.constFirst().data(kPathRole).toString();
}

bool DefinitionFileList::selectFile(const QString& name) {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Matches the shown name exactly, letter case included, and stops at the first match;
        // setCurrentIndex also selects the row.
        if (m_model->item(row)->text() != name) continue;
        const QModelIndex index = m_model->index(row, 0);
        setCurrentIndex(index);
        scrollTo(index);
        return true;
    }
    return false;
}

void DefinitionFileList::Rename(QStandardItem* item) {
    const QString from = item->data(kPathRole).toString();
    const QString oldName = QFileInfo(from).fileName();
    const QString newName = item->text();
    if (newName == oldName) return;
    QString reason;
    // Empty names, "." and ".." and names that hold a separator are refused without touching the
    // disk.
    if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String("..") ||
        newName.contains(QLatin1Char('/')) || newName.contains(QDir::separator()))
        reason = QStringLiteral("not a valid file name");
    const QString to =
        QDir::toNativeSeparators(QFileInfo(from).absolutePath() + QLatin1Char('/') + newName);
    if (reason.isEmpty()) {
        // QFile::rename never replaces an existing file.
        QFile file(from);
        if (!file.rename(to)) reason = file.errorString();
    }
    if (!reason.isEmpty()) {
        // The old text goes back under m_filling, so restoring it does not start another rename.
        m_filling = true;
        item->setText(oldName);
        m_filling = false;
        emit renameFailed(
            QStringLiteral("\"%1\" cannot be renamed to \"%2\": %3").arg(oldName, newName, reason));
        return;
    }
    // fileRenamed goes out before the rows are rebuilt, so the window already holds the new path.
    emit fileRenamed(from, to);
    // The new name takes its place in the order, or leaves the list when it is no task file.
    refresh();
    // refresh could not keep the selection, since the edited row still held the old path;
    // selecting by the new name restores it when that name is listed.
    selectFile(newName);
}

void MainWindow::ConnectTaskFilesBrowser() {
    DefinitionFileList* list = m_taskPage->taskFilesList();
    connect(list, &QListView::clicked, this, &MainWindow::onTaskFileClicked);
    connect(list, &DefinitionFileList::renameFailed, this,
            [this](const QString& text) { m_dialogs.error(this, text); });
    // The open task keeps its file under the new name: "Save as..." and "Schedule" must not
    // bring back the old one.
    connect(list, &DefinitionFileList::fileRenamed, this,
            [this](const QString& from, const QString& to) {
                // Only a rename of the open task's own file changes the document's path; the paths
                // compare as exact strings.
                if (FromUtf8(m_document.path()) == from) m_document.SetPath(ToUtf8(to));
            });
}

void MainWindow::onTaskFileClicked() {
    const QString path = m_taskPage->taskFilesList()->selectedPath();
    if (path.isEmpty()) return;
    // The open task is asked to be left before anything is read; when that is refused, nothing
    // else happens.
    if (!MayLeaveTask()) return;
    const bool loaded = OpenTaskFile(path);
    onStopJob();
    // A file that could not be read whole is open as a new, changed task without a file
    // (OpenTaskFile says so): it is neither unchanged nor ready for the schedule.
    if (loaded) m_document.SetModified(false);
    // The job pages are cleared and the three start buttons hidden whether or not the file loaded;
    // only a loaded file brings Schedule back.
    ClearJobPages();
    m_backupPage->startButton()->hide();
    m_restorePage->startButton()->hide();
    m_transferPage->startButton()->hide();
    if (loaded) m_taskPage->scheduleButton()->show();
}

}  // namespace corvane::gui
