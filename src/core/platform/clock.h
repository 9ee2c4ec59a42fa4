#pragma once

#include <chrono>
#include <string>

namespace corvane::platform {

// A moment in the user's local time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int isoWeekday = 4;  // 1 = Monday .. 7 = Sunday

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point moment);
LocalDateTime LocalNow();

// The user's short date format and long time format (POSIX: strftime's %x and %X of the
// LC_TIME locale, which a program takes from the environment with setlocale(LC_ALL, "");
// Windows: the user's locale settings).
std::string ShortDateText(const LocalDateTime& moment);
std::string LongTimeText(const LocalDateTime& moment);

// The user's decimal separator (POSIX: LC_NUMERIC's decimal point).
std::string DecimalSeparator();

}  // namespace corvane::platform
