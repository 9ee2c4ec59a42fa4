/*
 * Keeps protocol lines in a QTextEdit with the newest line on top. InsertProtocolLine puts a line
 * before the first one, WriteProtocol adds the time stamp first, PaneLines reads the lines back
 * top first, and RemoveBottomLines drops a known run of lines from the bottom.
 */
#include "gui/protocolpane.h"

#include "gui/convert.h"
#include "protocol/protocol_line.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace corvane::gui {

void InsertProtocolLine(QTextEdit* pane, const QString& line) {
    const bool empty = pane->document()->isEmpty();
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(line);
    // After insertText the cursor sits at the end of the new text, so the block break pushes the
    // old first line down. On an empty pane no break is added, so no empty line is left below.
    if (!empty) cursor.insertBlock();
}

void WriteProtocol(QTextEdit* pane, const QString& text) {
    InsertProtocolLine(pane, FromUtf8(protocol::FormatLine(ToUtf8(text))));
}

std::vector<std::string> PaneLines(const QTextEdit* pane) {
    std::vector<std::string> lines;
    if (pane->document()->isEmpty()) return lines;
    for (const QString& line : pane->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(ToUtf8(line));
    return lines;
}

bool RemoveBottomLines(QTextEdit* pane, const std::vector<std::string>& lines) {
    const std::vector<std::string> now = PaneLines(pane);
    if (lines.empty() || now.size() < lines.size() ||
        !std::equal(lines.begin(), lines.end(),
                    now.end() - static_cast<std::ptrdiff_t>(lines.size())))
        return false;
    QStringList keep;
    for (size_t i = 0; i < now.size() - lines.size(); ++i) keep << FromUtf8(now[i]);
    if (keep.isEmpty())
        pane->clear();
    else
        pane->setPlainText(keep.join(QLatin1Char('\n')));
    return true;
}

}  // namespace corvane::gui
