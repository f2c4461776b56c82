#pragma once

#include "geo/base/Geodesy.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/WaySummary.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Sums long ways on a thread of its own. A job owns plain copies of the
// points (made by the caller), so the way itself may change or go while the
// job runs. Finished summaries are handed to the delivery function on the
// worker thread, with the job's ticket; the receiver decides whether the
// ticket is still wanted. Jobs run one after the other, oldest first.
class WaySummaryWorker {
public:
    using Delivery = std::function<void(std::uint64_t ticket, const WaySummary& summary)>;

    explicit WaySummaryWorker(Delivery delivery);
    // Stops the running job (nothing more is delivered) and waits for the thread.
    ~WaySummaryWorker();
    WaySummaryWorker(const WaySummaryWorker&) = delete;
    WaySummaryWorker& operator=(const WaySummaryWorker&) = delete;

    void Post(std::uint64_t ticket, std::vector<SummaryPoint> points, double movingSpeedLimit, GeodesyMethod method);
    // Drops the waiting jobs and stops the running one; its summary is not delivered.
    void CancelAll();

private:
    struct Job {
        std::uint64_t ticket = 0;
        std::vector<SummaryPoint> points;
        double movingSpeedLimit = 0.0;
        GeodesyMethod method = GeodesyMethod::Ellipsoid;
    };
    void Run();

    Delivery m_delivery;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread; // started with the first job
};
