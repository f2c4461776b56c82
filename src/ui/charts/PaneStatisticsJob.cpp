/*
 * Runs way statistics on a worker thread and brings the results back to the owner's thread. Post
 * detaches the tables and stores the job's ticket and cursor row; the worker's announcement is
 * queued to the owner's event loop, and Take then moves the results into the live tables. The
 * stored ticket decides what still counts, so an announcement already queued when its job was
 * dropped or replaced is turned away.
 */
#include "ui/charts/PaneStatisticsJob.h"

#include "ui/core/WayStatisticsWorker.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

CPaneStatisticsJob::CPaneStatisticsJob(QObject& owner, std::function<void(std::uint64_t ticket)> arrived)
{
    // The results arrive on the worker's thread: announced on the owner's.
    m_worker = std::make_unique<WayStatisticsWorker>(
        [target = &owner, arrived = std::move(arrived)](std::uint64_t ticket) {
            // The function is copied into the queued call because that runs later, from the
            // owner's event loop, and not inside this callback.
            QMetaObject::invokeMethod(
                target, [arrived, ticket] { arrived(ticket); }, Qt::QueuedConnection);
        });
}

CPaneStatisticsJob::~CPaneStatisticsJob() = default;

void CPaneStatisticsJob::Post(const std::vector<const WayStatistics*>& tables,
                              const std::vector<WayQuantity>& quantities, std::ptrdiff_t cursorRow,
                              Finish finish)
{
    std::vector<WayStatisticsWorker::Task> tasks;
    tasks.reserve(tables.size());
    for (const WayStatistics* table : tables)
        tasks.push_back({table->Detach(quantities), quantities});
    WayStatisticsWorker::Finish last;
    if (finish) {
        last = [finish = std::move(finish)](std::vector<WayStatisticsWorker::Task>& done,
                                            const std::atomic<bool>& stop) {
            // These pointers lead into the worker's task list, so finish must not keep them after
            // it returns.
            std::vector<WayStatistics*> computed;
            computed.reserve(done.size());
            for (WayStatisticsWorker::Task& task : done)
                computed.push_back(&task.table);
            finish(computed, stop);
        };
    }
    m_ticket = m_worker->Post(std::move(tasks), std::move(last));
    m_cursorRow = cursorRow;
}

void CPaneStatisticsJob::Drop()
{
    if (m_ticket == 0)
        return;
    m_worker->Cancel();
    m_ticket = 0;
    m_cursorRow = -1;
}

bool CPaneStatisticsJob::Take(std::uint64_t ticket, bool wait, const std::vector<WayStatistics*>& tables,
                              std::ptrdiff_t& cursorRow)
{
    if (ticket == 0 || ticket != m_ticket)
        return false; // a way or a version no longer shown
    std::vector<WayStatisticsWorker::Task> tasks;
    // A false here leaves the ticket in place, so the job can still be taken later.
    if (!m_worker->Take(ticket, tasks, wait))
        return false;
    cursorRow = m_cursorRow;
    m_ticket = 0;
    m_cursorRow = -1;
    if (tasks.size() != tables.size())
        return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i]->AdoptComputed(std::move(tasks[i].table)))
            return false;
    }
    return true;
}
