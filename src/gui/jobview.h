#pragma once

#include "engine/observer.h"

class QGroupBox;
class QProgressBar;
class QToolButton;

namespace corvane::gui {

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
    void CollectionStarted(engine::Page page, bool scheduled = false);
    // A Start button: it is hidden, and so are the tabs of the other pages.
    void ExecutionStarted(engine::Page page, bool scheduled = false);
    // EndJob's view effects: no failure colour, no Start or Stop button; a stopped transfer
    // leaves no list or bar behind either.
    void Stopped();
    // ResetJobView's view effects: the pages at rest, by the task's kind.
    void Reset();
    // While a job runs, no "Collect Files" button can be used.
    void SetBusy(bool busy);

    ProtocolEdit* pane(engine::Page page) const;
    QGroupBox* protocolGroup(engine::Page page) const;
    QProgressBar* bar(engine::Page page) const;
    ListBox* list(engine::Page page, engine::Box box) const;
    QGroupBox* group(engine::Page page, engine::Box box) const;
    QToolButton* collectButton(engine::Page page) const;
    QToolButton* startButton(engine::Page page) const;
    QToolButton* stopButton(engine::Page page) const;

private:
    void ClearPanels();

    MainWindow& m_window;
};

// Sets a progress bar as the engine counts: a position beyond the maximum shows a full bar,
// a maximum of 0 an empty one.
void SetProgress(QProgressBar* bar, std::int64_t position, std::int64_t maximum);

}  // namespace corvane::gui
