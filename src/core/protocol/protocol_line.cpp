#include "protocol/protocol_line.h"

namespace corvane::protocol {

std::string TimeStamp(const platform::LocalDateTime& moment) {
    std::string stamp = platform::ShortDateText(moment);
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

std::string_view MessageOf(std::string_view line) {
    const size_t tab = line.find('\t');
    return tab == std::string_view::npos ? line : line.substr(tab + 1);
}

}  // namespace corvane::protocol
