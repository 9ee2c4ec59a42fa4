/*
 * Builds the Schedule page: a group with the Remove, Start and Stop buttons, the timing choice and
 * the schedule list, set over a protocol group by a vertical splitter. Only the widgets are made
 * here; weekdayIndex maps the day combo box's text to one of its items.
 */
#include "gui/schedulepage.h"

#include "gui/backuppage.h"
#include "gui/widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QTextEdit>

namespace corvane::gui {

SchedulePage::SchedulePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet4"));

    m_scheduleGroup = MakeGroup(QStringLiteral("GroupBox19"),
                                QStringLiteral("Scheduled Backups and Data Transfers"), nullptr);
    auto* groupLayout = static_cast<QVBoxLayout*>(m_scheduleGroup->layout());
    QWidget* bar = MakeToolBar(QStringLiteral("TabSheet4ToolBar"), m_scheduleGroup);
    m_remove = AddToolButton(bar, QStringLiteral("ToolButton25"), QStringLiteral("Remove"));
    m_start = AddToolButton(bar, QStringLiteral("ToolButton17"), QStringLiteral("Start"));
    m_stop = AddToolButton(bar, QStringLiteral("ToolButton19"), QStringLiteral("Stop"));
    // Stop begins disabled: at start the scheduler is stopped, so there is nothing for it to stop.
    m_stop->setEnabled(false);
    groupLayout->addWidget(bar);

    auto* timing = new QGridLayout;
    m_interval = new QRadioButton(QStringLiteral("Interval (min)"));
    m_interval->setObjectName(QStringLiteral("RadioButton1"));
    // Minutes from 1 to 14400, so the longest interval is 240 hours (14400 / 60), that is ten
    // days.
    m_intervalMinutes = new UpDown(QStringLiteral("UpDown1"), 1, 14400);
    m_daily = new QRadioButton(QStringLiteral("Daily (h)"));
    m_daily->setObjectName(QStringLiteral("RadioButton2"));
    m_dailyHour = new UpDown(QStringLiteral("UpDown2"), 0, 23);
    m_weekly = new QRadioButton(QStringLiteral("Weekly (day/h)"));
    m_weekly->setObjectName(QStringLiteral("RadioButton3"));
    m_weekday = new QComboBox;
    m_weekday->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so that a day can be typed; weekdayIndex then matches the typed text against the
    // seven items.
    m_weekday->setEditable(true);
    // A typed day that is none of the items selects none; it is never added as an item.
    m_weekday->setInsertPolicy(QComboBox::NoInsert);
    m_weekday->addItems({QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                         QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                         QStringLiteral("Friday"), QStringLiteral("Saturday"),
                         QStringLiteral("Sunday")});
    m_weeklyHour = new UpDown(QStringLiteral("UpDown3"), 0, 23);
    // Interval at 60 minutes is the starting choice; the three radio buttons all end up children
    // of the group, so Qt's auto-exclusivity lets only one stay checked.
    m_interval->setChecked(true);
    m_intervalMinutes->setValue(60);
    timing->addWidget(m_interval, 0, 0);
    timing->addWidget(m_intervalMinutes, 0, 1);
    timing->addWidget(m_daily, 1, 0);
    timing->addWidget(m_dailyHour, 1, 1);
    timing->addWidget(m_weekly, 2, 0);
    timing->addWidget(m_weekday, 2, 1);
    timing->addWidget(m_weeklyHour, 2, 2);
    // Column 3 stays empty and takes all spare width, which keeps the timing fields at their own
    // size on the left.
    timing->setColumnStretch(3, 1);
    groupLayout->addLayout(timing);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("ListBox10"));
    // The window inserts each path at its place in the schedule list's order, which ignores
    // letter case as the list's sorting would not.
    groupLayout->addWidget(m_list, 1);

    m_protocol = MakeProtocolPane(QStringLiteral("RichEdit4"));
    m_protocolGroup =
        MakeGroup(QStringLiteral("GroupBox15"), QStringLiteral("Protocol"), m_protocol);

    // The schedule group goes above the protocol group.
    m_splitter = new PaneSplitter(QStringLiteral("Splitter10"), Qt::Vertical);
    m_splitter->setPanes(m_scheduleGroup, m_protocolGroup);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_splitter);
}

int SchedulePage::weekdayIndex() const {
    // MatchFixedString compares without letter case, so "monday" or "MONDAY" gives 0, while a
    // shortened text such as "Mon" matches no item and gives -1.
    return m_weekday->findText(m_weekday->currentText(), Qt::MatchFixedString);
}

}  // namespace corvane::gui
