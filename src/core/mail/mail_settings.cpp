/*
 * Turns the e-Mail sheet's text fields into an SmtpConnection, checking them on the way, and
 * splits the recipient text into addresses. MailSettings trims the server and the port, refuses
 * what cannot be a host or a port with a MailSettingsError, and copies the account name, password
 * and authentication flag unchanged. SplitRecipients is independent of it and never throws.
 */
#include "mail/mail_settings.h"

#include "text/integer.h"

namespace corvane::mail {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A host name, an IPv4 address or an IPv6 address (bracketed or not). Anything that could
// change the meaning of the server's URL (a user part, a path, a query) is refused.
bool IsHostName(std::string_view host) {
    if (host.empty()) return false;
    // Colons and brackets pass, so both "::1" and "[::1]" are accepted; Url in the sender adds the
    // brackets to the bare form.
    for (const char c : host) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes up to 0x20 are the control characters and the space; since the text was trimmed
        // first, a space here lies inside the name, as in "mail host", and is refused.
        if (u <= 0x20 || u == 0x7F) return false;
        if (c == '/' || c == '\\' || c == '@' || c == '?' || c == '#' || c == '%') return false;
    }
    return true;
}

}  // namespace

SmtpConnection MailSettings(const MailAccount& account) {
    SmtpConnection connection;
    const std::string_view host = Trimmed(account.server);
    if (host.empty()) throw MailSettingsError("No SMTP server is set");
    if (!IsHostName(host))
        throw MailSettingsError("The SMTP server \"" + account.server + "\" is not a host name");
    connection.host = std::string(host);

    const std::string_view port = Trimmed(account.port);
    if (!port.empty()) {
        // Digits are checked before parsing so that a sign or an inner blank, as in "+25" or "5
        // 87", is reported as not a whole number; " 587 " is trimmed and gives 587.
        if (port.find_first_not_of("0123456789") != std::string_view::npos)
            throw MailSettingsError("The port \"" + account.port + "\" is not a whole number");
        const auto number = text::ParseInteger(port);
        // A parse that fails despite all digits gets the out-of-range message, as do 0 and 70000.
        if (!number || *number < 1 || *number > 65535)
            throw MailSettingsError("The port " + std::string(port) +
                                    " is out of range (1 to 65535)");
        connection.port = *number;
    }

    connection.username = account.account;
    connection.password = account.password;
    connection.authentication = account.authentication;
    return connection;
}

std::vector<std::string> SplitRecipients(std::string_view text) {
    std::vector<std::string> recipients;
    std::string current;
    for (const char c : text) {
        // Runs of separators end at most one address: "a@x; b@y,,c@z" gives three addresses and ",
        // ;" gives none.
        if (IsBlank(c) || c == ';' || c == ',') {
            if (!current.empty()) recipients.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) recipients.push_back(std::move(current));
    return recipients;
}

}  // namespace corvane::mail
