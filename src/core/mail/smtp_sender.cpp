#include "mail/smtp_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace corvane::mail {
namespace {

// curl_global_init is not safe to run while another thread uses libcurl: run it once, before
// the first handle of any thread.
bool CurlReady() {
    static std::once_flag once;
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
    const std::size_t n = std::min(size * count, upload->data.size() - upload->offset);
    std::memcpy(buffer, upload->data.data() + upload->offset, n);
    upload->offset += n;
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string Url(const SmtpConnection& connection) {
    std::string host = connection.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return "smtp://" + host + ":" + std::to_string(connection.port);
}

std::string Reason(CURLcode code, const char* detail, long reply, bool cancelled) {
    if (cancelled) return "Sending was cancelled";
    std::string reason = curl_easy_strerror(code);
    const std::string more = detail;
    if (more.find(reason) != std::string::npos)
        reason = more;
    else if (!more.empty())
        reason += ": " + more;
    if (reply >= 400 && reason.find(std::to_string(reply)) == std::string::npos)
        reason += " (server reply " + std::to_string(reply) + ")";
    return reason;
}

}  // namespace

SendResult SendMail(const SmtpConnection& connection, const MailMessage& message,
                    const SendLimits& limits) {
    if (!CurlReady()) return {false, "The mail library could not be initialised"};
    const std::vector<std::string> recipients = message.EnvelopeRecipients();
    if (recipients.empty()) return {false, "The mail has no recipient"};

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return {false, "The mail library could not be initialised"};
    std::unique_ptr<curl_slist, ListDeleter> rcpt;
    for (const auto& address : recipients) {
        curl_slist* list = curl_slist_append(rcpt.get(), ("<" + address + ">").c_str());
        if (!list) return {false, "Out of memory"};
        rcpt.release();
        rcpt.reset(list);
    }

    const auto now = std::chrono::system_clock::now();
    const std::string data = FormatMessage(message, now, NewMessageId(message.from, now));
    Upload upload{data};
    char detail[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    const std::string url = Url(connection);
    const std::string from = "<" + message.from + ">";

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    if (connection.authentication) {
        curl_easy_setopt(h, CURLOPT_USERNAME, connection.username.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, connection.password.c_str());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallTimeout.count()));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limits.cancel));

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) return {true, {}};
    long reply = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
    const bool cancelled =
        code == CURLE_ABORTED_BY_CALLBACK && limits.cancel && limits.cancel->load();
    return {false, Reason(code, detail, reply, cancelled)};
}

SendResult SendNotification(const MailAccount& account, const std::vector<std::string>& lines,
                            const SendLimits& limits) {
    SmtpConnection connection;
    try {
        connection = MailSettings(account);
    } catch (const MailSettingsError& e) {
        return {false, e.what()};
    }
    if (account.account.empty()) return {false, "No account name is set: the mail has no sender"};
    return SendMail(connection, BuildNotification(account, lines), limits);
}

}  // namespace corvane::mail
