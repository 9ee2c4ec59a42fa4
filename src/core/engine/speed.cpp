/*
 * Turns transfer figures into text and measures the speed of an execution. FormatRounded and
 * FormatCut first build the digits with to_chars, which always uses '.', and then put the user's
 * decimal separator in its place. MeasureSpeed takes its elapsed seconds from ElapsedSeconds,
 * which uses only the time of day.
 */
#include "engine/speed.h"

#include "platform/clock.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace corvane::engine {
namespace {

std::string WithSeparator(std::string text) {
    const std::string separator = platform::DecimalSeparator();
    if (const size_t dot = text.find('.'); dot != std::string::npos)
        text.replace(dot, 1, separator);
    return text;
}

// Locale-independent number text ('.' as the decimal point); the user's separator goes in last.
std::string Chars(double value, std::chars_format format, int precision) {
    // 400 characters cover the longest fixed output of a double: about 309 integer digits, a sign
    // and nine decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatRounded(double value) {
    if (!std::isfinite(value)) return Chars(value, std::chars_format::general, 6);
    // Six significant digits first, as a six-digit fixed format does.
    const std::string scientific = Chars(value, std::chars_format::scientific, 5);  // 1.23457e+06
    double rounded = value;
    std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);
    // Example: 12.345678 gives "1.23457e+01", then 12.3457, written "12.3". 1234567 gives 1234570,
    // which is at least 1e6, so the result is "1.23457E+6".
    if (std::fabs(rounded) < 1e6) return WithSeparator(Chars(rounded, std::chars_format::fixed, 1));
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    return WithSeparator(scientific.substr(0, e)) + (exponent < 0 ? "E-" : "E+") +
           std::to_string(std::abs(exponent));
}

std::string FormatCut(double value) {
    if (!std::isfinite(value)) return Chars(value, std::chars_format::general, 6);
    // Cut on the decimal digits, not on value * 100, which is 229.99999... for 2.3.
    std::string text = Chars(value, std::chars_format::fixed, 9);
    const size_t dot = text.find('.');
    // Example: 2.357 is written "2.357000000" and cut to "2.35"; 3 becomes "3.00", which then
    // loses its zeros and point to give "3".
    text.resize(dot + 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A small negative value such as -0.001 is cut to "-0", which is written as plain "0".
    if (text == "-0") text = "0";
    return WithSeparator(text);
}

std::optional<SpeedReading> MeasureSpeed(double elapsedSeconds, std::int64_t megabytesDone,
                                         std::int64_t megabytesTotal, SpeedFormat format) {
    if (elapsedSeconds <= 0) return std::nullopt;
    SpeedReading reading;
    // The extra 0.001 MB keeps the speed above zero before the first megabyte is done, so the
    // division that follows stays finite.
    reading.megabytesPerSecond = (static_cast<double>(megabytesDone) + 0.001) / elapsedSeconds;
    reading.minutesLeft =
        static_cast<double>(megabytesTotal - megabytesDone) / reading.megabytesPerSecond / 60;
    reading.format = format;
    return reading;
}

double ElapsedSeconds(const platform::LocalDateTime& start, const platform::LocalDateTime& now) {
    return (now.hour - start.hour) * 3600.0 + (now.minute - start.minute) * 60.0 +
           (now.second - start.second) + (now.millisecond - start.millisecond) / 1000.0;
}

}  // namespace corvane::engine
