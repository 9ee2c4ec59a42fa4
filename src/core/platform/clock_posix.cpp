/*
 * Turns system_clock moments into the user's local calendar time with the C library, and formats
 * such a time with strftime under the current LC_TIME locale. ToLocalDateTime splits off the
 * milliseconds before localtime_r, while the two text functions rebuild a std::tm from a
 * LocalDateTime through TmOf and pass it to Format.
 */
#include "platform/clock.h"

#include <clocale>
#include <ctime>

namespace corvane::platform {
namespace {

std::tm TmOf(const LocalDateTime& moment) {
    std::tm tm{};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.minute;
    tm.tm_sec = moment.second;
    // Maps ISO weekdays to tm_wday: Sunday 7 becomes 0 (7 % 7), and Monday 1 through Saturday 6
    // stay as they are.
    tm.tm_wday = moment.isoWeekday % 7;
    tm.tm_isdst = -1;
    return tm;
}

std::string Format(const char* format, const LocalDateTime& moment) {
    const std::tm tm = TmOf(moment);
    char buffer[128];
    // strftime returns 0 when the text does not fit in 128 bytes, so an overlong result comes back
    // as an empty string.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

}  // namespace

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(moment.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    int millisecond = static_cast<int>(ms % 1000);
    // Before the epoch, % truncates toward zero: ms = -1500 gives seconds -1 and millisecond -500,
    // which become seconds -2 and millisecond 500.
    if (millisecond < 0) {
        millisecond += 1000;
        --seconds;
    }
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalDateTime local;
    local.year = tm.tm_year + 1900;
    local.month = tm.tm_mon + 1;
    local.day = tm.tm_mday;
    local.hour = tm.tm_hour;
    local.minute = tm.tm_min;
    local.second = tm.tm_sec;
    local.millisecond = millisecond;
    // tm_wday counts Sunday as 0, and ISO counts it as 7.
    local.isoWeekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    return local;
}

LocalDateTime LocalNow() {
    return ToLocalDateTime(std::chrono::system_clock::now());
}

std::string ShortDateText(const LocalDateTime& moment) {
    return Format("%x", moment);
}

std::string LongTimeText(const LocalDateTime& moment) {
    return Format("%X", moment);
}

std::string DecimalSeparator() {
    const lconv* conv = std::localeconv();
    // A missing or empty decimal point falls back to ".".
    if (!conv || !conv->decimal_point || !*conv->decimal_point) return ".";
    return conv->decimal_point;
}

}  // namespace corvane::platform
