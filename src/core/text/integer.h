#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::text {

// A decimal integer as the program's files hold it: optional leading blanks, an optional sign,
// then decimal digits only, within the range of a 32-bit integer. Anything else (an empty text,
// trailing blanks, hex, a decimal point) is not a number.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace corvane::text
