#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/tempdir.h"

namespace corvane::test {

// A mail as the local SMTP server received it.
struct ReceivedMail {
    std::string from;                     // MAIL FROM
    std::vector<std::string> recipients;  // RCPT TO, in order
    std::string auth;                     // "LOGIN alice", or "none"
    bool tls = false;                     // the mail came over TLS
    std::string body;                     // the decoded text, every line ended by LF
    std::string raw;                      // the message as received (headers and encoded text)
};

// A real SMTP server (tests/support/smtpserver.py on aiosmtpd) on 127.0.0.1 at a free port,
// started for one test and ended with it.
class SmtpTestServer {
public:
    struct Options {
        enum class Tls {
            None,      // plain SMTP, AUTH offered on the plain connection
            StartTls,  // STARTTLS offered and required; AUTH offered only after it
            Implicit,  // TLS from the first byte
            Refuse,    // STARTTLS and AUTH listed, STARTTLS answered with 454
        };
        // With a user, the server offers AUTH LOGIN and accepts only this user and password.
        std::string user{};
        std::string password{};
        // A mail without login is refused.
        bool requireAuth = false;
        Tls tls = Tls::None;
        // With TLS: the server's certificate (PEM) and its key.
        std::string certificate{};
        std::string key{};
        // The port to listen on; 0 takes a free one.
        int port = 0;
    };

    SmtpTestServer() : SmtpTestServer(Options{}) {}
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return m_port; }
    // The mails received so far, in order.
    std::vector<ReceivedMail> mails() const;
    // The logins that a server with TLS received in plain text, one a line.
    std::string plainLogins() const;

private:
    TempDir m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
};

// The folder of the certificates that tests/support/with_test_ca.sh made for this run (see
// there), or "" when TLS cannot be tested here; `why` then says why.
std::string TlsTestFolder(std::string& why);

// A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
int ClosedPort();

// A server on 127.0.0.1 that takes connections and never says a word.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace corvane::test
