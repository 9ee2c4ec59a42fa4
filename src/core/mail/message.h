#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "mail/mail_settings.h"

namespace corvane::mail {

inline constexpr char kNotificationSubject[] = "Corvane Data Transfer Notification";

// A plain-text mail. The envelope goes to `to` and `bcc`; only `to` gets a header.
struct MailMessage {
    std::string from;     // From and Sender
    std::string replyTo;  // Reply-To
    std::vector<std::string> to;
    std::vector<std::string> bcc;
    std::string subject;
    std::vector<std::string> body;  // the lines of the text, in order

    // The envelope's recipients: `to`, then `bcc`, each address once.
    std::vector<std::string> EnvelopeRecipients() const;
};

// The notification mail: sent by the account, answered to the account, a blind copy to the
// account, to the recipients of the address text, with the subject of the notification and
// the protocol pane's lines (top line first) as its text.
MailMessage BuildNotification(const MailAccount& account, const std::vector<std::string>& lines);

// The message as it goes over the wire: Date (UTC), From, Sender, Reply-To, To (when there are
// recipients), Subject, Message-ID, MIME-Version, a UTF-8 plain text in quoted-printable;
// every line ends with CR LF. `messageId` is the Message-ID without angle brackets.
std::string FormatMessage(const MailMessage& message, std::chrono::system_clock::time_point date,
                          const std::string& messageId);

// A fresh Message-ID (without angle brackets) of the form time.random@domain, the domain taken
// from the sender's address when it has one.
std::string NewMessageId(const std::string& sender, std::chrono::system_clock::time_point date);

// The Date header's value: "Tue, 04 Mar 2025 13:05:09 +0000".
std::string MailDate(std::chrono::system_clock::time_point date);

// One line of text in quoted-printable, with soft line breaks after at most 76 characters;
// the result's lines are joined with CR LF.
std::string QuotedPrintableLine(std::string_view line);

}  // namespace corvane::mail
