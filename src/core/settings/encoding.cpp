/*
 * Implements the counted-number form. AppendCounted writes each number with a one-digit length in
 * front. CountedReader reads such numbers back one digit at a time and throws MalformedValue,
 * naming a 1-based position, wherever the form breaks.
 */
#include "settings/encoding.h"

#include "platform/utf.h"

namespace corvane::settings {
namespace {

void AppendCounted(std::string& out, long long value) {
    const std::string digits = std::to_string(value);
    // The count must fit one digit, so a number may have at most 9 digits.
    if (digits.size() > 9) throw std::length_error("text too long to encode");
    out += static_cast<char>('0' + digits.size());
    out += digits;
}

class CountedReader {
public:
    explicit CountedReader(std::string_view text) : m_text(text) {}

    long long Next() {
        const size_t start = m_pos;
        const int count = Digit();
        // A count of 0 would stand for an empty number and is rejected.
        if (count == 0) Fail("a digit count of 0", start);
        long long value = 0;
        // At most 9 digits, so the value fits a long long without overflow.
        for (int k = 0; k < count; ++k) value = value * 10 + Digit();
        return value;
    }

private:
    int Digit() {
        // Every read goes through this check, so a value cut short throws instead of reading past
        // the end.
        if (m_pos >= m_text.size())
            throw MalformedValue("the value ends after " + std::to_string(m_text.size()) +
                                 " characters, before its last number is complete");
        const char c = m_text[m_pos];
        if (c < '0' || c > '9') Fail("a character that is not a decimal digit", m_pos);
        ++m_pos;
        return c - '0';
    }

    [[noreturn]] static void Fail(const std::string& what, size_t pos) {
        // pos + 1 makes the reported position 1-based.
        throw MalformedValue(what + " at character " + std::to_string(pos + 1));
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

}  // namespace

std::string EncodeSetting(std::string_view utf8) {
    const std::u16string units = platform::Utf8ToUtf16(utf8);
    if (units.empty()) return {};
    const long long n = static_cast<long long>(units.size());
    std::string out;
    AppendCounted(out, n);
    for (long long i = 1; i <= n; ++i)
        AppendCounted(out, units[static_cast<size_t>(i - 1)] + i + kEncodingMultiplier * n);
    return out;
}

std::string DecodeSetting(std::string_view encoded) {
    if (encoded.empty()) return {};
    CountedReader reader(encoded);
    const long long n = reader.Next();
    std::u16string units;
    // Each number takes at least two characters, so a huge n from a damaged value ends in Digit's
    // end-of-text error, bounded by the text's length.
    for (long long j = 1; j <= n; ++j) {
        const long long code = reader.Next() - j - kEncodingMultiplier * n;
        // The subtraction must land on a UTF-16 code unit; anything else means the value was not
        // produced by EncodeSetting.
        if (code < 0 || code > 0xFFFF)
            throw MalformedValue("character " + std::to_string(j) + " is out of range");
        units.push_back(static_cast<char16_t>(code));
    }
    return platform::Utf16ToUtf8(units);
}

}  // namespace corvane::settings
