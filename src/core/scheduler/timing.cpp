/*
 * Decides per timer tick whether a pass starts, and picks the timer period, both from the
 * TimerMode.
 */
#include "scheduler/timing.h"

namespace corvane::scheduler {

bool TickStartsPass(const Timing& timing, const platform::LocalDateTime& now) {
    switch (timing.mode) {
        case TimerMode::Daily:
            return now.hour == timing.dailyHour && now.minute == 0;
        case TimerMode::Weekly:
            return timing.weekdayIndex >= 0 && now.hour == timing.weeklyHour && now.minute == 0 &&
                   timing.weekdayIndex + 1 == now.isoWeekday;
        case TimerMode::Interval:
            break;
    }
    // A mode value outside the three cases also reaches this line, so it starts a pass on every
    // tick.
    return true;
}

std::chrono::milliseconds TimerPeriod(TimerMode mode, int intervalMinutes) {
    if (mode == TimerMode::Interval) return std::chrono::minutes(intervalMinutes);
    return kClockModePeriod;
}

}  // namespace corvane::scheduler
