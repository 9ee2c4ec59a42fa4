// Local time and the user's formats on Windows. Wine takes the user's locale from LANG (en-US
// for an English or a C locale) and the time zone from the host; other settings skip a case.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/clock.h"

namespace corvane::platform {
namespace {

TEST(WindowsClock, TheUsersFormats) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
    if (std::wstring(locale) != L"en-US") GTEST_SKIP() << "expectations for the locale en-US";
    LocalDateTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 9;
    t.hour = 14;
    t.minute = 5;
    t.second = 9;
    t.isoWeekday = 6;
    EXPECT_EQ(ShortDateText(t), "3/9/2024");
    EXPECT_EQ(LongTimeText(t), "2:05:09 PM");
    EXPECT_EQ(DecimalSeparator(), ".");
}

TEST(WindowsClock, LocalTimeWithTheMillisecondAndTheWeekday) {
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_UNKNOWN || zone.Bias != 0)
        GTEST_SKIP() << "expectations for a time zone without offset and summer time";
    // 2024-03-10 23:59:59.999 UTC, a Sunday.
    const auto moment =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1710115199999));
    const LocalDateTime local = ToLocalDateTime(moment);
    EXPECT_EQ(local, (LocalDateTime{2024, 3, 10, 23, 59, 59, 999, 7}));
}

}  // namespace
}  // namespace corvane::platform
