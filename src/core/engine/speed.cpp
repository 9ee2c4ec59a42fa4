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
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatA(double value) {
    if (!std::isfinite(value)) return Chars(value, std::chars_format::general, 6);
    // Six significant digits first, as a six-digit fixed format does.
    const std::string scientific = Chars(value, std::chars_format::scientific, 5);  // 1.23457e+06
    double rounded = value;
    std::from_chars(scientific.data(), scientific.data() + scientific.size(), rounded);
    if (std::fabs(rounded) < 1e6) return WithSeparator(Chars(rounded, std::chars_format::fixed, 1));
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    return WithSeparator(scientific.substr(0, e)) + (exponent < 0 ? "E-" : "E+") +
           std::to_string(std::abs(exponent));
}

std::string FormatB(double value) {
    if (!std::isfinite(value)) return Chars(value, std::chars_format::general, 6);
    // Cut on the decimal digits, not on value * 100, which is 229.99999... for 2.3.
    std::string text = Chars(value, std::chars_format::fixed, 9);
    const size_t dot = text.find('.');
    text.resize(dot + 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return WithSeparator(text);
}

std::optional<SpeedTexts> SpeedFigures(double elapsedSeconds, std::int64_t megabytesDone,
                                       std::int64_t copySourceSize, SpeedFormat format) {
    if (elapsedSeconds <= 0) return std::nullopt;
    const double speed = (static_cast<double>(megabytesDone) + 0.001) / elapsedSeconds;
    const double minutes = static_cast<double>(copySourceSize - megabytesDone) / speed / 60;
    SpeedTexts texts;
    if (format == SpeedFormat::A) {
        texts.speed = FormatA(speed) + " MB/s";
        texts.timeLeft = minutes >= 2 ? FormatA(minutes) + " min" : FormatA(minutes * 60) + " s";
    } else {
        texts.speed = std::to_string(static_cast<std::int64_t>(std::trunc(speed))) + " MB/s";
        texts.timeLeft = minutes >= 2 ? FormatB(minutes) + " min" : FormatB(minutes * 60) + " s";
    }
    return texts;
}

double ElapsedSeconds(const platform::LocalDateTime& start, const platform::LocalDateTime& now) {
    return (now.hour - start.hour) * 3600.0 + (now.minute - start.minute) * 60.0 +
           (now.second - start.second) + (now.millisecond - start.millisecond) / 1000.0;
}

}  // namespace corvane::engine
