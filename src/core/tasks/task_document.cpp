/*
 * Holds the open task, its file path and its unsaved-changes flag, and calls every listener after
 * each change. The title, kind, path and flag setters return early on an equal value and so
 * announce nothing. Entry edits always announce. All entry edits except ClearEntries also set the
 * modified flag. SetTask and ClearEntries leave the flag to the caller's SetModified.
 */
#include "tasks/task_document.h"

#include <utility>

namespace corvane::tasks {

void TaskDocument::SetTask(Task task) {
    m_task = std::move(task);
    Changed();
}

void TaskDocument::SetTitle(std::string title) {
    if (title == m_task.title) return;
    m_task.title = std::move(title);
    Changed();
}

void TaskDocument::SetKind(int kind) {
    if (kind == m_task.kind) return;
    m_task.kind = kind;
    Changed();
}

void TaskDocument::AddEntry(Entry entry) {
    m_task.entries.push_back(std::move(entry));
    m_modified = true;
    Changed();
}

void TaskDocument::SetEntryFolders(size_t index, std::string source, std::string target) {
    // at() throws std::out_of_range on a bad index before any field changes, so no listener hears
    // of a failed edit.
    Entry& entry = m_task.entries.at(index);
    entry.source = std::move(source);
    entry.target = std::move(target);
    m_modified = true;
    Changed();
}

void TaskDocument::SetEntryOption(size_t index, std::uint8_t option) {
    m_task.entries.at(index).option = option;
    m_modified = true;
    Changed();
}

void TaskDocument::RemoveEntry(size_t index) {
    m_task.entries.erase(m_task.entries.begin() + static_cast<std::ptrdiff_t>(index));
    m_modified = true;
    Changed();
}

void TaskDocument::ClearEntries() {
    if (m_task.entries.empty()) return;
    m_task.entries.clear();
    Changed();
}

void TaskDocument::SetPath(std::string path) {
    if (path == m_path) return;
    m_path = std::move(path);
    Changed();
}

void TaskDocument::SetModified(bool modified) {
    if (modified == m_modified) return;
    m_modified = modified;
    Changed();
}

void TaskDocument::Subscribe(Listener listener) {
    m_listeners.push_back(std::move(listener));
}

void TaskDocument::Changed() {
    for (const Listener& listener : m_listeners) listener();
}

}  // namespace corvane::tasks
