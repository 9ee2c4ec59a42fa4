#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace corvane::gui {

// The "Settings" page (TabSheet6): its tool bar and the "e-Mail" sheet (TabSheet9) of
// PageControl2 with the mail settings.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    QToolButton* aboutButton() const { return m_about; }  // ToolButton27 "About"
    QToolButton* testButton() const { return m_test; }    // ToolButton6 "Test"
    QToolButton* exitButton() const { return m_exit; }    // ToolButton7 "Exit"

    QTabWidget* innerPages() const { return m_pages; }    // PageControl2
    QWidget* mailSheet() const { return m_mailSheet; }    // TabSheet9 "e-Mail"
    QCheckBox* notificationsBox() const { return m_notifications; }    // CheckBox1
    QLineEdit* addressEdit() const { return m_address; }               // LabeledEdit6
    QLineEdit* accountEdit() const { return m_account; }               // LabeledEdit3
    QLineEdit* serverEdit() const { return m_server; }                 // LabeledEdit2
    QLineEdit* portEdit() const { return m_port; }                     // LabeledEdit1
    QLineEdit* passwordEdit() const { return m_password; }             // LabeledEdit8
    QCheckBox* authenticationBox() const { return m_authentication; }  // CheckBox2
    // The "Schedule" sheet: scheduled backups skip mass deletions.
    QCheckBox* deletionGuardBox() const { return m_deletionGuard; }    // DeletionGuard

private:
    QToolButton* m_about;
    QToolButton* m_test;
    QToolButton* m_exit;
    QTabWidget* m_pages;
    QWidget* m_mailSheet;
    QCheckBox* m_notifications;
    QLineEdit* m_address;
    QLineEdit* m_account;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QLineEdit* m_password;
    QCheckBox* m_authentication;
    QCheckBox* m_deletionGuard;
};

}  // namespace corvane::gui
