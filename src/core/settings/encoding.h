#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane::settings {

// The multiplier that mixes a text's length into every one of its encoded characters.
inline constexpr long long kEncodingMultiplier = 7;

// A stored value that breaks the encoded form; what() says where.
class MalformedValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored form of the mail account name and password: a counted number n (the number of
// UTF-16 code units), then for the code unit c at position i (from 1) the counted number
// c + i + M * n. A counted number is one digit d (1 to 9) and then d decimal digits. The
// result holds decimal digits only, so it survives any code page. An empty text stays empty.
std::string EncodeSetting(std::string_view utf8);

// The reverse of EncodeSetting. Throws MalformedValue when the value breaks the form; it never
// reads past the value's end. Characters after the last counted number are ignored.
std::string DecodeSetting(std::string_view encoded);

}  // namespace corvane::settings
