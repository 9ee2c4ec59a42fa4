#pragma once

// Helpers for the tests of the job pages: task files and folder trees on disk, the protocol's
// messages, and a gate that holds the worker at a chosen moment of a job.

#include "engine/observer.h"
#include "gui/mainwindow.h"
#include "support/tempdir.h"
#include "tasks/task.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QGroupBox;
class QWidget;

namespace corvane::test {

// Holds the worker thread at the n-th item done in a list box until Release(): the job is
// then in the middle of its step, with the item before it done and reported.
class Gate : public engine::JobObserver {
public:
    Gate(engine::WorkKind work, int nth) : m_box(work), m_nth(nth) {}
    ~Gate() override { Release(); }

    void ItemDone(engine::JobKind page, engine::WorkKind box, std::string_view item) override;
    bool held() const { return m_held.load(); }
    void Release();

private:
    engine::WorkKind m_box;
    int m_nth;
    int m_seen = 0;
    std::atomic<bool> m_held{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// A path below a temporary folder, as a QString.
QString Path(const TempDir& dir, const char* relative);
// Writes a file (and its folders) with `text`.
void Put(const TempDir& dir, const char* relative, const QByteArray& text);
bool Exists(const TempDir& dir, const char* relative);
QByteArray Content(const TempDir& dir, const char* relative);

// Writes a definition file into `dir` and opens it in the window, as a user does.
void OpenTask(gui::MainWindow& window, const TempDir& dir, int kind, const tasks::Entries& entries);

// The messages of a protocol pane (what follows each line's TAB), top line first.
QStringList Messages(const QStringList& paneLines);

// Sorted copies, for lists whose order is the walk's.
QStringList Sorted(QStringList lines);

// Whether a tab of the window's page control is shown.
bool TabShown(const gui::MainWindow& window, QWidget* page);

}  // namespace corvane::test
