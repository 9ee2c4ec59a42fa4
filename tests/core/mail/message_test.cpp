/*
 * Tests the mail layer without a network. MailSettings turns a MailAccount into an SmtpConnection,
 * or throws MailSettingsError with a readable message. SplitRecipients splits the address field.
 * BuildNotification fills a MailMessage from the account and the body lines. FormatMessage renders
 * that message into CRLF text with a quoted-printable body, given a fixed date and message ID so
 * the output can be compared exactly.
 */
#include "mail/mail_settings.h"
#include "mail/message.h"

#include <gtest/gtest.h>

namespace corvane::mail {
namespace {

using Lines = std::vector<std::string>;

TEST(MailSettings, PortIs25WhenEmptyAndErrorsSayWhatIsWrong) {
    // MailAccount is filled in field order: server, port, account, password, authentication,
    // address; the empty port yields 25 in the expected SmtpConnection.
    MailAccount account{"mail.example.org", "", "me@example.org", "pw", true, "you@example.org"};
    const SmtpConnection connection = MailSettings(account);
    EXPECT_EQ(connection, (SmtpConnection{"mail.example.org", 25, "me@example.org", "pw", true}));

    // Blanks around server and port are trimmed before parsing, so " 587 " becomes 587 and the
    // server loses its spaces.
    account.port = " 587 ";
    account.server = " smtp.example.org ";
    account.authentication = false;
    EXPECT_EQ(MailSettings(account),
              (SmtpConnection{"smtp.example.org", 587, "me@example.org", "pw", false}));

    struct Case {
        const char* server;
        const char* port;
        const char* error;
    };
    // Each case leaves the other field valid, so the message names only one fault. A sign, a point
    // or letters make a port "not a whole number", quoted. A numeric port outside 1 to 65535 is
    // reported unquoted, even 99999999999, which exceeds a 32-bit int.
    const Case cases[] = {
        {"mail.example.org", "25a", "The port \"25a\" is not a whole number"},
        {"mail.example.org", "-25", "The port \"-25\" is not a whole number"},
        {"mail.example.org", "2.5", "The port \"2.5\" is not a whole number"},
        {"mail.example.org", "0", "The port 0 is out of range (1 to 65535)"},
        {"mail.example.org", "65536", "The port 65536 is out of range (1 to 65535)"},
        {"mail.example.org", "99999999999", "The port 99999999999 is out of range (1 to 65535)"},
        {"", "25", "No SMTP server is set"},
        {"user@evil.example", "25", "The SMTP server \"user@evil.example\" is not a host name"},
        {"host/path", "25", "The SMTP server \"host/path\" is not a host name"},
        {"two words", "25", "The SMTP server \"two words\" is not a host name"},
    };
    for (const auto& c : cases) {
        account.server = c.server;
        account.port = c.port;
        try {
            MailSettings(account);
            // Reached only if MailSettings returned instead of throwing.
            ADD_FAILURE() << c.port << " was accepted";
        } catch (const MailSettingsError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(MailSettings, RecipientsAreSplitAtBlanksSemicolonsAndCommas) {
    // Blanks (tabs included), semicolons and commas all separate. Runs of separators, and
    // separators at either end, give no empty entries.
    EXPECT_EQ(SplitRecipients("a@x.org;b@x.org,c@x.org d@x.org"),
              (Lines{"a@x.org", "b@x.org", "c@x.org", "d@x.org"}));
    EXPECT_EQ(SplitRecipients(" ;, a@x.org ;;  ,b@x.org,, "), (Lines{"a@x.org", "b@x.org"}));
    EXPECT_EQ(SplitRecipients("\ta@x.org\t"), Lines{"a@x.org"});
    // Empty or separator-only input gives an empty list, not one empty address.
    EXPECT_TRUE(SplitRecipients("").empty());
    EXPECT_TRUE(SplitRecipients(" ;,").empty());
}

TEST(MailMessage, NotificationComesFromAndCopiesTheAccount) {
    // The address field lists two recipients; the account appears as sender, reply address and
    // blind copy.
    const MailAccount account{"s", "", "me@example.org", "pw", false, "a@x.org; b@x.org"};
    const MailMessage message = BuildNotification(account, {"newest", "older", "oldest"});
    EXPECT_EQ(message.from, "me@example.org");
    EXPECT_EQ(message.replyTo, "me@example.org");
    EXPECT_EQ(message.to, (Lines{"a@x.org", "b@x.org"}));
    EXPECT_EQ(message.bcc, Lines{"me@example.org"});
    EXPECT_EQ(message.subject, "Corvane Data Transfer Notification");
    EXPECT_EQ(message.body, (Lines{"newest", "older", "oldest"}));
    // The envelope lists To first and then Bcc, in that order.
    EXPECT_EQ(message.EnvelopeRecipients(), (Lines{"a@x.org", "b@x.org", "me@example.org"}));

    // The account among the recipients gets one copy.
    const MailAccount self{"s", "", "me@example.org", "pw", false, "me@example.org"};
    // Here To and Bcc both hold the account, yet the envelope lists it once, so duplicates are
    // dropped.
    EXPECT_EQ(BuildNotification(self, {}).EnvelopeRecipients(), Lines{"me@example.org"});
}

TEST(MailMessage, FormatIsAWellFormedPlainTextMessage) {
    MailMessage message;
    message.from = "me@example.org";
    message.replyTo = "me@example.org";
    message.to = {"a@x.org", "b@x.org"};
    message.bcc = {"me@example.org"};
    message.subject = "Corvane Data Transfer Notification";
    // The second line ends in a tab, which must come out as =09 so a trailing blank survives; the
    // tab inside the first line stays literal.
    message.body = {"1.2.2025 10:00:01\tTask completed", "1.2.2025 10:00:00\t"};
    // 2025-02-01 10:00:00 UTC was a Saturday.
    const auto date =
        std::chrono::sys_days{std::chrono::year{2025} / 2 / 1} + std::chrono::hours(10);
    // Headers come in this fixed order, each ending in CRLF, followed by a blank line and then
    // each encoded body line with CRLF; Bcc never appears as a header.
    EXPECT_EQ(FormatMessage(message, date, "1.abc@example.org"),
              "Date: Sat, 01 Feb 2025 10:00:00 +0000\r\n"
              "From: me@example.org\r\n"
              "Sender: me@example.org\r\n"
              "Reply-To: me@example.org\r\n"
              "To: a@x.org, b@x.org\r\n"
              "Subject: Corvane Data Transfer Notification\r\n"
              "Message-ID: <1.abc@example.org>\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n"
              "\r\n"
              "1.2.2025 10:00:01\tTask completed\r\n"
              "1.2.2025 10:00:00=09\r\n");

    // No recipient: no To header (the blind copy still goes out); no header takes a new line.
    message.to.clear();
    // The CR LF inside From becomes two spaces, as checked below, so the value stays on one header
    // line and no Bcc header is formed.
    message.from = "me@example.org\r\nBcc: spy@x.org";
    const std::string text = FormatMessage(message, date, "1.abc@example.org");
    EXPECT_EQ(text.find("\r\nTo:"), std::string::npos);
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(text.find("From: me@example.org  Bcc: spy@x.org\r\n"), std::string::npos);
}

TEST(MailMessage, QuotedPrintableKeepsLinesShortAndBytesSafe) {
    // Only bytes that need it are escaped: '=' as =3D, a trailing blank as =20, bytes outside
    // ASCII as upper-case =XX, and CR and LF as =0D and =0A.
    EXPECT_EQ(QuotedPrintableLine("plain text"), "plain text");
    EXPECT_EQ(QuotedPrintableLine("a=b"), "a=3Db");
    EXPECT_EQ(QuotedPrintableLine("trailing "), "trailing=20");
    EXPECT_EQ(QuotedPrintableLine("W\xC3\xA4hrung"), "W=C3=A4hrung");
    EXPECT_EQ(QuotedPrintableLine("cr\rlf\n"), "cr=0Dlf=0A");
    EXPECT_EQ(QuotedPrintableLine(""), "");

    // A 200-character line is split by soft breaks: every piece is at most 76 characters, each
    // piece except the last ends in '=' before CRLF, and dropping those '=' restores the input.
    const std::string longLine(200, 'x');
    const std::string encoded = QuotedPrintableLine(longLine);
    std::string decoded;
    size_t start = 0;
    while (true) {
        const size_t end = encoded.find("\r\n", start);
        const std::string piece = encoded.substr(start, end - start);
        EXPECT_LE(piece.size(), 76u);
        if (end == std::string::npos) {
            decoded += piece;
            break;
        }
        ASSERT_EQ(piece.back(), '=');
        decoded += piece.substr(0, piece.size() - 1);
        start = end + 2;
    }
    EXPECT_EQ(decoded, longLine);
}

TEST(MailMessage, DateAndMessageId) {
    using namespace std::chrono;
    // The date is in UTC with English day and month names and a two-digit day; the leap day and
    // midnight are edge cases.
    EXPECT_EQ(MailDate(sys_days{year{2024} / 2 / 29} + hours(23) + minutes(5) + seconds(9)),
              "Thu, 29 Feb 2024 23:05:09 +0000");
    EXPECT_EQ(MailDate(sys_days{year{2030} / 12 / 1}), "Sun, 01 Dec 2030 00:00:00 +0000");
    const auto now = system_clock::now();
    // Two IDs made at the same moment still differ. The domain is taken from the account's part
    // after '@', and an account without '@' gets corvane.invalid.
    const std::string a = NewMessageId("me@example.org", now);
    const std::string b = NewMessageId("me@example.org", now);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 12), "@example.org");
    const std::string c = NewMessageId("just a name", now);
    EXPECT_EQ(c.substr(c.size() - 16), "@corvane.invalid");
}

}  // namespace
}  // namespace corvane::mail
