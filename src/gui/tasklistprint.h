#pragma once

class QPrinter;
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

}  // namespace corvane::gui
