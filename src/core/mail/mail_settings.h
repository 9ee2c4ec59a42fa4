#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::mail {

// The mail settings as the Settings page's "e-Mail" sheet holds them, saved or not.
struct MailAccount {
    std::string server;           // "SMTP server"
    std::string port;             // "Port", a text; empty means 25
    std::string account;          // "Account name": the user name at the server and the sender
    std::string password;         // "Password"
    bool authentication = false;  // "Server requires authentication"
    std::string address;          // "e-Mail address": the recipients
};

// Mail settings that no mail can be sent with (a port that is not a whole number, a server
// name that is no host name). The text says what is wrong in words.
class MailSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kDefaultSmtpPort = 25;
// The port of SMTP over TLS from the first byte; every other port starts in plain text.
inline constexpr int kImplicitTlsPort = 465;

// Where and as whom a mail is sent. How the connection is secured follows from the port and
// from what the server offers (SendMail).
struct SmtpConnection {
    std::string host;
    int port = kDefaultSmtpPort;
    std::string username;
    std::string password;
    // AUTH LOGIN with username and password; without it the client never authenticates.
    bool authentication = false;

    friend bool operator==(const SmtpConnection&, const SmtpConnection&) = default;
};

// MailSettings: the connection of the settings. The port is 25 when its text is empty (blanks
// around the port and the server are ignored). Throws MailSettingsError.
SmtpConnection MailSettings(const MailAccount& account);

// The addresses of the "e-Mail address" text: a blank (any white space), a semicolon or a
// comma ends an address; empty pieces between separators add nothing.
std::vector<std::string> SplitRecipients(std::string_view text);

}  // namespace corvane::mail
