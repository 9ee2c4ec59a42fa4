#pragma once

#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "support/tempdir.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::test {

// Answers the window's dialogs from a script and records what was asked. Without a scripted
// answer a message box answers with its default button (else Ok), the save dialog and the
// input box are cancelled, the print dialog is cancelled and a dialog of the program's own is
// rejected.
class ScriptedDialogs : public gui::Dialogs {
public:
    std::vector<gui::MessageRequest> messages;
    std::vector<gui::SaveFileRequest> saveRequests;
    std::vector<gui::InputRequest> inputRequests;
    int printRequests = 0;
    std::vector<QString> dialogsShown;  // objectName of each dialog of the program's own

    std::deque<QMessageBox::StandardButton> messageAnswers;
    std::deque<QString> saveAnswers;  // an empty text cancels
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::function<bool(QPrinter&)>> printAnswers;
    std::deque<std::function<int(QDialog&)>> dialogAnswers;

    QMessageBox::StandardButton message(QWidget* parent,
                                        const gui::MessageRequest& request) override;
    QString saveFileName(QWidget* parent, const gui::SaveFileRequest& request) override;
    std::optional<QString> inputText(QWidget* parent, const gui::InputRequest& request) override;
    bool print(QWidget* parent, QPrinter& printer) override;
    int exec(QDialog& dialog) override;
};

// A home folder of its own for one test: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a
// fresh temporary folder while the object lives, so the program folder is
// <home>/Documents/Corvane and the file-type registration writes below <home>/.local/share.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const;
    QString programFolder() const;
    QString settingsFile() const;
    // path() + "/" + relative.
    QString file(const QString& relative) const;

private:
    TempDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
};

// A main window as the program starts it: built with `dialogs`, then StartUp with the
// command-line file. It is not shown; destroying it runs ShutDown.
std::unique_ptr<gui::MainWindow> StartMainWindow(gui::Dialogs& dialogs,
                                                 const QString& commandLineFile = {});

// Writes bytes to a file, creating its folders.
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

}  // namespace corvane::test
