#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "gui/textbatch.h"

class QGroupBox;
class QPrinter;

namespace corvane::gui {

// The protocol pane of a job page (RichEdit2, RichEdit1, RichEdit3): lines of plain text in
// one font, the newest on top, no limit on their number. The user may type into it; what is
// typed is saved and printed with the rest. Lines go in at the top without touching the lines
// below, so a pane of many thousand lines takes a new one as cheaply as an empty pane.
class ProtocolEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProtocolEdit(const QString& name, QWidget* parent = nullptr);

    // Inserts finished protocol lines (time stamp, TAB, text) at the top, one after the other:
    // the last of them ends on top.
    void InsertLines(const TextBatch& lines);
    // The line of `text` with the time stamp taken now, as the new first line.
    void WriteProtocol(const QString& text);
    // Brings the newest line into view.
    void ScrollToNewest();

    // The pane's lines, top line first; an empty pane has none.
    QStringList lines() const;
    std::vector<std::string> Utf8Lines() const;

    // The pane as a rich-text document; throws platform::FileError.
    void SaveAsRtf(const QString& path) const;
    // Prints the whole pane as a job titled "Protocol", lines wider than the page wrapped.
    void PrintTo(QPrinter& printer) const;
};

// The colour of a "Protocol" group box: yellow after a failure line, else the window colour.
void SetFailureColour(QGroupBox* group, bool failed);
bool ShowsFailure(const QGroupBox* group);

}  // namespace corvane::gui
