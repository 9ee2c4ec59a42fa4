/*
 * Sends queued mail jobs one at a time on a single worker thread that the first send starts, and
 * posts each result back to the mailer's thread. send appends under the mutex and wakes the
 * worker. Work takes jobs from the front and sends each one without holding the lock. The
 * destructor sets m_quit and m_cancel, drops waiting jobs and joins the worker.
 */
#include "gui/mailer.h"

#include <QMetaObject>

namespace corvane::gui {

Mailer::Mailer(QObject* parent) : QObject(parent) {}

Mailer::~Mailer() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_jobs.clear();
    }
    m_cancel.store(true);
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void Mailer::send(mail::MailAccount account, std::vector<std::string> lines, Done done) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(account), std::move(lines), std::move(done)});
    }
    // Raised here and lowered only in the posted callback, so it counts jobs whose callback has
    // not yet run.
    ++m_pending;
    if (!m_worker.joinable()) m_worker = std::thread([this] { Work(); });
    m_wake.notify_one();
}

void Mailer::Work() {
    mail::SendLimits limits;
    limits.cancel = &m_cancel;
    while (true) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Quit is checked before the queue, so after it no waiting job is sent.
            if (m_quit) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        mail::SendResult result = mail::SendNotification(job.account, job.lines, limits);
        // Posted to this object: when it is gone, the result goes with it.
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(job.done), result = std::move(result)] {
                --m_pending;
                if (done) done(result);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace corvane::gui
