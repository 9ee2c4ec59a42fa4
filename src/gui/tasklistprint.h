#pragma once

class QFont;
class QPrinter;
class QString;
class QTextDocument;

namespace corvane::gui {

// The print-job title of the task list printout.
inline constexpr char kTaskListTitle[] = "Corvane - Backup directories";

// Sets the printer's page rectangle so that text starts one inch from the paper's left and top
// edges. On the right and at the bottom the rectangle keeps one inch plus the paper's unprintable
// strips from the edge (as measured from the printable area's far side).
void SetOneInchPageRect(QPrinter& printer);

// Prints the whole text of a document inside the printer's page rectangle, over as many pages
// as it needs, with nothing added (no page numbers).
void PrintDocumentText(QPrinter& printer, const QTextDocument& document);

// Prints lines of plain text in `font` the same way. A line wider than the page goes on in the
// next printed line, broken at a blank where it has one, else anywhere: no word is lost at the
// right margin.
void PrintPlainText(QPrinter& printer, const QString& text, const QFont& font);

}  // namespace corvane::gui
