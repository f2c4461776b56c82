#pragma once

#include "geo/calc/WayStatistics.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Computes quantities of way statistics tables on a thread of its own, for a
// pane that shows one way (and a few to compare) at a time: a job is a list
// of detached tables (WayStatistics::Detach) and what to compute in each.
// Only the latest job counts: posting another one, or cancelling, stops the
// running job and drops what it would have given.
//
// When a job is done the notifier is called on the worker thread with the
// job's ticket; the owner then takes the tables on its own thread (Take) and
// hands each one to the table it was detached from (AdoptComputed). Take can
// also wait for the job, for a caller that cannot go on without it.
//
// A job may end with a step of the owner's (Finish): it runs on the worker
// thread after the quantities, with the computed tables and the stop flag it
// should look at now and then; what it makes is the owner's to keep (it is
// read once Take has answered true).
class WayStatisticsWorker {
public:
    struct Task {
        WayStatistics table; // detached
        std::vector<WayQuantity> quantities;
    };
    using Notifier = std::function<void(std::uint64_t ticket)>;
    using Finish = std::function<void(std::vector<Task>& tasks, const std::atomic<bool>& stop)>;

    explicit WayStatisticsWorker(Notifier notify);
    // Stops the running job (nothing more is notified) and waits for the thread.
    ~WayStatisticsWorker();
    WayStatisticsWorker(const WayStatisticsWorker&) = delete;
    WayStatisticsWorker& operator=(const WayStatisticsWorker&) = delete;

    // Starts the job and returns its ticket (never 0); drops the one before.
    std::uint64_t Post(std::vector<Task> tasks, Finish finish = {});
    // Drops the job waiting or running.
    void Cancel();
    // The tables of the job, when the ticket names the latest job and it is
    // done (with wait: once it is done). False for a ticket dropped or taken.
    bool Take(std::uint64_t ticket, std::vector<Task>& tasks, bool wait);

private:
    void Run();

    Notifier m_notify;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_lastTicket = 0;
    std::uint64_t m_latest = 0;     // the ticket that counts; 0: none
    std::vector<Task> m_waiting;    // of m_latest while not taken by the thread
    Finish m_waitingFinish;
    bool m_hasWaiting = false;
    std::uint64_t m_doneTicket = 0; // the job whose tables m_done holds
    std::vector<Task> m_done;
    bool m_quit = false;
    std::atomic<bool> m_stop{false}; // the running job is dropped
    std::thread m_thread;            // started with the first job
};
