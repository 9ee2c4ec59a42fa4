/*
 * Tests the speed and time-left figures of the status texts. MeasureSpeed makes a reading from
 * elapsed seconds and megabytes done and in total, and gives none when no time has passed.
 * SpeedText and TimeLeftText render that reading in either the rounded or the cut format. Both
 * number formats and ElapsedSeconds between two local times are also checked on their own.
 */
#include "engine/job_texts.h"
#include "engine/speed.h"

#include <gtest/gtest.h>

namespace corvane::engine {
namespace {

// Both texts of one reading, so a test can check them together.
struct SpeedTexts {
    std::string speed;
    std::string timeLeft;
};

// A reading as the status texts show it.
std::optional<SpeedTexts> SpeedFigures(double elapsedSeconds, std::int64_t megabytesDone,
                                       std::int64_t megabytesTotal, SpeedFormat format) {
    // MeasureSpeed can give no reading; the helper then returns nothing instead of texts.
    const auto reading = MeasureSpeed(elapsedSeconds, megabytesDone, megabytesTotal, format);
    if (!reading) return std::nullopt;
    return SpeedTexts{SpeedText(*reading), TimeLeftText(*reading)};
}

// Six significant digits are kept with one decimal shown: 123456.7 becomes "123457.0". When
// rounding would need a seventh digit, as 999999.7 to 1000000 does, the exponent form is used.
TEST(SpeedFormats, RoundedToOneDecimalWithSixDigits) {
    const std::pair<double, const char*> cases[] = {
        {12.34, "12.3"},           {4, "4.0"},
        {35.24, "35.2"},           {0, "0.0"},
        {-35.24, "-35.2"},         {12345.67, "12345.7"},
        {123456.7, "123457.0"},    {999999.4, "999999.0"},
        {1234567.8, "1.23457E+6"}, {999999.7, "1.00000E+6"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatRounded(value), text) << value;
}

TEST(SpeedFormats, CutToTwoDecimals) {
    const std::pair<double, const char*> cases[] = {
        {2.357, "2.35"}, {2.3, "2.3"},      {3, "3"},      {45.5, "45.5"},
        {0.999, "0.99"}, {-1.239, "-1.23"}, {-0.001, "0"}, {0.1, "0.1"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatCut(value), text) << value;
}

TEST(SpeedFigures, SpeedAndTimeLeft) {
    // 10 MB of 130 in 2 s: 5.0005 MB/s, 120 MB left take 23.99... s.
    auto a = SpeedFigures(2.0, 10, 130, SpeedFormat::Rounded);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->speed, "5.0 MB/s");
    EXPECT_EQ(a->timeLeft, "24.0 s");
    auto b = SpeedFigures(2.0, 10, 130, SpeedFormat::Cut);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->speed, "5 MB/s");
    EXPECT_EQ(b->timeLeft, "23.99 s");
    // From two minutes on the time left is in minutes.
    auto m = SpeedFigures(1.0, 1, 241, SpeedFormat::Rounded);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->timeLeft, "4.0 min");
    // More done than collected: negative, in seconds.
    auto over = SpeedFigures(1.0, 12, 10, SpeedFormat::Rounded);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->timeLeft, "-0.2 s");
    // An elapsed time of zero or less gives no reading, so there is no division by zero.
    EXPECT_FALSE(SpeedFigures(0.0, 1, 10, SpeedFormat::Rounded));
    EXPECT_FALSE(SpeedFigures(-5.0, 1, 10, SpeedFormat::Rounded));
}

// Only hour, minute, second and millisecond count. 23:59:59.500 to 23:59:59.750 is 0.25 s, but the
// next day's 00:00:01 comes out negative despite the day field.
TEST(SpeedFigures, ElapsedTimeUsesTheTimeOfDayOnly) {
    platform::LocalDateTime start;
    start.hour = 23;
    start.minute = 59;
    start.second = 59;
    start.millisecond = 500;
    platform::LocalDateTime later = start;
    later.second = 59;
    later.millisecond = 750;
    EXPECT_DOUBLE_EQ(ElapsedSeconds(start, later), 0.25);
    platform::LocalDateTime afterMidnight;
    afterMidnight.day = start.day + 1;
    afterMidnight.hour = 0;
    afterMidnight.minute = 0;
    afterMidnight.second = 1;
    EXPECT_LT(ElapsedSeconds(start, afterMidnight), 0);
}

}  // namespace
}  // namespace corvane::engine
