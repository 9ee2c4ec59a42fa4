/*
 * Builds the notification mail and renders it as the text sent over SMTP. BuildNotification fills
 * a MailMessage from the account settings; FormatMessage writes the headers, each passed through
 * HeaderValue, then the body line by line through QuotedPrintableLine, with the Date from MailDate
 * and a Message-ID the caller made with NewMessageId. EnvelopeRecipients gives the server's
 * recipient list, which differs from the To header by the blind copies.
 */
#include "mail/message.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace corvane::mail {
namespace {

// A header value is one line: CR and LF from a hand-edited settings file must not start
// headers of their own.
std::string HeaderValue(std::string_view text) {
    // The length is kept: each CR or LF becomes one space, so "a\r\nb" becomes "a  b".
    std::string value(text);
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return value;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += separator;
        text += HeaderValue(item);
    }
    return text;
}

bool IsDomainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

}  // namespace

std::vector<std::string> MailMessage::EnvelopeRecipients() const {
    std::vector<std::string> all;
    auto add = [&](const std::string& address) {
        // Empty addresses are dropped and repeats are found by a linear scan, so an account that
        // is also in `to` is sent to once, at its `to` position.
        if (!address.empty() && std::find(all.begin(), all.end(), address) == all.end())
            all.push_back(address);
    };
    for (const auto& address : to) add(address);
    for (const auto& address : bcc) add(address);
    return all;
}

MailMessage BuildNotification(const MailAccount& account, const std::vector<std::string>& lines) {
    MailMessage message;
    message.from = account.account;
    message.replyTo = account.account;
    message.to = SplitRecipients(account.address);
    message.bcc = {account.account};
    message.subject = kNotificationSubject;
    message.body = lines;
    return message;
}

std::string MailDate(std::chrono::system_clock::time_point date) {
    using namespace std::chrono;
    // Flooring keeps instants before the epoch on the right day and second; the time of day is the
    // remainder after the day's start.
    const auto seconds = floor<std::chrono::seconds>(date);
    const auto day = floor<days>(seconds);
    const year_month_day ymd(day);
    const hh_mm_ss time(seconds - day);
    // c_encoding() counts from Sunday as 0, the order of this table; month() counts from 1, hence
    // the minus one below.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d +0000",
                  kDays[weekday(day).c_encoding()], static_cast<unsigned>(ymd.day()),
                  kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string NewMessageId(const std::string& sender, std::chrono::system_clock::time_point date) {
    std::string domain;
    // The last '@' counts; an empty domain, or one with anything but letters, digits, dot and
    // hyphen, falls back to the fixed domain.
    if (const auto at = sender.rfind('@'); at != std::string::npos) {
        domain = sender.substr(at + 1);
        if (!std::all_of(domain.begin(), domain.end(), IsDomainCharacter)) domain.clear();
    }
    if (domain.empty()) domain = "corvane.invalid";

    // One generator per thread, seeded once, so concurrent senders never share its state.
    thread_local std::mt19937_64 random{std::random_device{}()};
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count();
    std::string id = std::to_string(micros) + ".";
    std::uint64_t bits = random();
    // The 64 random bits become 16 hex digits, lowest nibble first; at 5000000 microseconds the id
    // begins "5000000.".
    for (int i = 0; i < 16; ++i, bits >>= 4) id.push_back(HexDigit(static_cast<unsigned>(bits)));
    return id + "@" + domain;
}

std::string QuotedPrintableLine(std::string_view line) {
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        std::string piece;
        // Space and tab stay literal only inside the line; at its end they become "=20" or "=09"
        // so trailing white space survives. '=' is always encoded, as "=3D".
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece.push_back(static_cast<char>(c));
        } else {
            piece = {'=', HexDigit(c >> 4), HexDigit(c)};
        }
        // A soft break ("=" at the end) keeps every encoded line within 76 characters.
        const std::size_t room = last ? 76 : 75;
        // A piece that is not last may reach only column 75, leaving the 76th for the soft break's
        // '='. A 100-character plain line gives 75 characters, "=\r\n", then 25; an encoded triple
        // is never split.
        if (column + piece.size() > room) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    }
    return out;
}

std::string FormatMessage(const MailMessage& message, std::chrono::system_clock::time_point date,
                          const std::string& messageId) {
    std::string text;
    auto header = [&](std::string_view name, std::string_view value) {
        text += name;
        text += ": ";
        text += HeaderValue(value);
        text += "\r\n";
    };
    // The headers appear on the wire in this order; `bcc` gets no header and reaches the server
    // only through EnvelopeRecipients.
    header("Date", MailDate(date));
    header("From", message.from);
    header("Sender", message.from);
    header("Reply-To", message.replyTo);
    if (!message.to.empty()) header("To", Joined(message.to, ", "));
    header("Subject", message.subject);
    header("Message-ID", "<" + messageId + ">");
    header("MIME-Version", "1.0");
    header("Content-Type", "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "quoted-printable");
    // The empty line ends the headers; every body line, an empty one included, then ends with CR
    // LF after its soft breaks.
    text += "\r\n";
    for (const auto& line : message.body) {
        text += QuotedPrintableLine(line);
        text += "\r\n";
    }
    return text;
}

}  // namespace corvane::mail
