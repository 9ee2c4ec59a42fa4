#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "mail/mail_settings.h"
#include "mail/message.h"

namespace corvane::mail {

// Whether a mail went out, and if not, why, in words.
struct SendResult {
    bool sent = false;
    std::string reason;
};

struct SendLimits {
    // A server that does not answer is given up after connectTimeout; a transfer that stalls
    // (less than one byte in stallTimeout) or lasts longer than totalTimeout ends with a failure.
    std::chrono::seconds connectTimeout{30};
    std::chrono::seconds stallTimeout{60};
    std::chrono::seconds totalTimeout{300};
    // When set by another thread, the sending ends within about a second as a failure.
    const std::atomic<bool>* cancel = nullptr;
};

// Sends the message through the server. On port 465 the connection is TLS from the first byte;
// on any other port it turns to TLS (STARTTLS) whenever the server offers it, and stays plain
// only with a server that offers no TLS at all. Once TLS is offered, a failed handshake or a
// certificate that does not verify (against the system's certificate store, host name
// included) ends the attempt with its reason; nothing is ever sent in plain text then. AUTH
// LOGIN, when the connection asks for authentication, follows the switch to TLS.
// Any thread may call it, several at the same time.
SendResult SendMail(const SmtpConnection& connection, const MailMessage& message,
                    const SendLimits& limits = {});

// SendNotification's sending part: the connection of the settings (MailSettings), the
// notification mail of the pane's lines (BuildNotification), then SendMail. Settings that no
// mail can be sent with (an empty account name among them) give a failure whose reason says
// what is wrong.
SendResult SendNotification(const MailAccount& account, const std::vector<std::string>& lines,
                            const SendLimits& limits = {});

}  // namespace corvane::mail
