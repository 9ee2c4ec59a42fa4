/*
 * Builds the Settings page: a tool bar with About, Test and Exit over an inner tab widget holding
 * an e-Mail sheet with the mail settings and a Schedule sheet with the deletion guard check box.
 * Only the widgets are created and laid out here; nothing in this file reads or stores their
 * values.
 */
#include "gui/settingspage.h"

#include "gui/widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>

namespace corvane::gui {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet6"));

    QWidget* bar = MakeToolBar(QStringLiteral("TabSheet6ToolBar"), this);
    m_about = AddToolButton(bar, QStringLiteral("ToolButton27"), QStringLiteral("About"));
    m_test = AddToolButton(bar, QStringLiteral("ToolButton6"), QStringLiteral("Test"),
                           QStringLiteral("Test e-mail settings"));
    m_exit = AddToolButton(bar, QStringLiteral("ToolButton7"), QStringLiteral("Exit"),
                           QStringLiteral("Exit without saving of settings"));

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    m_mailSheet = new QWidget;
    m_mailSheet->setObjectName(QStringLiteral("TabSheet9"));
    auto* mail = new QVBoxLayout(m_mailSheet);
    m_notifications = new QCheckBox(QStringLiteral("e-Mail notifications for scheduled tasks"));
    m_notifications->setObjectName(QStringLiteral("CheckBox1"));
    mail->addWidget(m_notifications);
    m_address = AddLabeledEdit(mail, QStringLiteral("LabeledEdit6"), QStringLiteral("e-Mail address"));
    m_account = AddLabeledEdit(mail, QStringLiteral("LabeledEdit3"), QStringLiteral("Account name"));
    m_server = AddLabeledEdit(mail, QStringLiteral("LabeledEdit2"), QStringLiteral("SMTP server"));
    m_port = AddLabeledEdit(mail, QStringLiteral("LabeledEdit1"), QStringLiteral("Port"));
    // Digits only, any number of them, so the field may be empty and a value such as 99999 is
    // still accepted; the validator is owned by the field.
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_password = AddLabeledEdit(mail, QStringLiteral("LabeledEdit8"), QStringLiteral("Password"));
    // Only the display is masked; the field's text stays the typed password.
    m_password->setEchoMode(QLineEdit::Password);
    m_authentication = new QCheckBox(QStringLiteral("Server requires authentication"));
    m_authentication->setObjectName(QStringLiteral("CheckBox2"));
    mail->addWidget(m_authentication);
    mail->addStretch();
    m_pages->addTab(m_mailSheet, QStringLiteral("e-Mail"));

    auto* scheduleSheet = new QWidget;
    scheduleSheet->setObjectName(QStringLiteral("ScheduleSheet"));
    auto* schedule = new QVBoxLayout(scheduleSheet);
    m_deletionGuard =
        new QCheckBox(QStringLiteral("Guard scheduled backups against mass deletion"));
    m_deletionGuard->setObjectName(QStringLiteral("DeletionGuard"));
    // The guard starts checked, so scheduled backups are guarded unless the box is cleared.
    m_deletionGuard->setChecked(true);
    schedule->addWidget(m_deletionGuard);
    schedule->addStretch();
    m_pages->addTab(scheduleSheet, QStringLiteral("Schedule"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The tool bar sits above the tab widget, which takes all spare height through its stretch of
    // 1.
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
}

}  // namespace corvane::gui
