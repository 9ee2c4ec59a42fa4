#pragma once

#include "engine/speed.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::engine {

// The three jobs; the numbers are those of their protocols.
enum class JobKind { Backup = 1, Restore = 2, Transfer = 3 };

// The work that a collection finds for an item: "Copy", "Replace" and "Delete" in a backup or
// restore, "Copy" and "Move" in a transfer. Each has a list of items.
enum class WorkKind { Copy, Replace, Delete, Move };

// The steps of an execution, in the order in which a backup or restore takes them (a transfer
// takes CreateFolders, CopyFiles and MoveFiles).
enum class Step { DeleteFiles, CreateFolders, CopyFiles, ReplaceFiles, RemoveFolders, MoveFiles };

// How a collection or an execution ended.
enum class JobEnd {
    NotStarted,   // a backup or restore collection of a task without entries: nothing happened
    WorkFound,    // a collection found work: it can be executed
    NothingToDo,  // a collection found nothing: it ended as a cancelled job (stop flag set)
    Stopped,      // a stop request was seen: the job ended as stopped, without a closing line
    Completed,    // an execution wrote its closing line
};

// What a collection found, in files and megabytes, for its summary.
struct CollectionTotals {
    std::int64_t sourceFiles = 0;
    std::int64_t sourceMegabytes = 0;
    std::int64_t targetFiles = 0;
    std::int64_t targetMegabytes = 0;
    // The files that the execution carries across (copies and replacements, or copies and
    // moves), and their megabytes: the scale of its progress and time left.
    std::int64_t filesToCarry = 0;
    std::int64_t megabytesToCarry = 0;
    // Megabytes of each list of a backup or restore (a transfer leaves them 0).
    std::int64_t copyMegabytes = 0;
    std::int64_t replaceMegabytes = 0;
    std::int64_t deleteMegabytes = 0;
};

// The items of a list as the engine holds them: their number, and each one's text made when
// it is asked for.
class ListItems {
public:
    virtual ~ListItems() = default;
    virtual size_t Count() const = 0;
    virtual std::string Item(size_t index) const = 0;
    // Every item's text, in list order.
    std::vector<std::string> All() const;
};

// Items held as texts already; without texts, an empty list.
class TextItems final : public ListItems {
public:
    TextItems() = default;
    explicit TextItems(const std::vector<std::string>& texts) : m_texts(&texts) {}
    size_t Count() const override { return m_texts ? m_texts->size() : 0; }
    std::string Item(size_t index) const override { return (*m_texts)[index]; }

private:
    const std::vector<std::string>* m_texts = nullptr;
};

// What a running job reports. All calls come from the thread that runs the job, in the order
// in which the job does things; they carry what happened to the job, and job_texts.h turns them
// into the system's texts. An implementation must return quickly and must not call back into
// the engine, except RequestStop(). Every method has an empty default, so an observer overrides
// only what it uses.
class JobObserver {
public:
    virtual ~JobObserver() = default;

    // A collection begins: its protocol, its lists and the figures of the job before start
    // afresh.
    virtual void CollectionBegun(JobKind job);
    // A line of the job's protocol: the time stamp (taken when the line was written), a '\t' and
    // the text (protocol::FormatLine). Lines come oldest first.
    virtual void ProtocolLine(JobKind job, const std::string& line);
    // An item (a file or a folder) could not be handled: `path` and the system's `reason` (may
    // be empty). Its protocol line has just been written.
    virtual void ItemFailed(JobKind job, std::string_view path, std::string_view reason);

    // How far the job is: position and maximum (sent when either changes).
    virtual void Progress(JobKind job, std::int64_t position, std::int64_t maximum);
    // What the collection found, once it has walked every entry.
    virtual void TotalsFound(JobKind job, const CollectionTotals& totals);
    // Speed and time left of the execution's copies, replacements and moves so far.
    virtual void SpeedMeasured(JobKind job, const SpeedReading& reading);
    // An execution's step begins, and ends.
    virtual void StepBegun(JobKind job, Step step);
    virtual void StepEnded(JobKind job, Step step);

    // A list gets its items, in list order (none: the list is empty). The items' texts are made
    // as they are asked for and only during the call: an observer that shows no lists costs
    // nothing, however long they are.
    virtual void ListContents(JobKind job, WorkKind work, const ListItems& items);
    // An item is done: it leaves its list, the first item equal to it (under the platform's
    // path comparison). Items are done in list order, so it is almost always the first item.
    virtual void ItemDone(JobKind job, WorkKind work, std::string_view item);

    // The job was stopped (or cancelled): no job is running or waiting to be started now.
    virtual void JobStopped();
    // All lists of all jobs were emptied and their figures discarded: nothing is collected.
    virtual void WorkDiscarded();

    // The collection or execution has returned; `end` says how.
    virtual void JobEnded(JobKind job, JobEnd end);
};

}  // namespace corvane::engine
