#include "ui/core/WaySummaryWorker.h"

#include "platform/core/ThreadPriority.h"

#include <utility>

WaySummaryWorker::WaySummaryWorker(Delivery delivery) : m_delivery(std::move(delivery)) {}

WaySummaryWorker::~WaySummaryWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
        m_cancel = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WaySummaryWorker::Post(std::uint64_t ticket, std::vector<SummaryPoint> points, double movingSpeedLimit,
                            GeodesyMethod method)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ticket, std::move(points), movingSpeedLimit, method});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

void WaySummaryWorker::CancelAll()
{
    std::lock_guard lock(m_mutex);
    m_jobs.clear();
    m_cancel = true;
}

void WaySummaryWorker::Run()
{
    LowerThreadPriority();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // A cancel before this job was taken was meant for older ones.
            m_cancel = false;
        }
        WaySummary summary;
        if (ComputePointsSummary(job.points, summary, job.movingSpeedLimit, job.method, &m_cancel) &&
            !m_cancel.load())
            m_delivery(job.ticket, summary);
    }
}
