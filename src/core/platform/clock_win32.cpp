/*
 * Does the same conversions and formatting with the Win32 API. The moment is shifted to a FILETIME
 * count, turned into a UTC SYSTEMTIME and then into local time under the current time zone. Dates
 * and times are formatted from a SYSTEMTIME built by SystemTimeOf, using the user's default
 * locale, and the wide text is converted with Narrow.
 */
#include "platform/clock.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

SYSTEMTIME SystemTimeOf(const LocalDateTime& moment) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(moment.year);
    st.wMonth = static_cast<WORD>(moment.month);
    st.wDay = static_cast<WORD>(moment.day);
    // wDayOfWeek counts Sunday as 0, so ISO 7 maps to 0 and 1..6 stay as they are.
    st.wDayOfWeek = static_cast<WORD>(moment.isoWeekday % 7);
    st.wHour = static_cast<WORD>(moment.hour);
    st.wMinute = static_cast<WORD>(moment.minute);
    st.wSecond = static_cast<WORD>(moment.second);
    st.wMilliseconds = static_cast<WORD>(moment.millisecond);
    return st;
}

}  // namespace

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    // FILETIME counts 100 ns from 1601-01-01 UTC.
    const auto ticks = duration_cast<milliseconds>(moment.time_since_epoch()).count() * 10000 +
                       116444736000000000LL;
    // Splits the 64-bit tick count into FILETIME's low and high 32-bit halves. The high half is
    // shifted as an unsigned value.
    FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF),
                 static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    // If either conversion fails, the default LocalDateTime is returned rather than a partly
    // filled one.
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    // The time zone's rule for that date, summer time included.
    if (!FileTimeToSystemTime(&utc, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    LocalDateTime result;
    result.year = local.wYear;
    result.month = local.wMonth;
    result.day = local.wDay;
    result.hour = local.wHour;
    result.minute = local.wMinute;
    result.second = local.wSecond;
    result.millisecond = local.wMilliseconds;
    // Maps Sunday 0 back to ISO 7.
    result.isoWeekday = local.wDayOfWeek == 0 ? 7 : local.wDayOfWeek;
    return result;
}

LocalDateTime LocalNow() {
    return ToLocalDateTime(std::chrono::system_clock::now());
}

std::string ShortDateText(const LocalDateTime& moment) {
    const SYSTEMTIME st = SystemTimeOf(moment);
    wchar_t buffer[128] = {};
    // Returns 0 when formatting fails or the text needs more than 128 wide characters, which gives
    // an empty string.
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer,
                                  128, nullptr);
    return n > 0 ? Narrow(buffer) : std::string();
}

std::string LongTimeText(const LocalDateTime& moment) {
    const SYSTEMTIME st = SystemTimeOf(moment);
    wchar_t buffer[128] = {};
    // Flags 0 select the user's long time format, seconds included.
    const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
    return n > 0 ? Narrow(buffer) : std::string();
}

std::string DecimalSeparator() {
    wchar_t buffer[8] = {};
    // The 8 wide characters include the terminator. A failed call or an empty separator gives ".".
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) <= 0 || !buffer[0])
        return ".";
    return Narrow(buffer);
}

}  // namespace corvane::platform
