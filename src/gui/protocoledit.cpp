#include "gui/protocoledit.h"

#include <QApplication>
#include <QGroupBox>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/convert.h"
#include "gui/tasklistprint.h"
#include "platform/textfile.h"
#include "protocol/protocol_line.h"
#include "protocol/rtf.h"

namespace corvane::gui {

ProtocolEdit::ProtocolEdit(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setLineWrapMode(NoWrap);
    // Lines written by a job are no edits of the user's: undoing them would be wrong, and
    // keeping them on an undo stack would double the memory of a long protocol.
    setUndoRedoEnabled(false);
}

void ProtocolEdit::InsertLines(const TextBatch& lines) {
    if (lines.empty()) return;
    QString text;
    for (size_t i = lines.size(); i-- > 0;) {
        if (i + 1 != lines.size()) text += QLatin1Char('\n');
        text += QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    }
    if (!document()->isEmpty()) text += QLatin1Char('\n');
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(text);
}

void ProtocolEdit::WriteProtocol(const QString& text) {
    InsertLines({protocol::FormatLine(ToUtf8(text))});
}

void ProtocolEdit::ScrollToNewest() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

QStringList ProtocolEdit::lines() const {
    QStringList result;
    if (document()->isEmpty()) return result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        result << block.text();
    return result;
}

std::vector<std::string> ProtocolEdit::Utf8Lines() const {
    std::vector<std::string> result;
    for (const QString& line : lines()) result.push_back(ToUtf8(line));
    return result;
}

void ProtocolEdit::SaveAsRtf(const QString& path) const {
    platform::WriteFileAtomically(ToUtf8(path), protocol::RtfDocument(Utf8Lines()));
}

void ProtocolEdit::PrintTo(QPrinter& printer) const {
    printer.setDocName(QStringLiteral("Protocol"));
    // The pane itself does not wrap its lines; on paper a line wider than the page would be cut
    // off at the right margin, so the printout wraps them.
    PrintPlainText(printer, toPlainText(), font());
}

void SetFailureColour(QGroupBox* group, bool failed) {
    QPalette palette = group->palette();
    palette.setColor(QPalette::Window,
                     failed ? QColor(Qt::yellow) : QApplication::palette().color(QPalette::Base));
    group->setPalette(palette);
    group->setAutoFillBackground(true);
}

bool ShowsFailure(const QGroupBox* group) {
    return group->palette().color(QPalette::Window) == QColor(Qt::yellow);
}

}  // namespace corvane::gui
