// The mail notification: the settings of the "e-Mail" sheet, the sending of the schedule
// protocol and the "Test" button.

#include <QCheckBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mailer.h"
#include "gui/mainwindow.h"
#include "gui/protocolpane.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"

namespace corvane::gui {

mail::MailAccount MainWindow::MailSettings() const {
    const SettingsPage* page = m_settingsPage;
    mail::MailAccount account;
    account.server = ToUtf8(page->serverEdit()->text());
    account.port = ToUtf8(page->portEdit()->text());
    account.account = ToUtf8(page->accountEdit()->text());
    account.password = ToUtf8(page->passwordEdit()->text());
    account.authentication = page->authenticationBox()->isChecked();
    account.address = ToUtf8(page->addressEdit()->text());
    return account;
}

void MainWindow::SendNotification(MailFailure onFailure, std::function<void(bool)> then) {
    std::vector<std::string> lines = PaneLines(m_schedulePage->protocol());
    auto done = [this, lines, onFailure, then = std::move(then)](const mail::SendResult& result) {
        QTextEdit* pane = m_schedulePage->protocol();
        if (result.sent) {
            RemoveBottomLines(pane, lines);
        } else if (onFailure == MailFailure::WarningBox) {
            // The reason below the box's text: a certificate that does not verify, for one, is
            // neither of the two causes the text names.
            m_dialogs.warning(this, QStringLiteral("E-mail not sent..."),
                              QStringLiteral("There is an error in your e-mail settings or there "
                                             "is no connection to your internet provider!"),
                              FromUtf8(result.reason));
        } else {
            WriteProtocol(pane, QStringLiteral("E-mail not sent: ") + FromUtf8(result.reason));
        }
        if (then) then(result.sent);
        emit notificationFinished(result.sent, FromUtf8(result.reason));
    };
    m_mailer->send(MailSettings(), std::move(lines), std::move(done));
}

void MainWindow::onSendTestMail() {
    const SettingsPage* page = m_settingsPage;
    const bool complete =
        !page->addressEdit()->text().isEmpty() && !page->accountEdit()->text().isEmpty() &&
        !page->serverEdit()->text().isEmpty() && !page->portEdit()->text().isEmpty() &&
        !page->passwordEdit()->text().isEmpty();
    if (!complete) {
        m_dialogs.warning(this, QStringLiteral("Account..."),
                          QStringLiteral("E-mail account information is missing"));
        return;
    }
    QTextEdit* pane = m_schedulePage->protocol();
    pane->clear();
    WriteProtocol(pane, QStringLiteral("Test message sent by Halvorix Corvane e-mail client"));
    // One test at a time; the result re-enables the button. The test's line leaves the pane
    // also when the mail failed: it must not travel with the next pass's mail.
    QToolButton* test = m_settingsPage->testButton();
    test->setEnabled(false);
    SendNotification(MailFailure::WarningBox, [this, test, lines = PaneLines(pane)](bool sent) {
        if (!sent) RemoveBottomLines(m_schedulePage->protocol(), lines);
        test->setEnabled(true);
    });
}

}  // namespace corvane::gui
