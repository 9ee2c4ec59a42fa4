#pragma once

#include "platform/clock.h"

#include <string>
#include <string_view>

namespace corvane::protocol {

// The time stamp of a protocol line: the user's short date, a blank and the user's long time
// (platform::ShortDateText, platform::LongTimeText); at exactly midnight the time part is left
// out.
std::string TimeStamp(const platform::LocalDateTime& moment);

// A protocol line: the time stamp, one TAB, the text. An empty text still gives the stamp and
// the TAB. The stamps contain no TAB, so the first TAB always ends the stamp.
std::string FormatLine(const platform::LocalDateTime& moment, std::string_view text);
// The same with the time taken now.
std::string FormatLine(std::string_view text);

// A path (or name) as protocol lines, job lists and the dry run show it: a line feed, a carriage
// return and a tab as \n, \r and \t, other control characters as \xNN, so that a path stays
// on its one line whatever its names hold. Everything else is left as it is.
std::string ShownPath(std::string_view path);

// The text of a protocol line (what follows its first TAB; the whole line when it has none).
std::string_view MessageOf(std::string_view line);

}  // namespace corvane::protocol
