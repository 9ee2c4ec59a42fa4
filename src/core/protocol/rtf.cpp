/*
 * Turns protocol lines into an RTF document. RtfEscape converts a line from UTF-8 to UTF-16 units
 * and writes each unit as RTF text. RtfDocument puts the escaped lines, separated by \par, after a
 * fixed header and closes the group that the header opens.
 */
#include "protocol/rtf.h"

#include "platform/utf.h"

#include <cstdint>

namespace corvane::protocol {
namespace {

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
    "\\viewkind4\\pard\\f0\\fs20 ";

}  // namespace

std::string RtfEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    const std::u16string units = platform::Utf8ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        switch (c) {
            case u'\\':
                out += "\\\\";
                continue;
            case u'{':
                out += "\\{";
                continue;
            case u'}':
                out += "\\}";
                continue;
            case u'\t':
                out += "\\tab ";
                continue;
            case u'\n':
                out += "\\par\n";
                continue;
            case u'\r':
                // CR LF counts as one break: the CR is skipped and the LF writes the \par. A lone
                // CR still makes its own paragraph.
                if (i + 1 < units.size() && units[i + 1] == u'\n') continue;
                out += "\\par\n";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // \uN takes a signed 16-bit number; the "?" after it is what readers without Unicode
        // show, and what readers with it skip (\uc1).
        out += "\\u";
        out += std::to_string(static_cast<std::int16_t>(c));
        out += '?';
    }
    return out;
}

std::string RtfDocument(const std::vector<std::string>& lines) {
    std::string out(kHeader);
    for (size_t i = 0; i < lines.size(); ++i) {
        // \par goes only between lines, so the last paragraph gets none, and an empty vector gives
        // just the header and the closing brace.
        if (i > 0) out += "\\par\n";
        out += RtfEscape(lines[i]);
    }
    out += "\n}\n";
    return out;
}

}  // namespace corvane::protocol
