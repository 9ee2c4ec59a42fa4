#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "mail/smtp_sender.h"

namespace corvane::gui {

// Sends mails on a worker thread of its own, one after the other, so that the window never
// waits for a mail server. Each result comes back on the GUI thread. Destroying the mailer
// cancels a mail in flight and drops the ones waiting; their results never arrive.
class Mailer : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const mail::SendResult&)>;

    explicit Mailer(QObject* parent = nullptr);
    ~Mailer() override;

    // Queues SendNotification(account, lines); `done` runs on this object's thread when the
    // mail went out or failed.
    void send(mail::MailAccount account, std::vector<std::string> lines, Done done);
    // Mails queued or in flight.
    int pending() const { return m_pending; }

private:
    struct Job {
        mail::MailAccount account;
        std::vector<std::string> lines;
        Done done;
    };
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    int m_pending = 0;
};

}  // namespace corvane::gui
