#pragma once

#include "engine/observer.h"
#include "gui/widgets.h"

#include <string>
#include <vector>

class QGroupBox;
class QProgressBar;
class QToolButton;

namespace corvane::gui {

class JobPage;
class ListBox;
class MainWindow;
class ProtocolEdit;
struct JobEvent;

// The job pages' side of a job: applies the engine's events to the controls of the three job
// pages and the status bar, and holds the view effects of the handlers (what is shown, hidden,
// emptied and coloured when a job starts, stops and comes to rest).
class JobView {
public:
    explicit JobView(MainWindow& window) : m_window(window) {}

    void Apply(JobEvent& event);

    // "Collect Files": the page's Stop button, the other tabs hidden, the page emptied. A
    // scheduled collection leaves the "Schedule" tab alone, as the pass is watched and stopped
    // from there.
    void CollectionStarted(engine::JobKind page, bool scheduled = false);
    // A Start button: it is hidden, and so are the tabs of the other pages.
    void ExecutionStarted(engine::JobKind page, bool scheduled = false);
    // A job stopped: no failure colour, no Start or Stop button; a stopped transfer
    // leaves no list or bar behind either.
    void Stopped();
    // The pages at rest, by the task's kind (the engine discarded its work).
    void Reset();
    // While a job runs, no "Collect Files" button can be used.
    void SetBusy(bool busy);

    ProtocolEdit* pane(engine::JobKind page) const;
    QGroupBox* protocolGroup(engine::JobKind page) const;
    QProgressBar* bar(engine::JobKind page) const;
    ListBox* list(engine::JobKind page, engine::WorkKind box) const;
    QGroupBox* group(engine::JobKind page, engine::WorkKind box) const;
    QToolButton* collectButton(engine::JobKind page) const;
    QToolButton* startButton(engine::JobKind page) const;
    QToolButton* stopButton(engine::JobKind page) const;

    // The page that shows a job, and its lists.
    JobPage* page(engine::JobKind job) const;
    std::vector<engine::WorkKind> ListsOf(engine::JobKind job) const;

private:
    void ClearPanels();
    // The headings of the backup or restore page's lists at rest: "Delete", "Copy", "Replace".
    void ResetHeadings(engine::JobKind page);
    void SetStatus(StatusField field, const std::string& text);

    MainWindow& m_window;
};

// Sets a progress bar as the engine counts: a position beyond the maximum shows a full bar,
// a maximum of 0 an empty one.
void SetProgress(QProgressBar* bar, std::int64_t position, std::int64_t maximum);

}  // namespace corvane::gui
