#pragma once

#include "geo/base/Geodesy.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/WaySummary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Sums long ways on a thread of its own. A job owns plain copies of the
// points (made by the caller), so the way itself may change or go while the
// job runs. Finished summaries are handed to the delivery function on the
// worker thread, with the job's ticket; the receiver decides whether the
// ticket is still wanted. Jobs run one after the other, oldest first.
//
// A long way may come in steps, each a job of the same ticket with the next
// points, the first step first and the last one marked: each step is summed
// and let go as it comes, and the summary is delivered after the last, so
// no whole copy of the way need be held. Steps of a way whose first step
// was not summed (it was cancelled) are dropped.
class WaySummaryWorker {
public:
    using Delivery = std::function<void(std::uint64_t ticket, const WaySummary& summary)>;

    explicit WaySummaryWorker(Delivery delivery);
    // Stops the running job (nothing more is delivered) and waits for the thread.
    ~WaySummaryWorker();
    WaySummaryWorker(const WaySummaryWorker&) = delete;
    WaySummaryWorker& operator=(const WaySummaryWorker&) = delete;

    // A whole way.
    void Post(std::uint64_t ticket, std::vector<SummaryPoint> points, double movingSpeedLimit, GeodesyMethod method);
    // A step of a way: first and last say whether it begins or ends the way.
    void PostStep(std::uint64_t ticket, std::vector<SummaryPoint> points, bool first, bool last,
                  double movingSpeedLimit, GeodesyMethod method);
    // Drops the waiting jobs and stops the running one; its summary is not delivered.
    void CancelAll();

private:
    struct Job {
        std::uint64_t ticket = 0;
        std::vector<SummaryPoint> points;
        double movingSpeedLimit = 0.0;
        GeodesyMethod method = GeodesyMethod::Ellipsoid;
        bool first = true;
        bool last = true;
    };
    void Run();

    Delivery m_delivery;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread; // started with the first job
    // Set where a step was lost: the way's later steps are dropped.
    bool m_lostSteps = false;
};
