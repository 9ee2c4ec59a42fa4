#pragma once

#include "engine/observer.h"

#include <QWidget>

#include <vector>

class QGroupBox;
class QProgressBar;
class QToolButton;

namespace corvane::gui {

class ListBox;
class PaneSplitter;
class ProtocolEdit;

// What the three job pages ("Data Backup", "Restore Data", "Data Transfer") have in common: a
// tool bar with "Collect Files", Start, Stop, "Save Protocol" and "Print Protocol", a list per
// kind of work in a group of its own, the protocol and the progress bar. The job view shows any
// job on its page through this.
class JobPage : public QWidget {
public:
    using QWidget::QWidget;

    QToolButton* collectButton() const { return m_collect; }
    QToolButton* startButton() const { return m_start; }
    QToolButton* stopButton() const { return m_stop; }
    QToolButton* saveProtocolButton() const { return m_saveProtocol; }
    QToolButton* printProtocolButton() const { return m_printProtocol; }

    QWidget* listPanel() const { return m_listPanel; }
    QGroupBox* protocolGroup() const { return m_protocolGroup; }
    ProtocolEdit* protocol() const { return m_protocol; }
    QProgressBar* progressBar() const { return m_progress; }
    // Stored pane sizes: the width of "Copy" and the height of the list panel.
    PaneSplitter* copyWidthSplitter() const { return m_copyWidth; }
    PaneSplitter* listPanelHeightSplitter() const { return m_listPanelHeight; }

    // The kinds of work that the page lists, in the order in which a job empties them.
    virtual std::vector<engine::WorkKind> works() const = 0;
    // The list of a kind of work, and its group (a kind the page does not list gives "Copy").
    virtual ListBox* list(engine::WorkKind work) const = 0;
    virtual QGroupBox* group(engine::WorkKind work) const = 0;

protected:
    QToolButton* m_collect = nullptr;
    QToolButton* m_start = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_saveProtocol = nullptr;
    QToolButton* m_printProtocol = nullptr;
    QWidget* m_listPanel = nullptr;
    QGroupBox* m_protocolGroup = nullptr;
    ProtocolEdit* m_protocol = nullptr;
    QProgressBar* m_progress = nullptr;
    PaneSplitter* m_copyWidth = nullptr;
    PaneSplitter* m_listPanelHeight = nullptr;
};

}  // namespace corvane::gui
