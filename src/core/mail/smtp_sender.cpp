/*
 * Sends a MailMessage through libcurl's SMTP client and turns the outcome into a SendResult with a
 * reason in words. SendNotification checks the settings and builds the notification; SendMail
 * formats the message once and runs up to two Perform attempts, the first demanding TLS and a
 * second in plain text only when the first ended before the account or the mail was sent. Each
 * attempt uses its own easy handle, records the server's offers and the client's commands in a
 * Dialogue through WatchDialogue, and can be ended by the caller's cancel flag through Progress.
 */
#include "mail/smtp_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace corvane::mail {
namespace {

// curl_global_init is not safe to run while another thread uses libcurl: run it once, before
// the first handle of any thread.
bool CurlReady() {
    static std::once_flag once;
    // The result is remembered: after a failed initialisation every later call fails too, without
    // trying again.
    static CURLcode code = CURLE_OK;
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code == CURLE_OK;
}

struct Upload {
    const std::string& data;
    std::size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    // Hands out the rest of the message in pieces no larger than libcurl's buffer; at the end it
    // returns 0, which libcurl takes as the end of the upload.
    const std::size_t n = std::min(size * count, upload->data.size() - upload->offset);
    std::memcpy(buffer, upload->data.data() + upload->offset, n);
    upload->offset += n;
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    // A null flag means no cancelling; a set flag returns 1, which makes libcurl abort with
    // CURLE_ABORTED_BY_CALLBACK.
    return cancel && cancel->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the server said in the course of one attempt, as far as it decides the next step.
struct Dialogue {
    bool startTlsOffered = false;  // EHLO listed STARTTLS
    bool sentAuth = false;         // the client began an AUTH
    bool sentMail = false;         // the client began a transaction (MAIL FROM)
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

// libcurl hands every command and reply line to this function (when verbose is on, instead
// of printing them). Only the commands and replies are looked at, never the message or the
// credentials.
int WatchDialogue(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* dialogue = static_cast<Dialogue*>(user);
    const std::string_view text(data, size);
    std::size_t begin = 0;
    // One call can carry several lines, so each is tested on its own.
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        // Replies arrive as HEADER_IN and commands leave as HEADER_OUT; every other type is
        // ignored. The size test of 12, the length of "250-STARTTLS", keeps substr(4) and line[3]
        // within the line.
        if (type == CURLINFO_HEADER_IN) {
            // "250-STARTTLS" or "250 STARTTLS" among the EHLO reply's lines.
            if (line.size() >= 12 && StartsWithNoCase(line.substr(4), "STARTTLS") &&
                line.substr(0, 3) == "250" && (line[3] == '-' || line[3] == ' '))
                dialogue->startTlsOffered = true;
        } else if (type == CURLINFO_HEADER_OUT) {
            // These flags mark the points after which a plain-text retry would resend the account
            // or the mail.
            if (StartsWithNoCase(line, "AUTH ")) dialogue->sentAuth = true;
            if (StartsWithNoCase(line, "MAIL FROM")) dialogue->sentMail = true;
        }
        begin = end + 1;
    }
    return 0;
}

std::string Url(const SmtpConnection& connection) {
    std::string host = connection.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    // Only port 465 selects smtps; every other port starts plain and depends on CURLOPT_USE_SSL.
    const char* scheme = connection.port == kImplicitTlsPort ? "smtps://" : "smtp://";
    return scheme + host + ":" + std::to_string(connection.port);
}

std::string Reason(CURLcode code, const char* detail, long reply, bool cancelled) {
    if (cancelled) return "Sending was cancelled";
    const std::string more = detail;
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
            if (more.find("host name") != std::string::npos)
                return "The server's certificate names another host (host name mismatch): " + more;
            return "The server's certificate could not be verified (certificate verify failed): " +
                   more;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return "The secure connection (TLS) to the server failed: " +
                   (more.empty() ? std::string(curl_easy_strerror(code)) : more);
        case CURLE_USE_SSL_FAILED:
            return "The server offers a secure connection (STARTTLS) but did not open it: " +
                   (more.empty() ? std::string(curl_easy_strerror(code)) : more);
        default:
            break;
    }
    // For other codes the library's text is the base: a detail that contains it replaces it, any
    // other detail is appended. A reply of 400 or more whose number is not yet in the text ends
    // it, as " (server reply 550)".
    std::string reason = curl_easy_strerror(code);
    if (more.find(reason) != std::string::npos)
        reason = more;
    else if (!more.empty())
        reason += ": " + more;
    if (reply >= 400 && reason.find(std::to_string(reply)) == std::string::npos)
        reason += " (server reply " + std::to_string(reply) + ")";
    return reason;
}

// One connection to the server, from the greeting to the end of the transaction.
struct Attempt {
    CURLcode code = CURLE_OK;
    long reply = 0;
    std::string detail;
    Dialogue dialogue;
};

Attempt Perform(const SmtpConnection& connection, const std::string& data, curl_slist* recipients,
                const std::string& from, curl_usessl security, std::chrono::seconds totalTimeout,
                const SendLimits& limits) {
    Attempt attempt;
    // A fresh handle per attempt, so nothing of the first attempt carries over into the retry; the
    // unique_ptr cleans it up on every return.
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        attempt.code = CURLE_FAILED_INIT;
        return attempt;
    }
    Upload upload{data};
    // libcurl writes its error text here during the transfer; it is copied into the attempt once
    // perform returns.
    char detail[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    const std::string url = Url(connection);

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // CURLUSESSL_ALL makes the transfer fail unless TLS is in place; CURLUSESSL_NONE never asks
    // for it.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(security));
    // The system's certificate store, the host name of the settings included.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    if (connection.authentication) {
        curl_easy_setopt(h, CURLOPT_USERNAME, connection.username.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, connection.password.c_str());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    // The debug callback is called only in verbose mode; with the callback set, nothing is
    // printed.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, WatchDialogue);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &attempt.dialogue);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(totalTimeout.count()));
    // A transfer below one byte per second for stallTimeout seconds is aborted, apart from the
    // overall limit.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallTimeout.count()));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limits.cancel));

    attempt.code = curl_easy_perform(h);
    // The last reply code the server sent, 0 when none; Reason adds it for codes of 400 and more.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &attempt.reply);
    attempt.detail = detail;
    return attempt;
}

}  // namespace

SendResult SendMail(const SmtpConnection& connection, const MailMessage& message,
                    const SendLimits& limits) {
    if (!CurlReady()) return {false, "The mail library could not be initialised"};
    const std::vector<std::string> recipients = message.EnvelopeRecipients();
    if (recipients.empty()) return {false, "The mail has no recipient"};

    std::unique_ptr<curl_slist, ListDeleter> rcpt;
    for (const auto& address : recipients) {
        curl_slist* list = curl_slist_append(rcpt.get(), ("<" + address + ">").c_str());
        if (!list) return {false, "Out of memory"};
        // curl_slist_append returns the list's head, which can be the pointer already owned;
        // releasing first keeps reset from freeing the list it is handed back. On failure the old
        // list stays intact and owned, and is freed on return.
        rcpt.release();
        rcpt.reset(list);
    }

    const auto now = std::chrono::system_clock::now();
    // The text, its Date and its Message-ID are made once, so a retry sends exactly the same
    // message.
    const std::string data = FormatMessage(message, now, NewMessageId(message.from, now));
    const std::string from = "<" + message.from + ">";
    const auto started = std::chrono::steady_clock::now();

    // TLS is demanded first. A server whose EHLO reply offers no STARTTLS (or that knows no
    // EHLO) ends that attempt before anything of the mail or the account was sent; only then
    // is the mail sent again in plain text, as to a local relay without TLS.
    Attempt attempt =
        Perform(connection, data, rcpt.get(), from, CURLUSESSL_ALL, limits.totalTimeout, limits);
    const bool cancelled = limits.cancel && limits.cancel->load();
    if ((attempt.code == CURLE_USE_SSL_FAILED || attempt.code == CURLE_REMOTE_ACCESS_DENIED) &&
        connection.port != kImplicitTlsPort && !attempt.dialogue.startTlsOffered &&
        !attempt.dialogue.sentAuth && !attempt.dialogue.sentMail && !cancelled) {
        // The retry gets what is left of the total time, at least one second: 60 seconds total
        // with 12 spent leaves 48.
        const auto spent = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - started);
        const auto left = std::max(limits.totalTimeout - spent, std::chrono::seconds(1));
        attempt = Perform(connection, data, rcpt.get(), from, CURLUSESSL_NONE, left, limits);
    }
    if (attempt.code == CURLE_OK) return {true, {}};
    // Perform reports FAILED_INIT without error text only when no handle could be created.
    if (attempt.code == CURLE_FAILED_INIT && attempt.detail.empty())
        return {false, "The mail library could not be initialised"};
    // An abort counts as cancelled only while the flag is set; any other abort is reported by its
    // code.
    const bool stopped =
        attempt.code == CURLE_ABORTED_BY_CALLBACK && limits.cancel && limits.cancel->load();
    return {false, Reason(attempt.code, attempt.detail.c_str(), attempt.reply, stopped)};
}

SendResult SendNotification(const MailAccount& account, const std::vector<std::string>& lines,
                            const SendLimits& limits) {
    SmtpConnection connection;
    try {
        // A settings error becomes a failed result with its own words, so MailSettingsError never
        // leaves this function.
        connection = MailSettings(account);
    } catch (const MailSettingsError& e) {
        return {false, e.what()};
    }
    // The account name is both the From address and the envelope sender, so an empty one stops
    // here.
    if (account.account.empty()) return {false, "No account name is set: the mail has no sender"};
    return SendMail(connection, BuildNotification(account, lines), limits);
}

}  // namespace corvane::mail
