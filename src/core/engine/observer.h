#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::engine {

// The job pages; the numbers are those of the protocol panes (ProtocolPane).
enum class Page { Backup = 1, Restore = 2, Transfer = 3 };

// The list boxes of a job page: "Copy", "Replace" and "Delete" on the backup and restore
// pages, "Copy" and "Move" on the transfer page.
enum class Box { Copy, Replace, Delete, Move };

// How a collection or an execution ended.
enum class JobEnd {
    NotStarted,   // a backup or restore collection of a task without entries: nothing happened
    WorkFound,    // a collection found work: the page offers its Start button
    NothingToDo,  // a collection found nothing: it ended through StopBackupClick (fullstop set)
    Stopped,      // a stop request was seen: the job ended through EndJob, without a closing line
    Completed,    // an execution wrote its closing line
};

// What a running job reports. All calls come from the thread that runs the job, in the order
// in which the job does things; they carry data, never widget formatting. An implementation
// must return quickly and must not call back into the engine, except RequestStop(). Every
// method has an empty default, so an observer overrides only what it shows.
class JobObserver {
public:
    virtual ~JobObserver() = default;

    // A protocol line for the page's pane: the time stamp (taken when the line was written),
    // a TAB and the text (protocol::FormatLine). The pane inserts it as its new first line.
    virtual void ProtocolLine(Page page, const std::string& line);
    // The page's pane is emptied (a collection starts).
    virtual void ProtocolCleared(Page page);
    // The pane should bring its newest line into view.
    virtual void ProtocolScrolled(Page page);
    // A failure line was just written: the page's "Protocol" box turns yellow.
    virtual void Failure(Page page);
    // The page's "Protocol" box goes back to the window colour (a backup or restore collection
    // starts; the transfer collection leaves the colour alone).
    virtual void FailureCleared(Page page);

    // The page's progress bar: position and maximum (sent when either changes).
    virtual void Progress(Page page, std::int64_t position, std::int64_t maximum);
    // Panel 1 to 5 of the status bar gets a text (empty: cleared). Panels 4 and 5 carry the speed
    // and the time left during an execution.
    virtual void StatusPanel(int panel, const std::string& text);
    // The caption of a list box's group box ("Copy (3 MB)", "Delete", ...).
    virtual void Caption(Page page, Box box, const std::string& caption);
    // A list box gets its items, in list order (an empty list empties it).
    virtual void ListFilled(Page page, Box box, std::vector<std::string> items);
    // An item is done: the list box drops the first item equal to it (under the platform's path
    // comparison). Items are done in list order, so it is almost always the first item.
    virtual void ItemDone(Page page, Box box, std::string_view item);

    // EndJob ran (also through StopBackupClick): the three "Protocol" boxes go back to the
    // window colour, all Start and Stop buttons are hidden and closing is allowed again.
    virtual void JobStopped();
    // ResetJobView ran: the backup and restore pages' captions go back to "Delete", "Copy",
    // "Replace", their list boxes are emptied and their progress bars set to 0, the status
    // panels 1 to 5 are emptied; the window shows its tabs and "Collect Files" buttons again
    // (by the task's kind) and hides the Stop buttons.
    virtual void ViewReset();

    // The collection or execution has returned; `end` says how.
    virtual void JobEnded(Page page, JobEnd end);
};

}  // namespace corvane::engine
