#pragma once

#include <QWidget>

class QGroupBox;
class QProgressBar;
class QToolButton;

namespace corvane::gui {

class ListBox;
class PaneSplitter;
class ProtocolEdit;

// The "Data Transfer" page (TabSheet3).
class TransferPage : public QWidget {
    Q_OBJECT
public:
    explicit TransferPage(QWidget* parent = nullptr);

    QToolButton* collectButton() const { return m_collect; }              // TransferFiles
    QToolButton* startButton() const { return m_start; }                  // StartTransfer
    QToolButton* stopButton() const { return m_stop; }                    // StopTransfer
    QToolButton* saveProtocolButton() const { return m_saveProtocol; }    // ToolButton15
    QToolButton* printProtocolButton() const { return m_printProtocol; }  // ToolButton16

    QWidget* listPanel() const { return m_listPanel; }            // Panel8
    QGroupBox* copyGroup() const { return m_copyGroup; }          // GroupBox14 "Copy"
    ListBox* copyList() const { return m_copyList; }              // ListBox9
    QGroupBox* moveGroup() const { return m_moveGroup; }          // GroupBox12 "Move"
    ListBox* moveList() const { return m_moveList; }              // ListBox8
    QGroupBox* protocolGroup() const { return m_protocolGroup; }  // GroupBox13
    ProtocolEdit* protocol() const { return m_protocol; }         // RichEdit3
    QProgressBar* progressBar() const { return m_progress; }      // ProgressBar2

    // Stored pane sizes: width of "Copy" (Splitter8), height of Panel8 (Splitter9).
    PaneSplitter* copyWidthSplitter() const { return m_copyWidth; }
    PaneSplitter* listPanelHeightSplitter() const { return m_listPanelHeight; }

private:
    QToolButton* m_collect;
    QToolButton* m_start;
    QToolButton* m_stop;
    QToolButton* m_saveProtocol;
    QToolButton* m_printProtocol;
    QWidget* m_listPanel;
    QGroupBox* m_copyGroup;
    ListBox* m_copyList;
    QGroupBox* m_moveGroup;
    ListBox* m_moveList;
    QGroupBox* m_protocolGroup;
    ProtocolEdit* m_protocol;
    QProgressBar* m_progress;
    PaneSplitter* m_copyWidth;
    PaneSplitter* m_listPanelHeight;
};

}  // namespace corvane::gui
