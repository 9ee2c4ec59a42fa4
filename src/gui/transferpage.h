#pragma once

#include "gui/jobpage.h"

#include <QWidget>

class QGroupBox;
class QProgressBar;
class QToolButton;

namespace corvane::gui {

class ListBox;
class PaneSplitter;
class ProtocolEdit;

// The "Data Transfer" page (TabSheet3).
class TransferPage : public JobPage {
    Q_OBJECT
public:
    explicit TransferPage(QWidget* parent = nullptr);

    // Tool bar (JobPage): TransferFiles, StartTransfer, StopTransfer, ToolButton15,
    // ToolButton16. The list panel is Panel8.
    QGroupBox* copyGroup() const { return m_copyGroup; }  // GroupBox14 "Copy"
    ListBox* copyList() const { return m_copyList; }      // ListBox9
    QGroupBox* moveGroup() const { return m_moveGroup; }  // GroupBox12 "Move"
    ListBox* moveList() const { return m_moveList; }      // ListBox8
    // Protocol (JobPage): GroupBox13, RichEdit3; ProgressBar2. Stored pane sizes: width of
    // "Copy" (Splitter8), height of Panel8 (Splitter9).

    std::vector<engine::WorkKind> works() const override;
    ListBox* list(engine::WorkKind work) const override;
    QGroupBox* group(engine::WorkKind work) const override;

private:
    QGroupBox* m_copyGroup;
    ListBox* m_copyList;
    QGroupBox* m_moveGroup;
    ListBox* m_moveList;
};

}  // namespace corvane::gui
