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
    // One line starts with a dot, one has non-ASCII bytes and runs past 76 characters, so body
    // equality shows that encoding and transfer reverse each other.
    const Lines lines = {"2.3.2025 10:00:02\tTask completed", ".hidden dot line",
                         "W\xC3\xA4hrung \xE2\x82\xAC " + std::string(120, 'x'),
                         "2.3.2025 10:00:00\t"};
    const SendResult result = SendNotification(Account(server.port()), lines);
    ASSERT_TRUE(result.sent) << result.reason;

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto& mail = mails[0];
    EXPECT_EQ(mail.from, "alice@example.org");
    // The address field's three entries come first in order, then the account as blind copy.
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
    // The text starts with Date, and the blind copy travels only in the envelope, never as a Bcc
    // header.
    EXPECT_EQ(raw.rfind("Date: ", 0), 0u) << raw;
    EXPECT_TRUE(Has(raw, "\r\nMessage-ID: <")) << raw;
    EXPECT_FALSE(Has(raw, "Bcc")) << raw;
}

TEST(Smtp, NoRecipientStillSendsTheBlindCopy) {
    SmtpTestServer server;
    MailAccount account = Account(server.port());
    // Only separators remain, so no To recipient is left.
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

    // The server accepts a login, but the sender logs in only when authentication is set; the
    // server records LOGIN with the user, or none.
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
    // requireAuth makes the server refuse unauthenticated mail. Each attempt below fails at a
    // different stage, and the last check shows none left a mail.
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
    // Without a login the refusal carries the server's 530 reply code.
    EXPECT_TRUE(Has(result.reason, "530")) << result.reason;

    // Nothing listens on ClosedPort, so the failure comes at connect.
    account = Account(test::ClosedPort());
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "connect")) << result.reason;

    // Settings errors come back unchanged as the reason, with the same text MailSettingsError
    // carries.
    account.port = "2x5";
    result = SendNotification(account, {"x"});
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.reason, "The port \"2x5\" is not a whole number");

    account = Account(server.port());
    // An empty account name is refused because the account is the sender.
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
    // The two-second totalTimeout bounds the whole attempt. The reason is matched without its
    // first letter, so "Timeout" and "timeout" both pass.
    SendResult result = SendNotification(Account(server.port()), {"x"}, limits);
    EXPECT_FALSE(result.sent);
    EXPECT_TRUE(Has(result.reason, "imeout")) << result.reason;

    // A cancel flag already set ends the attempt with its own reason; limits are reset first so
    // the short timeout no longer applies.
    const std::atomic<bool> cancel{true};
    limits = {};
    limits.cancel = &cancel;
    result = SendNotification(Account(server.port()), {"x"}, limits);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.reason, "Sending was cancelled");
}

// The servers below present certificates of with_test_ca.sh, which runs this program with a
// certificate store of its own that trusts the test authority (and nothing else changed).
class SmtpTls : public ::testing::Test {
protected:
    // TlsTestFolder returns empty and fills why when the certificates are absent; the test is then
    // skipped instead of failing.
    void SetUp() override {
        std::string why;
        m_folder = test::TlsTestFolder(why);
        if (m_folder.empty()) GTEST_SKIP() << why;
    }
    // The certificate and key files are named after certificate in the test folder; port 0 lets
    // the server pick, read back through server.port().
    SmtpTestServer::Options Server(SmtpTestServer::Options::Tls tls, const std::string& certificate,
                                   int port = 0) const {
        SmtpTestServer::Options options{.user = "alice@example.org", .password = "secret"};
        options.tls = tls;
        options.certificate = m_folder + "/" + certificate + ".pem";
        options.key = m_folder + "/" + certificate + ".key";
        options.port = port;
        return options;
    }

    std::string m_folder;
};

using Tls = SmtpTestServer::Options::Tls;

// The server requires login, so success proves LOGIN ran; an empty plainLogins shows no
// credentials were sent before STARTTLS.
TEST_F(SmtpTls, StartTlsCarriesTheLoginAndTheMail) {
    SmtpTestServer::Options options = Server(Tls::StartTls, "trusted");
    options.requireAuth = true;
    SmtpTestServer server(options);
    MailAccount account = Account(server.port());
    account.authentication = true;
    const SendResult result = SendNotification(account, {"over TLS"});
    ASSERT_TRUE(result.sent) << result.reason;

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].auth, "LOGIN alice@example.org");
    EXPECT_EQ(mails[0].from, "alice@example.org");
    EXPECT_EQ(mails[0].recipients, (Lines{"a@x.org", "b@x.org", "c@x.org", "alice@example.org"}));
    EXPECT_EQ(mails[0].body, "over TLS\n");
    EXPECT_EQ(server.plainLogins(), "");
}

// The sender upgrades whenever STARTTLS is offered, even with no login to protect.
TEST_F(SmtpTls, StartTlsIsUsedWithoutAuthenticationToo) {
    SmtpTestServer server(Server(Tls::StartTls, "trusted"));
    const SendResult result = SendNotification(Account(server.port()), {"x"});
    ASSERT_TRUE(result.sent) << result.reason;
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].auth, "none");
}

// 465 is the port of SMTP over TLS from the first byte: this program runs in a network
// namespace of its own (with_test_ca.sh), where the port is free.
TEST_F(SmtpTls, ImplicitTlsOnPort465) {
    // The fixed port 465 goes to both server and account, and on it the sender uses TLS from the
    // first byte.
    SmtpTestServer::Options options = Server(Tls::Implicit, "trusted", 465);
    options.requireAuth = true;
    SmtpTestServer server(options);
    MailAccount account = Account(465);
    account.authentication = true;
    const SendResult result = SendNotification(account, {"from the first byte"});
    ASSERT_TRUE(result.sent) << result.reason;
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].auth, "LOGIN alice@example.org");
    EXPECT_EQ(mails[0].recipients, (Lines{"a@x.org", "b@x.org", "c@x.org", "alice@example.org"}));
}

// Once TLS is offered (or due, on port 465), nothing goes out unless the connection is secured
// with a certificate that verifies: no mail, no login in plain text, and a reason in words.
TEST_F(SmtpTls, AnInsecureConnectionEndsTheAttemptWithItsReason) {
    struct Case {
        const char* name;
        Tls tls;
        const char* certificate;
        int port;
        const char* reason;
    };
    // Unknown issuer and foreign host name test certificate checks. Refuse offers STARTTLS and
    // then refuses it. None on 465 speaks plain text where TLS is due. Reasons are matched by a
    // fragment.
    const Case cases[] = {
        {"STARTTLS, certificate of an unknown issuer", Tls::StartTls, "untrusted", 0,
         "certificate verify failed"},
        {"STARTTLS, certificate of another host", Tls::StartTls, "otherhost", 0,
         "host name mismatch"},
        {"port 465, certificate of an unknown issuer", Tls::Implicit, "untrusted", 465,
         "certificate verify failed"},
        {"port 465, certificate of another host", Tls::Implicit, "otherhost", 465,
         "host name mismatch"},
        {"STARTTLS offered, then refused", Tls::Refuse, "trusted", 0, "STARTTLS"},
        {"port 465, a server without TLS", Tls::None, "trusted", 465, "TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpTestServer server(Server(c.tls, c.certificate, c.port));
        MailAccount account = Account(server.port());
        account.authentication = true;
        const SendResult result = SendNotification(account, {"x"});
        EXPECT_FALSE(result.sent);
        EXPECT_TRUE(Has(result.reason, c.reason)) << result.reason;
        EXPECT_TRUE(server.mails().empty());
        // Authentication is on in every case, so an empty plainLogins proves no password was sent
        // in clear text on any failure path.
        EXPECT_EQ(server.plainLogins(), "");
    }
}

}  // namespace
}  // namespace corvane::mail
