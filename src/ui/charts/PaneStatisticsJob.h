#pragma once

#include "geo/calc/WayStatistics.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class WayStatisticsWorker;

// The statistics a chart pane has computed on its own thread: at most one
// job, the latest. The tables are detached when posted; when the job is done
// the arrival function is called on the owner's thread (through its event
// loop) with the job's ticket, and Take hands the results to the tables.
// The owner must end the job (destroy it) before it goes itself.
class CPaneStatisticsJob {
public:
    CPaneStatisticsJob(QObject& owner, std::function<void(std::uint64_t ticket)> arrived);
    // Stops the job under way; nothing arrives any more.
    ~CPaneStatisticsJob();
    CPaneStatisticsJob(const CPaneStatisticsJob&) = delete;
    CPaneStatisticsJob& operator=(const CPaneStatisticsJob&) = delete;

    // A last step of the job on the thread, given the computed (detached)
    // tables in the order posted; it gives up when stop turns true. What it
    // makes may be read once Take has answered true.
    using Finish = std::function<void(const std::vector<WayStatistics*>& tables, const std::atomic<bool>& stop)>;

    // Computes the quantities of the tables on the thread, then finish; the
    // row of the cursor comes back with the results. Drops the job before.
    void Post(const std::vector<const WayStatistics*>& tables, const std::vector<WayQuantity>& quantities,
              std::ptrdiff_t cursorRow, Finish finish = {});
    // Forgets the job under way.
    void Drop();
    bool IsPending() const { return m_ticket != 0; }
    std::uint64_t GetTicket() const { return m_ticket; }

    // Hands the results of the ticket's job to the tables (the ones posted,
    // in order); with wait, waits for the job. False, and nothing changed,
    // for a ticket no longer wanted, a job not done, or tables that changed
    // since (every change of them drops the job first).
    bool Take(std::uint64_t ticket, bool wait, const std::vector<WayStatistics*>& tables, std::ptrdiff_t& cursorRow);

private:
    std::unique_ptr<WayStatisticsWorker> m_worker;
    std::uint64_t m_ticket = 0; // of the job under way; 0: none
    std::ptrdiff_t m_cursorRow = -1;
};
