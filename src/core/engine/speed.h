#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::engine {

// Format A: fixed-point with one decimal after rounding to 6 significant digits, with the user's
// decimal separator; from a million on, the exponent form "1.23457E+6".
std::string FormatA(double value);

// Format B: cut (not rounded) to two decimals and written in the shortest form: 2.357 -> "2.35",
// 2.3 -> "2.3", 3 -> "3".
std::string FormatB(double value);

enum class SpeedFormat { A, B };

// The texts of status panel 4 (speed) and panel 5 (time left).
struct SpeedTexts {
    std::string speed;
    std::string timeLeft;
};

// The speed figures after `elapsedSeconds` with `megabytesDone` of `copySourceSize` megabytes
// done; nothing when no time has passed (or the clock went back over midnight).
std::optional<SpeedTexts> SpeedFigures(double elapsedSeconds, std::int64_t megabytesDone,
                                       std::int64_t copySourceSize, SpeedFormat format);

// Seconds between two local times of day; the date is not used, so the result is negative
// across midnight.
double ElapsedSeconds(const platform::LocalDateTime& start, const platform::LocalDateTime& now);

}  // namespace corvane::engine
