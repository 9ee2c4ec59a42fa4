#include "gui/tasklistprint.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <algorithm>
#include <memory>

#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "protocol/protocol_line.h"

namespace corvane::gui {

void SetOneInchPageRect(QPrinter& printer) {
    // The unprintable strips along the paper's edges.
    const QMarginsF strips = printer.pageLayout().minimumMargins();
    const QMarginsF inch(72, 72, 72, 72);
    const QMarginsF margins(inch.left(), inch.top(), inch.right() + strips.left() + strips.right(),
                            inch.bottom() + strips.top() + strips.bottom());
    printer.setFullPage(false);
    printer.setPageMargins(margins, QPageLayout::Point);
}

void PrintDocumentText(QPrinter& printer, const QTextDocument& source) {
    const std::unique_ptr<QTextDocument> document(source.clone());
    document->setDefaultFont(source.defaultFont());
    // Laid out for the printer, so fonts keep their size at its resolution.
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    layout->setPaintDevice(&printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The document's margin keeps every line clear of the page breaks (a line that touched one
    // would be drawn on both pages). It lies outside the page rectangle: the text itself starts
    // at the rectangle's corner.
    document->setPageSize(page.size());
    const QPointF margin = layout->blockBoundingRect(document->begin()).topLeft();
    const QSizeF sheet(page.width() + 2 * margin.x(), page.height() + 2 * margin.y());
    document->setPageSize(sheet);

    QPainter painter;
    if (!painter.begin(&printer)) return;
    const int pages = document->pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0) printer.newPage();
        const QRectF view(0, index * sheet.height(), sheet.width(), sheet.height());
        painter.save();
        painter.translate(-margin.x(), -margin.y() - view.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(view);
        layout->draw(&painter, context);
        painter.restore();
    }
    painter.end();
}

void PrintPlainText(QPrinter& printer, const QString& text, const QFont& font) {
    QTextDocument document;
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    PrintDocumentText(printer, document);
}

void MainWindow::onPrintTaskList() {
    const QString title = QString::fromLatin1(kTaskListTitle);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!m_dialogs.print(this, printer)) return;
    SetOneInchPageRect(printer);

    // Protocol lines, each written on top of the ones before it: the list comes out last line
    // first, the title at the bottom. They are composed in a document of their own, never in a
    // pane that holds the user's lines.
    QStringList lines;
    lines << FromUtf8(protocol::FormatLine(ToUtf8(title)));
    lines << FromUtf8(protocol::FormatLine(m_document.path()));
    const QListWidget* list = m_taskPage->taskList();
    for (int row = 0; row < list->count(); ++row)
        lines << FromUtf8(protocol::FormatLine(ToUtf8(list->item(row)->text())));
    std::reverse(lines.begin(), lines.end());

    // In the protocol panes' font, without borrowing one of the panes.
    PrintPlainText(printer, lines.join(QLatin1Char('\n')), QApplication::font("QTextEdit"));
}

}  // namespace corvane::gui
