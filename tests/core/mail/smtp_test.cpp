#include <gtest/gtest.h>

#include "mail/smtp_sender.h"
#include "support/smtpserver.h"

namespace corvane::mail {
namespace {

using test::SmtpTestServer;
using Lines = std::vector<std::string>;

MailAccount Account(int port) {
    MailAccount account;
    account.server = "127.0.0.1";
    account.port = std::to_string(port);
    account.account = "alice@example.org";
    account.password = "secret";
    account.address = "a@x.org; b@x.org,c@x.org";
    return account;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Smtp, DeliversToRecipientsWithABlindCopyToTheAccount) {
    SmtpTestServer server;
    const Lines lines = {"2.3.2025 10:00:02\tTask completed", ".hidden dot line",
                         "W\xC3\xA4hrung \xE2\x82\xAC " + std::string(120, 'x'),
                         "2.3.2025 10:00:00\t"};
    const SendResult result = SendNotification(Account(server.port()), lines);
    ASSERT_TRUE(result.sent) << result.reason;

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto& mail = mails[0];
    EXPECT_EQ(mail.from, "alice@example.org");
    EXPECT_EQ(mail.recipients, (Lines{"a@x.org", "b@x.org", "c@x.org", "alice@example.org"}));
    EXPECT_EQ(mail.auth, "none");
    // The pane's lines in their order, top line first, byte for byte.
    EXPECT_EQ(mail.body, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n");

    const std::string& raw = mail.raw;
    for (const char* header :
         {"\r\nFrom: alice@example.org\r\n", "\r\nSender: alice@example.org\r\n",
          "\r\nReply-To: alice@example.org\r\n", "\r\nTo: a@x.org, b@x.org, c@x.org\r\n",
          "\r\nSubject: Corvane Data Transfer Notification\r\n", "\r\nMIME-Version: 1.0\r\n",
          "\r\nContent-Type: text/plain; charset=UTF-8\r\n"})
        EXPECT_TRUE(Has(raw, header)) << header << " missing in\n" << raw;
    EXPECT_EQ(raw.rfind("Date: ", 0), 0u) << raw;
    EXPECT_TRUE(Has(raw, "\r\nMessage-ID: <")) << raw;
    EXPECT_FALSE(Has(raw, "Bcc")) << raw;
}

TEST(Smtp, NoRecipientStillSendsTheBlindCopy) {
    SmtpTestServer server;
    MailAccount account = Account(server.port());
    account.address = " ; ";
    ASSERT_TRUE(SendNotification(account, {"x"}).sent);
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].recipients, Lines{"alice@example.org"});
    EXPECT_FALSE(Has(mails[0].raw, "\r\nTo:"));
}

TEST(Smtp, AuthenticatesWithLoginOnlyWhenAskedTo) {
    SmtpTestServer server({.user = "alice@example.org", .password = "secret"});
    MailAccount account = Account(server.port());

    account.authentication = true;
    SendResult result = SendNotification(account, {"with login"});
    ASSERT_TRUE(result.sent) << result.reason;
    account.authentication = false;
    result = SendNotification(account, {"without login"});
    ASSERT_TRUE(result.sent) << result.reason;

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].auth, "LOGIN alice@example.org");
    EXPECT_EQ(mails[1].auth, "none");
}

TEST(Smtp, FailuresComeBackWithTheirReason) {
    SmtpTestServer server({.user = "alice@example.org", .password = "secret", .requireAuth = true});
    MailAccount account = Account(server.port());

    account.authentication = true;
    account.password = "wrong";
    SendResult result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "Login denied")) << result.reason;

    account.authentication = false;
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "530")) << result.reason;

    account = Account(test::ClosedPort());
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "connect")) << result.reason;

    account.port = "2x5";
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.reason, "The port \"2x5\" is not a whole number");

    account = Account(server.port());
    account.account.clear();
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.reason, "No account name is set: the mail has no sender");

    EXPECT_TRUE(server.mails().empty());
}

TEST(Smtp, ASilentServerNeverHangsTheSender) {
    test::SilentServer server;
    SendLimits limits;
    limits.totalTimeout = std::chrono::seconds(2);
    SendResult result = SendNotification(Account(server.port()), {"x"}, limits);
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "imeout")) << result.reason;

    const std::atomic<bool> cancel{true};
    limits = {};
    limits.cancel = &cancel;
    result = SendNotification(Account(server.port()), {"x"}, limits);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.reason, "Sending was cancelled");
}

}  // namespace
}  // namespace corvane::mail
