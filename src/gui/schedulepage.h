#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QTextEdit;
class QToolButton;

namespace corvane::gui {

class PaneSplitter;
class UpDown;

// The "Schedule" page (TabSheet4). Each number field with its up-down control is one spin box
// that bears the up-down's name (UpDown1 for Edit3, UpDown2 for Edit2, UpDown3 for Edit4).
class SchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit SchedulePage(QWidget* parent = nullptr);

    QGroupBox* scheduleGroup() const { return m_scheduleGroup; }  // GroupBox19
    QToolButton* removeButton() const { return m_remove; }        // ToolButton25 "Remove"
    QToolButton* startButton() const { return m_start; }          // ToolButton17 "Start"
    QToolButton* stopButton() const { return m_stop; }            // ToolButton19 "Stop"

    QRadioButton* intervalButton() const { return m_interval; }   // RadioButton1 "Interval (min)"
    QRadioButton* dailyButton() const { return m_daily; }         // RadioButton2 "Daily (h)"
    QRadioButton* weeklyButton() const { return m_weekly; }       // RadioButton3 "Weekly (day/h)"
    UpDown* intervalMinutes() const { return m_intervalMinutes; }  // UpDown1, 1..14400
    UpDown* dailyHour() const { return m_dailyHour; }              // UpDown2, 0..23
    UpDown* weeklyHour() const { return m_weeklyHour; }            // UpDown3, 0..23
    QComboBox* weekday() const { return m_weekday; }               // ComboBox1, Monday..Sunday
    // The item that the day text names (0 Monday .. 6 Sunday, letter case ignored), or -1 for
    // a typed text that is none of the items.
    int weekdayIndex() const;

    QListWidget* scheduleList() const { return m_list; }           // ListBox10
    QGroupBox* protocolGroup() const { return m_protocolGroup; }  // GroupBox15
    QTextEdit* protocol() const { return m_protocol; }            // RichEdit4

    // Stored pane size: height of GroupBox19 (Splitter10).
    PaneSplitter* scheduleHeightSplitter() const { return m_splitter; }

private:
    QGroupBox* m_scheduleGroup;
    QToolButton* m_remove;
    QToolButton* m_start;
    QToolButton* m_stop;
    QRadioButton* m_interval;
    QRadioButton* m_daily;
    QRadioButton* m_weekly;
    UpDown* m_intervalMinutes;
    UpDown* m_dailyHour;
    UpDown* m_weeklyHour;
    QComboBox* m_weekday;
    QListWidget* m_list;
    QGroupBox* m_protocolGroup;
    QTextEdit* m_protocol;
    PaneSplitter* m_splitter;
};

}  // namespace corvane::gui
