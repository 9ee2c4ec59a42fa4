#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tasks/task.h"

namespace corvane::tasks {

// The open task: the task itself, the path of its definition file (empty while it has none)
// and whether it has changes that are not saved. Every change is announced to the listeners,
// in the order they subscribed.
class TaskDocument {
public:
    using Listener = std::function<void()>;

    const Task& task() const { return m_task; }
    const Entries& entries() const { return m_task.entries; }
    const std::string& path() const { return m_path; }
    bool modified() const { return m_modified; }

    // Replaces the whole task; path and modification state stay.
    void SetTask(Task task);
    // The title and the kind as the user edits them.
    void SetTitle(std::string title);
    void SetKind(int kind);

    // Entry edits. Each marks the task modified. Indexes must be valid.
    void AddEntry(Entry entry);
    void SetEntryFolders(size_t index, std::string source, std::string target);
    void SetEntryOption(size_t index, std::uint8_t option);
    void RemoveEntry(size_t index);
    // Empties the entries; the modification state stays.
    void ClearEntries();

    // The file the task is in: after reading, saving or renaming it; empty for none.
    void SetPath(std::string path);
    void SetModified(bool modified);

    void Subscribe(Listener listener);

private:
    void Changed();

    Task m_task;
    std::string m_path;
    bool m_modified = false;
    std::vector<Listener> m_listeners;
};

}  // namespace corvane::tasks
