#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::engine {

// Rounded: fixed-point with one decimal after rounding to 6 significant digits, with the user's
// decimal separator; from a million on, the exponent form "1.23457E+6".
std::string FormatRounded(double value);

// Cut (not rounded) to two decimals and written in the shortest form: 2.357 -> "2.35",
// 2.3 -> "2.3", 3 -> "3".
std::string FormatCut(double value);

// How the figures of a step are written: the copies and moves write the speed and the time left
// rounded (FormatRounded); the replacements write the speed in whole MB/s and the time left cut
// (FormatCut).
enum class SpeedFormat { Rounded, Cut };

// The speed of an execution so far, and the time left at that speed.
struct SpeedReading {
    double megabytesPerSecond = 0;
    double minutesLeft = 0;
    SpeedFormat format = SpeedFormat::Rounded;
};

// The reading after `elapsedSeconds` with `megabytesDone` of `megabytesTotal` done; nothing when
// no time has passed (or the clock went back over midnight).
std::optional<SpeedReading> MeasureSpeed(double elapsedSeconds, std::int64_t megabytesDone,
                                         std::int64_t megabytesTotal, SpeedFormat format);

// Seconds between two local times of day; the date is not used, so the result is negative
// across midnight.
double ElapsedSeconds(const platform::LocalDateTime& start, const platform::LocalDateTime& now);

}  // namespace corvane::engine
