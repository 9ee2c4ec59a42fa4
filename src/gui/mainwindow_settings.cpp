/*
 * Moves the program's settings between the settings file in the program folder and the main
 * window's widgets. ReadSettingsFile reads the file and reports each read error through the
 * dialogs until an exit is requested. It then hands the result to ApplySettings and re-registers
 * the file type when the stored mark is not "1" or the platform reports the registration outdated.
 * ApplySettings puts window geometry, splitter panes, schedule, definition folder and mail fields
 * into the widgets and keeps the mark in m_registryMark. CollectSettings reads the same widgets
 * back into a Settings value and carries the mark and m_registrationDone along.
 */
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace corvane::gui {

// The settings file name joined to the program folder, converted to UTF-8 for the join and back.
QString MainWindow::settingsFilePath() const {
    return FromUtf8(platform::JoinPath(ToUtf8(m_programFolder), settings::kSettingsFileName));
}

void MainWindow::ReadSettingsFile() {
    const settings::SettingsRead read =
        settings::ReadSettings(ToUtf8(settingsFilePath()), ToUtf8(m_programFolder));
    for (const auto& error : read.errors) {
        if (m_exitRequested) break;  // the program ends: nobody is left to read them
        m_dialogs.error(this, FromUtf8(error));
    }
    // Applied even after errors were reported. ApplySettings sets m_registryMark, which the test
    // below reads, so it must come first.
    ApplySettings(read.settings);
    if (m_registryMark != "1" ||
        platform::FileTypeRegistrationOutdated(ToUtf8(QCoreApplication::applicationFilePath())))
        RegisterFileType();
}

void MainWindow::ApplySettings(const settings::Settings& s) {
    // The settings file may hold any number (a hand-edited "Width=2147483647"): the window is
    // kept within the screen, whose size is the most a window's painting is made for.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, an 800 by 600 area at the origin bounds the window.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // The lower bound is 200 unless the area is narrower, and std::min keeps it no larger than the
    // upper bound. On a 1920-wide area a stored width of 50 becomes 200 and 5000 becomes 1920.
    const int width = std::clamp(s.width, std::min(200, area.width()), area.width());
    const int height = std::clamp(s.height, std::min(150, area.height()), area.height());
    // The centring at the first showing decides the place in the end; until then the window
    // at least touches the screen.
    move(std::clamp(s.left, area.left() - width + 1, area.left() + area.width() - 1),
         std::clamp(s.top, area.top() - height + 1, area.top() + area.height() - 1));
    // The move above used the already clamped size, so the window overlaps the area by at least
    // one pixel. On an area from x 0 to 1919 with a width of 1000, left is held between -999 and
    // 1919.
    resize(width, height);
    // Only the maximized flag is set or cleared; the other window state bits stay as they are.
    setWindowState(s.mainFormState != 0 ? windowState() | Qt::WindowMaximized
                                        : windowState() & ~Qt::WindowMaximized);
    // One pane size per stored splitter. Splitters are numbered from 1, so entry i goes to
    // splitter(i + 1).
    for (int i = 0; i < static_cast<int>(s.splitters.size()); ++i)
        splitter(i + 1)->setPaneSize(s.splitters[static_cast<size_t>(i)]);

    SchedulePage* schedule = m_schedulePage;
    using scheduler::TimerMode;
    // A mode matching none of the three leaves the radio buttons as they are.
    if (s.timerMode == TimerMode::Interval) schedule->intervalButton()->setChecked(true);
    if (s.timerMode == TimerMode::Daily) schedule->dailyButton()->setChecked(true);
    if (s.timerMode == TimerMode::Weekly) schedule->weeklyButton()->setChecked(true);
    schedule->intervalMinutes()->setValue(s.intervalMinutes);
    schedule->dailyHour()->setValue(s.dailyHour);
    schedule->weeklyHour()->setValue(s.weeklyHour);
    schedule->weekday()->setCurrentIndex(s.weeklyDay);

    const QString folder = FromUtf8(s.definitionFolder);
    // A definition folder that does not exist falls back to the program folder.
    m_taskPage->taskFilesTree()->setPath(
        platform::DirectoryExists(s.definitionFolder) ? folder : m_programFolder);

    SettingsPage* mail = m_settingsPage;
    // Only the value 1 checks notification and authentication, while any nonzero value checks the
    // deletion guard.
    mail->notificationsBox()->setChecked(s.mailNotification == 1);
    mail->addressEdit()->setText(FromUtf8(s.mailAddress));
    mail->accountEdit()->setText(FromUtf8(s.smtpAccount));
    mail->serverEdit()->setText(FromUtf8(s.smtpServer));
    mail->passwordEdit()->setText(FromUtf8(s.password));
    mail->portEdit()->setText(FromUtf8(s.port));
    mail->authenticationBox()->setChecked(s.smtpAuthentication == 1);
    mail->deletionGuardBox()->setChecked(s.deletionGuard != 0);

    // Read by ReadSettingsFile's registration test and written back unchanged by CollectSettings.
    m_registryMark = s.win;
}

settings::Settings MainWindow::CollectSettings() const {
    settings::Settings s;
    // The size to come back to, also when the window ends maximized or minimized.
    QRect geometry = normalGeometry();
    // When normalGeometry gives an empty rectangle, the current geometry is saved instead.
    if (geometry.isEmpty()) geometry = this->geometry();
    s.top = geometry.top();
    s.left = geometry.left();
    s.height = geometry.height();
    s.width = geometry.width();
    // A minimized window is stored as 1 like a maximized one, and ApplySettings turns 1 into
    // maximized.
    s.mainFormState = isMaximized() || isMinimized() ? 1 : 0;
    for (int i = 0; i < static_cast<int>(s.splitters.size()); ++i)
        s.splitters[static_cast<size_t>(i)] = splitter(i + 1)->paneSize();

    const SchedulePage* schedule = m_schedulePage;
    // Interval is chosen when neither daily nor weekly is checked.
    s.timerMode = schedule->dailyButton()->isChecked()    ? scheduler::TimerMode::Daily
                  : schedule->weeklyButton()->isChecked() ? scheduler::TimerMode::Weekly
                                                          : scheduler::TimerMode::Interval;
    s.intervalMinutes = schedule->intervalMinutes()->value();
    s.dailyHour = schedule->dailyHour()->value();
    s.weeklyHour = schedule->weeklyHour()->value();
    s.weeklyDay = schedule->weekday()->currentIndex();

    s.definitionFolder = ToUtf8(m_taskPage->taskFilesTree()->path());

    const SettingsPage* mail = m_settingsPage;
    s.mailNotification = mail->notificationsBox()->isChecked() ? 1 : 0;
    s.mailAddress = ToUtf8(mail->addressEdit()->text());
    s.smtpAccount = ToUtf8(mail->accountEdit()->text());
    s.smtpServer = ToUtf8(mail->serverEdit()->text());
    s.password = ToUtf8(mail->passwordEdit()->text());
    s.port = ToUtf8(mail->portEdit()->text());
    s.smtpAuthentication = mail->authenticationBox()->isChecked() ? 1 : 0;
    s.deletionGuard = mail->deletionGuardBox()->isChecked() ? 1 : 0;

    s.win = m_registryMark;
    // Carried so the stored settings record whether RegisterFileType succeeded.
    s.registrationDone = m_registrationDone;
    return s;
}

}  // namespace corvane::gui
