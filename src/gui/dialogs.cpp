/*
 * Implements the convenience calls of the Dialogs interface and the Qt-backed QtDialogs. question,
 * warning and error each build a MessageRequest and go through the virtual message(), so a
 * scripted implementation in tests answers them too. QtDialogs turns each request into a modal Qt
 * dialog run with exec() and reports a cancel as an empty path, nullopt or false. QtFileFilter
 * converts the program's '|'-separated filter text into the form Qt's file dialogs take.
 */
#include "gui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace corvane::gui {

QMessageBox::StandardButton Dialogs::question(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
    return message(parent, {QMessageBox::Question, title, text, buttons, defaultButton, {}});
}

void Dialogs::warning(QWidget* parent, const QString& title, const QString& text,
                      const QString& informativeText) {
    message(parent,
            {QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok, informativeText});
}

void Dialogs::error(QWidget* parent, const QString& text) {
    // Errors always carry kApplicationTitle as their caption, whoever raises them.
    message(parent,
            {QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, QMessageBox::Ok, {}});
}

QMessageBox::StandardButton QtDialogs::message(QWidget* parent, const MessageRequest& request) {
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    // NoButton leaves the choice of default button to QMessageBox.
    if (request.defaultButton != QMessageBox::NoButton) box.setDefaultButton(request.defaultButton);
    if (!request.informativeText.isEmpty()) box.setInformativeText(request.informativeText);
    // exec() returns the pressed standard button as an int, cast back here.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QtFileFilter(const QString& filter) {
    // Example: "Text|*.txt;*.log|All|*.*" splits into four parts and yields "Text (*.txt
    // *.log);;All (*.*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs; an odd trailing description with no patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtDialogs::saveFileName(QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder, QtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing when the file exists, so whether to overwrite is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt appends this suffix when the typed name has none.
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // A rejected dialog, or one with nothing selected, gives the empty text that the interface
    // defines as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::inputText(QWidget* parent, const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, request.title, request.label,
                                               QLineEdit::Normal, request.text, &ok);
    // ok is false only on cancel; an accepted empty text still returns an empty string, unlike
    // nullopt.
    if (!ok) return std::nullopt;
    return text;
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

int QtDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace corvane::gui
