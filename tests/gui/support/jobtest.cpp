/*
 * Helpers for the job tests. Gate blocks the worker thread inside ItemDone on a condition variable
 * until Release sets its flag. The file helpers turn TempDir paths into QStrings and write or read
 * through WriteBytes and ReadBytes. Messages keeps what follows the tab of each protocol line.
 */
#include "support/jobtest.h"

#include "gui/convert.h"
#include "support/guitest.h"
#include "tasks/definitionfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace corvane::test {

void Gate::ItemDone(engine::JobKind, engine::WorkKind box, std::string_view) {
    // Only items of the gated box are counted, and only the nth one blocks; with nth 2, the first
    // item passes and the second waits.
    if (box != m_box || ++m_seen != m_nth) return;
    std::unique_lock lock(m_mutex);
    // held is set before waiting, so the test thread can poll held() to learn the worker is
    // stopped.
    m_held.store(true);
    // The predicate covers spurious wakeups and a Release that came before the wait began.
    m_changed.wait(lock, [this] { return m_released; });
}

void Gate::Release() {
    {
        // The flag is set under the lock before the notify, so a waiter cannot miss it; the
        // destructor calls this, so the worker is never left blocked.
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

QString Path(const TempDir& dir, const char* relative) {
    return gui::FromUtf8(dir / relative);
}

void Put(const TempDir& dir, const char* relative, const QByteArray& text) {
    WriteBytes(Path(dir, relative), text);
}

bool Exists(const TempDir& dir, const char* relative) {
    return QFileInfo::exists(Path(dir, relative));
}

QByteArray Content(const TempDir& dir, const char* relative) {
    return ReadBytes(Path(dir, relative));
}

void OpenTask(gui::MainWindow& window, const TempDir& dir, int kind,
              const tasks::Entries& entries) {
    const std::string file = dir / "task.cvd";
    tasks::WriteDefinitionFile(file, {"Test task", kind, entries});
    if (!window.OpenTaskFile(gui::FromUtf8(file))) qFatal("cannot open %s", file.c_str());
    // Marking the document unmodified makes the freshly opened task count as unchanged.
    window.document().SetModified(false);
}

QStringList Messages(const QStringList& paneLines) {
    QStringList messages;
    for (const QString& line : paneLines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // "x\tTask completed" gives "Task completed"; a line with no tab is kept whole behind "<no
        // tab> ", so a comparison shows it.
        messages << (tab < 0 ? QStringLiteral("<no tab> ") + line : line.mid(tab + 1));
    }
    return messages;
}

QStringList Sorted(QStringList lines) {
    lines.sort();
    return lines;
}

bool TabShown(const gui::MainWindow& window, QWidget* page) {
    return window.isPageVisible(page);
}

}  // namespace corvane::test
