// Drives a backup through the window, as a user would with "Collect Files" and "Start Backup",
// and measures it: the wall time of the collection and the execution, and the longest time the
// window's event loop went without running (a 10 ms timer that notes the gaps between its
// ticks). With --headless it runs the same job on the engine alone, on a thread beside an
// event loop that does nothing but measure its own gaps: what the machine costs the loop.
//
//   corvane-window-bench [--headless] [--screens DIR] TASK.cvd
//
// Prints one line: collect_ms=... execute_ms=... total_ms=... max_gap_ms=... (and when the
// longest gap came, how many gaps were over 50 ms, how many ticks there were), and the CPU
// time of the job: the window's thread alone (gui_cpu_ms) and the whole process (cpu_ms).
// --screens DIR takes screenshots of the X display (ImageMagick's import) while the backup is
// reviewed, in the middle of the execution and after it; only for runs under an X server, and
// not for measuring (the screenshots cost the machine time).

#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/sync_engine.h"
#include "gui/backuppage.h"
#include "gui/dialogs.h"
#include "gui/jobcontroller.h"
#include "gui/listbox.h"
#include "gui/mainwindow.h"
#include "tasks/definitionfile.h"

using namespace corvane;

namespace {

// Answers Yes to the question before the backup; no other dialog is expected.
class YesDialogs final : public gui::Dialogs {
public:
    QMessageBox::StandardButton message(QWidget*, const gui::MessageRequest& request) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return QMessageBox::Yes;
    }
    QString saveFileName(QWidget*, const gui::SaveFileRequest&) override { return {}; }
    std::optional<QString> inputText(QWidget*, const gui::InputRequest&) override { return {}; }
    bool print(QWidget*, QPrinter&) override { return false; }
    int exec(QDialog&) override { return 0; }
};

// CPU time in milliseconds: of the calling thread, and of the whole process.
qint64 ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_usec / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The CPU time spent since Start(), of the window's thread and of the process.
class CpuMeter {
public:
    void Start() {
        m_thread = ThreadCpuMs();
        m_process = ProcessCpuMs();
    }
    QString Text() const {
        return QStringLiteral("gui_cpu_ms=%1 cpu_ms=%2")
            .arg(ThreadCpuMs() - m_thread)
            .arg(ProcessCpuMs() - m_process);
    }

private:
    qint64 m_thread = 0;
    qint64 m_process = 0;
};

// The gaps between the ticks of a 10 ms timer: how long the event loop was kept from running.
class GapMeter {
public:
    GapMeter() {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceTick.restart();
            if (gap > m_max) {
                m_max = gap;
                m_maxAt = m_sinceStart.elapsed();
            }
            if (gap > 50) ++m_over50;
            ++m_ticks;
        });
    }
    void Start() {
        m_sinceTick.start();
        m_sinceStart.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    QString Text() const {
        return QStringLiteral("max_gap_ms=%1 max_gap_at_ms=%2 gaps_over_50ms=%3 ticks=%4")
            .arg(m_max)
            .arg(m_maxAt)
            .arg(m_over50)
            .arg(m_ticks);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    QElapsedTimer m_sinceStart;
    qint64 m_max = 0;
    qint64 m_maxAt = 0;
    qint64 m_over50 = 0;
    qint64 m_ticks = 0;
};

// The engine alone on a thread of its own, while an event loop that does nothing else is
// measured: what the machine itself costs the loop.
int Headless(int argc, char* argv[], const std::string& file) {
    const tasks::DefinitionRead read = tasks::ReadDefinitionFile(file);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.error->c_str());
        return 2;
    }
    QCoreApplication app(argc, argv);
    GapMeter meter;
    CpuMeter cpu;
    qint64 collect = 0;
    qint64 total = 0;
    std::thread worker;
    QTimer::singleShot(500, [&] {
        meter.Start();
        cpu.Start();
        worker = std::thread([&] {
            engine::JobObserver quiet;
            engine::SyncEngine engine(quiet);
            QElapsedTimer clock;
            clock.start();
            const engine::JobEnd found = engine.CollectBackup(read.task);
            collect = clock.elapsed();
            if (found == engine::JobEnd::WorkFound) {
                engine.RunBackup();
            }
            total = clock.elapsed();
            QMetaObject::invokeMethod(
                &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        });
    });
    QCoreApplication::exec();
    worker.join();
    meter.Stop();
    std::printf("collect_ms=%lld execute_ms=%lld total_ms=%lld %s %s\n",
                static_cast<long long>(collect), static_cast<long long>(total - collect),
                static_cast<long long>(total), qPrintable(meter.Text()), qPrintable(cpu.Text()));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setlocale(LC_ALL, "");
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    bool headless = false;
    QString screens;
    QString task;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--headless"))
            headless = true;
        else if (args[i] == QLatin1String("--screens") && i + 1 < args.size())
            screens = args[++i];
        else
            task = args[i];
    }
    if (task.isEmpty()) {
        std::fprintf(stderr, "usage: corvane-window-bench [--headless] [--screens DIR] TASK.cvd\n");
        return 2;
    }
    if (headless) return Headless(argc, argv, task.toStdString());

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // For screenshots the real dialogs are shown (and answered Yes a moment later).
    YesDialogs yes;
    gui::QtDialogs real;
    gui::Dialogs& dialogs = screens.isEmpty() ? static_cast<gui::Dialogs&>(yes) : real;
    gui::MainWindow window(dialogs);
    window.StartUp(task);
    window.resize(1280, 960);
    window.show();
    window.pageControl()->setCurrentWidget(window.backupPage());

    auto screenshot = [&](const char* name) {
        if (screens.isEmpty()) return;
        QProcess::startDetached(
            QStringLiteral("/usr/bin/import"),
            {QStringLiteral("-window"), QStringLiteral("root"),
             screens + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")});
    };

    GapMeter meter;
    CpuMeter cpu;

    QElapsedTimer clock;
    qint64 collect = 0;
    bool executing = false;
    bool midShot = false;
    int reviewed = 0;
    QTimer middle;
    middle.setInterval(250);
    QObject::connect(&middle, &QTimer::timeout, [&] {
        gui::ListBox* list = window.backupPage()->copyList();
        if (executing && !midShot && list->count() > 0 && list->count() < reviewed / 2) {
            midShot = true;
            screenshot("running");
        }
    });

    QObject::connect(window.jobController(), &gui::JobController::finished, [&] {
        if (!executing) {
            collect = clock.elapsed();
            reviewed = window.backupPage()->copyList()->count();
            if (!screens.isEmpty()) {
                meter.Stop();
                QTimer::singleShot(500, [&] { screenshot("review"); });
                // The screenshot reads the display; give it a moment before the start.
                QTimer::singleShot(1500, [&] {
                    executing = true;
                    middle.start();
                    clock.restart();
                    collect = 0;
                    QTimer::singleShot(1000, [&] { screenshot("question"); });
                    QTimer::singleShot(2500, [&] {
                        if (auto* box =
                                qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                            box->button(QMessageBox::Yes)->click();
                    });
                    window.onStartBackup();
                });
                return;
            }
            executing = true;
            window.onStartBackup();
            return;
        }
        const qint64 total = clock.elapsed();
        meter.Stop();
        middle.stop();
        std::printf("collect_ms=%lld execute_ms=%lld total_ms=%lld %s %s\n",
                    static_cast<long long>(collect), static_cast<long long>(total - collect),
                    static_cast<long long>(total), qPrintable(meter.Text()),
                    qPrintable(cpu.Text()));
        std::fflush(stdout);
        // The window repaints after the last events; the picture waits for that.
        QTimer::singleShot(screens.isEmpty() ? 0 : 1000, [&] { screenshot("done"); });
        QTimer::singleShot(screens.isEmpty() ? 0 : 3000, [&] { QApplication::quit(); });
    });

    // The job starts once the window has settled: its start-up (first paint, the folder trees'
    // icons) is not the job's. Settled: no tick of a 10 ms timer came more than 20 ms late for
    // 300 ms (or 10 s have passed).
    QTimer settle;
    settle.setInterval(10);
    QElapsedTimer sinceSettleTick;
    QElapsedTimer calm;
    QElapsedTimer waited;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (sinceSettleTick.restart() > 20) calm.restart();
        if (calm.elapsed() < 300 && waited.elapsed() < 10000) return;
        settle.stop();
        meter.Start();
        cpu.Start();
        clock.start();
        if (!window.onCollectBackup()) {
            std::fprintf(stderr, "the task has no entries\n");
            QApplication::exit(2);
        }
    });
    sinceSettleTick.start();
    calm.start();
    waited.start();
    settle.start();
    return QApplication::exec();
}
