/*
 * Builds and reads protocol lines. TimeStamp joins the short date and the long time texts,
 * FormatLine puts that stamp and one TAB before a text, and MessageOf splits a line at its first
 * TAB to get the text back. ShownPath escapes control bytes so that a path stays on one line.
 */
#include "protocol/protocol_line.h"

namespace corvane::protocol {

std::string TimeStamp(const platform::LocalDateTime& moment) {
    std::string stamp = platform::ShortDateText(moment);
    // Only a moment at midnight exactly, down to the millisecond, loses its time part;
    // 00:00:00.001 still gets one.
    if (moment.hour == 0 && moment.minute == 0 && moment.second == 0 && moment.millisecond == 0)
        return stamp;
    stamp += ' ';
    stamp += platform::LongTimeText(moment);
    return stamp;
}

std::string FormatLine(const platform::LocalDateTime& moment, std::string_view text) {
    std::string line = TimeStamp(moment);
    line += '\t';
    line += text;
    return line;
}

std::string FormatLine(std::string_view text) {
    return FormatLine(platform::LocalNow(), text);
}

std::string ShownPath(std::string_view path) {
    // Bytes 0x00 to 0x1F and DEL. Bytes of UTF-8 sequences are all 0x80 or above, so characters
    // outside ASCII pass through unchanged.
    auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    size_t i = 0;
    while (i < path.size() && !control(path[i])) ++i;
    // A path with no control byte is returned as it is, without being rebuilt byte by byte.
    if (i == path.size()) return std::string(path);
    std::string shown(path.substr(0, i));
    for (; i < path.size(); ++i) {
        const char c = path[i];
        if (!control(c)) {
            shown += c;
            continue;
        }
        switch (c) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            default: {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                const auto byte = static_cast<unsigned char>(c);
                // Two hex digits, high nibble first: the byte 0x1B is written as \x1B.
                shown += "\\x";
                shown += kDigits[byte >> 4];
                shown += kDigits[byte & 15];
            }
        }
    }
    return shown;
}

std::string_view MessageOf(std::string_view line) {
    const size_t tab = line.find('\t');
    // Only the first TAB splits the line, so a text with TABs of its own comes back whole.
    return tab == std::string_view::npos ? line : line.substr(tab + 1);
}

}  // namespace corvane::protocol
