#pragma once

#include <QString>
#include <string>
#include <vector>

class QTextEdit;

namespace corvane::gui {

// Inserts a finished protocol line (time stamp, TAB, text) as the pane's new first line.
void InsertProtocolLine(QTextEdit* pane, const QString& line);

// WriteProtocol: the protocol line of `text` with the time stamp taken now, as the pane's new
// first line.
void WriteProtocol(QTextEdit* pane, const QString& text);

// The pane's lines, top line first; an empty pane has none.
std::vector<std::string> PaneLines(const QTextEdit* pane);

// Removes the pane's last lines if they are `lines` (as a mail took them, top first), and
// returns whether it did. Lines written above them meanwhile stay; a pane that was cleared or
// changed otherwise is left alone.
bool RemoveBottomLines(QTextEdit* pane, const std::vector<std::string>& lines);

}  // namespace corvane::gui
