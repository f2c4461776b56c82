/*
 * Runs the latest posted job on a thread that the first Post starts, and holds at most one waiting
 * job and one finished one. The ticket ties the steps together: Post makes it and stores it in
 * m_latest, Run publishes its tables in m_done only while that ticket still counts, and Take moves
 * them out. m_mutex guards this shared state, while m_stop is also atomic so that a computation
 * can look at it without the lock. The worker and a waiting Take sleep on the same condition
 * variable, so changes wake both with notify_all.
 */
#include "ui/core/WayStatisticsWorker.h"

#include "platform/core/ThreadPriority.h"

#include <utility>

WayStatisticsWorker::WayStatisticsWorker(Notifier notify) : m_notify(std::move(notify)) {}

WayStatisticsWorker::~WayStatisticsWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_latest = 0;
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::uint64_t WayStatisticsWorker::Post(std::vector<Task> tasks, Finish finish)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_lastTicket;
        m_latest = ticket;
        m_waiting = std::move(tasks);
        m_waitingFinish = std::move(finish);
        m_hasWaiting = true;
        m_done.clear();
        m_doneTicket = 0;
        m_stop = true; // the job running now, if any
        // Started under the lock with the job already stored, so the new thread finds m_hasWaiting
        // set even if it misses the notification.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
    return ticket;
}

void WayStatisticsWorker::Cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_latest = 0;
        m_waiting.clear();
        m_waitingFinish = nullptr;
        m_hasWaiting = false;
        m_done.clear();
        m_doneTicket = 0;
        m_stop = true;
    }
    m_changed.notify_all();
}

bool WayStatisticsWorker::Take(std::uint64_t ticket, std::vector<Task>& tasks, bool wait)
{
    std::unique_lock lock(m_mutex);
    // Also wakes when the ticket is dropped: a wait for 3 ends with false once Post makes 4 the
    // latest.
    if (wait)
        m_changed.wait(lock, [&] { return m_doneTicket == ticket || m_latest != ticket; });
    // Ticket 0 needs its own test, because with nothing posted both m_doneTicket and m_latest are
    // 0 and would match it.
    if (ticket == 0 || m_doneTicket != ticket || m_latest != ticket)
        return false;
    tasks = std::move(m_done);
    m_done.clear();
    m_doneTicket = 0;
    m_latest = 0;
    return true;
}

void WayStatisticsWorker::Run()
{
    LowerThreadPriority();
    for (;;) {
        std::vector<Task> tasks;
        Finish finish;
        std::uint64_t ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || m_hasWaiting; });
            if (m_quit)
                return;
            tasks = std::move(m_waiting);
            m_waiting.clear();
            finish = std::move(m_waitingFinish);
            m_waitingFinish = nullptr;
            m_hasWaiting = false;
            ticket = m_latest;
            // A stop asked before this job was taken was meant for older ones.
            m_stop = false;
        }
        for (Task& task : tasks) {
            task.table.SetStopFlag(&m_stop);
            for (WayQuantity quantity : task.quantities) {
                if (m_stop.load(std::memory_order_relaxed))
                    break;
                task.table.Compute(quantity);
            }
            // The table leaves this thread with the job and may outlive the worker, so it must not
            // keep a pointer to m_stop.
            task.table.SetStopFlag(nullptr);
        }
        if (finish && !m_stop.load(std::memory_order_relaxed))
            finish(tasks, m_stop);
        finish = nullptr; // what it holds goes on this thread, before the job is announced
        bool deliver = false;
        {
            std::lock_guard lock(m_mutex);
            // Post and Cancel set m_stop under this mutex: either the change is seen here, or it
            // comes after and clears m_done itself.
            if (!m_stop.load() && ticket == m_latest) {
                m_done = std::move(tasks);
                m_doneTicket = ticket;
                deliver = true;
            }
        }
        m_changed.notify_all();
        // Called without the lock, so the notifier may itself call Take. The job may have been
        // replaced by then, and Take answers false.
        if (deliver && m_notify)
            m_notify(ticket);
    }
}
