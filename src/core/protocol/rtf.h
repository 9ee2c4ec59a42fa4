#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::protocol {

// A rich-text (RTF) document of a protocol pane's lines, top line first, one paragraph per
// line, in one font. Any text gives a valid document: "\", "{" and "}" are escaped, a TAB is
// \tab, a line break inside a line starts a new paragraph, other control characters are left
// out, and every character outside ASCII is written as \uN? with its UTF-16 code units (signed,
// as RTF wants them; "?" is the fallback for readers without Unicode). An empty pane gives an
// empty document.
std::string RtfDocument(const std::vector<std::string>& lines);

// The same for one paragraph's text (what RtfDocument writes for a line), for tests and
// writers of other documents.
std::string RtfEscape(std::string_view text);

}  // namespace corvane::protocol
