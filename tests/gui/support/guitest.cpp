/*
 * Test doubles for the GUI tests. ScriptedDialogs takes the place of every dialog: each call first
 * records the request, then takes the front answer of its queue, falling back to a cancel or
 * default answer when the queue is empty. Tests therefore fill the queues before the action that
 * opens a dialog. TestHome points the home and XDG variables into a temporary folder and puts back
 * the earlier values in its destructor.
 */
#include "support/guitest.h"

#include "gui/convert.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::test {

QMessageBox::StandardButton ScriptedDialogs::message(QWidget*, const gui::MessageRequest& request) {
    messages.push_back(request);
    // Answers are used first in, first out, one per message box.
    if (!messageAnswers.empty()) {
        const auto answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // With no scripted answer, the request's default button is used, or Ok when it has none.
    return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                          : QMessageBox::Ok;
}

QString ScriptedDialogs::saveFileName(QWidget*, const gui::SaveFileRequest& request) {
    saveRequests.push_back(request);
    if (saveAnswers.empty()) return {};
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::inputText(QWidget*, const gui::InputRequest& request) {
    inputRequests.push_back(request);
    // A nullopt entry is consumed and cancels the box, just as an empty queue does.
    if (inputAnswers.empty() || !inputAnswers.front()) {
        if (!inputAnswers.empty()) inputAnswers.pop_front();
        return std::nullopt;
    }
    const QString text = *inputAnswers.front();
    inputAnswers.pop_front();
    return text;
}

bool ScriptedDialogs::print(QWidget*, QPrinter& printer) {
    // The count grows even when the dialog is cancelled, so tests can see that printing was asked
    // for.
    ++printRequests;
    if (printAnswers.empty()) return false;
    auto answer = std::move(printAnswers.front());
    printAnswers.pop_front();
    return answer(printer);
}

int ScriptedDialogs::exec(QDialog& dialog) {
    dialogsShown.push_back(dialog.objectName());
    // 0 is QDialog::Rejected.
    if (dialogAnswers.empty()) return 0;
    auto answer = std::move(dialogAnswers.front());
    dialogAnswers.pop_front();
    return answer(dialog);
}

// The earlier values are saved before the body overwrites them, and the destructor puts them back.
TestHome::TestHome()
    : m_oldHome(qgetenv("HOME")),
      m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldData(qgetenv("XDG_DATA_HOME")) {
    // m_dir is a member, so it is built before this body runs and path() already names the
    // temporary folder.
    qputenv("HOME", QFile::encodeName(path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(file(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral(".local/share"))));
}

TestHome::~TestHome() {
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
}

QString TestHome::path() const { return gui::FromUtf8(m_dir.path()); }

QString TestHome::file(const QString& relative) const {
    return QDir::toNativeSeparators(path() + QLatin1Char('/') + relative);
}

QString TestHome::programFolder() const { return file(QStringLiteral("Documents/Corvane")); }

QString TestHome::settingsFile() const {
    return file(QStringLiteral("Documents/Corvane/HVXCorvane.ini"));
}

std::unique_ptr<gui::MainWindow> StartMainWindow(gui::Dialogs& dialogs,
                                                 const QString& commandLineFile) {
    auto window = std::make_unique<gui::MainWindow>(dialogs);
    // StartUp runs only once construction is done, and gets the command-line file, empty by
    // default.
    window->StartUp(commandLineFile);
    return window;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // qFatal ends the test run, so a test never goes on with a file that was not written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array instead of an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace corvane::test
