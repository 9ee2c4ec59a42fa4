#pragma once

#include <chrono>

#include "platform/clock.h"

namespace corvane::scheduler {

// The scheduler's mode, as the settings key "TimerSet" numbers it.
enum class TimerMode { Interval = 0, Daily = 1, Weekly = 2 };

// The timing settings that every tick reads anew.
struct Timing {
    TimerMode mode = TimerMode::Interval;
    int dailyHour = 0;   // 0..23
    int weeklyHour = 0;  // 0..23
    // The item index of the weekday list: 0 Monday .. 6 Sunday; -1 when a typed day text is
    // none of the items, which no day matches.
    int weekdayIndex = 0;
};

// Whether a tick at the local moment `now` starts a pass: every tick in interval mode; in daily
// mode only in minute 0 of the daily hour; in weekly mode only in minute 0 of the weekly hour
// on the weekday (item index + 1 equals the ISO weekday, Monday = 1 .. Sunday = 7).
bool TickStartsPass(const Timing& timing, const platform::LocalDateTime& now);

// The timer's period, set at Start: the interval in minutes in interval mode; 55 seconds in
// daily and weekly mode, so that some tick falls into minute 0 of every hour.
std::chrono::milliseconds TimerPeriod(TimerMode mode, int intervalMinutes);

inline constexpr std::chrono::milliseconds kClockModePeriod{55000};

}  // namespace corvane::scheduler
