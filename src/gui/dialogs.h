#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace corvane::gui {

// The caption of the program's error message boxes.
inline const QString kApplicationTitle = QStringLiteral("Halvorix Corvane");

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Shown below the text, smaller: the particulars of what went wrong (empty: none).
    QString informativeText;
};

struct SaveFileRequest {
    QString title;
    QString folder;    // the folder the dialog opens in
    QString fileName;  // the proposed name, possibly a full path
    QString filter;  // "Description|*.ext" entries separated by '|', as "Corvane Definition|*.cvd"
    QString defaultSuffix;  // without the dot
};

struct InputRequest {
    QString title;
    QString label;
    QString text;
};

// Every modal dialog of the program goes through this interface, so that tests can answer
// them. The program uses QtDialogs; tests install a scripted implementation.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box; returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget* parent, const MessageRequest& request) = 0;
    // The save dialog; returns the chosen path, or an empty text when cancelled.
    virtual QString saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const InputRequest& request) = 0;
    // The print dialog for `printer`; true when the user confirmed.
    virtual bool print(QWidget* parent, QPrinter& printer) = 0;
    // A dialog of the program's own (entry dialog, About box), shown modally; its result.
    virtual int exec(QDialog& dialog) = 0;

    QMessageBox::StandardButton question(
        QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::No);
    void warning(QWidget* parent, const QString& title, const QString& text,
                 const QString& informativeText = {});
    // An error box under the application's title, as every unhandled error is shown.
    void error(QWidget* parent, const QString& text);
};

class QtDialogs final : public Dialogs {
public:
    QMessageBox::StandardButton message(QWidget* parent, const MessageRequest& request) override;
    QString saveFileName(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> inputText(QWidget* parent, const InputRequest& request) override;
    bool print(QWidget* parent, QPrinter& printer) override;
    int exec(QDialog& dialog) override;
};

// "Corvane Definition|*.cvd" as Qt's file dialogs want it: "Corvane Definition (*.cvd)".
QString QtFileFilter(const QString& filter);

}  // namespace corvane::gui
