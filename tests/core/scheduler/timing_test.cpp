/*
 * Tests the two scheduler functions: TickStartsPass decides whether a timer tick at a local moment
 * starts a pass, and TimerPeriod gives the timer's tick period for a mode. The table cases show
 * the matching rule. Interval mode starts on every tick. Daily mode needs its hour with minute 0,
 * at any second. Weekly mode also needs its day.
 */
#include "scheduler/timing.h"

#include <gtest/gtest.h>

namespace corvane::scheduler {
namespace {

// Builds a moment with only the weekday, hour, minute and second set. The cases use isoWeekday 1
// for Monday through 7 for Sunday.
platform::LocalDateTime At(int isoWeekday, int hour, int minute, int second = 0) {
    platform::LocalDateTime moment;
    moment.isoWeekday = isoWeekday;
    moment.hour = hour;
    moment.minute = minute;
    moment.second = second;
    return moment;
}

TEST(Timing, TickStartsPassTable) {
    struct Case {
        const char* what;
        Timing timing;
        platform::LocalDateTime now;
        bool starts;
    };
    // The three numbers after the mode are the daily hour, the weekly hour and the weekly day. In
    // each case, the field the mode should ignore holds a different hour, so a match on the wrong
    // field makes a case fail.
    const Timing interval{TimerMode::Interval, 5, 7, 2};
    const Timing daily0{TimerMode::Daily, 0, 9, 0};
    const Timing daily14{TimerMode::Daily, 14, 3, 4};
    // The weekly day counts from zero at Monday, so a stored day d matches isoWeekday d + 1. Here
    // 6 matches 7, Sunday, and monday0's 0 matches 1.
    const Timing sunday9{TimerMode::Weekly, 3, 9, 6};
    const Timing monday0{TimerMode::Weekly, 9, 0, 0};
    // With -1 as the day, d + 1 is 0, which no isoWeekday takes, so neither Monday nor Sunday
    // matches.
    const Timing typedDay{TimerMode::Weekly, 9, 9, -1};
    const Case cases[] = {
        {"interval: every tick", interval, At(3, 17, 42, 11), true},
        {"interval ignores the hours", interval, At(1, 5, 0), true},
        {"daily hour 0 in the first minute after midnight", daily0, At(2, 0, 0, 54), true},
        {"daily hour 0, minute 1", daily0, At(2, 0, 1), false},
        {"daily hour 0 at 23:00", daily0, At(2, 23, 0), false},
        {"daily at its hour, minute 0", daily14, At(6, 14, 0, 30), true},
        {"daily at its hour, minute 59", daily14, At(6, 14, 59), false},
        {"daily: the weekly hour does not count", daily14, At(6, 3, 0), false},
        {"weekly Sunday is day 7", sunday9, At(7, 9, 0), true},
        {"weekly Sunday on a Saturday", sunday9, At(6, 9, 0), false},
        {"weekly Sunday, minute 1", sunday9, At(7, 9, 1), false},
        {"weekly Sunday, the daily hour", sunday9, At(7, 3, 0), false},
        {"weekly Monday is day 1, hour 0", monday0, At(1, 0, 0, 2), true},
        {"weekly Monday at 0:00 on a Sunday", monday0, At(7, 0, 0), false},
        {"a typed day that is no item never matches", typedDay, At(1, 9, 0), false},
        {"a typed day that is no item, on Sunday", typedDay, At(7, 9, 0), false},
    };
    // The case text is streamed into the failure message so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(TickStartsPass(c.timing, c.now), c.starts) << c.what;
}

TEST(Timing, PeriodIsTheIntervalOr55Seconds) {
    using std::chrono::milliseconds;
    // Interval periods are the minutes times 60000 ms, so 1 minute gives 60000.
    EXPECT_EQ(TimerPeriod(TimerMode::Interval, 1), milliseconds(60000));
    EXPECT_EQ(TimerPeriod(TimerMode::Interval, 60), milliseconds(3600000));
    // The largest interval tested is 14400 minutes, which is 864000000 ms or ten days.
    EXPECT_EQ(TimerPeriod(TimerMode::Interval, 14400), milliseconds(864000000));
    // Daily and weekly ignore the number and tick every 55 s. Because that is under a minute, at
    // least one tick falls inside minute 0 of each hour, the only minute TickStartsPass accepts.
    EXPECT_EQ(TimerPeriod(TimerMode::Daily, 60), milliseconds(55000));
    EXPECT_EQ(TimerPeriod(TimerMode::Weekly, 1), milliseconds(55000));
}

}  // namespace
}  // namespace corvane::scheduler
