#include "mapview/draw/PlaneProjectionWorker.h"

#include "platform/core/ThreadPriority.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The one thread that runs the jobs; started with the first job and stopped
// (the running job dropped) when the program ends.
class PlaneProjectionWorker {
public:
    static PlaneProjectionWorker& Get()
    {
        static PlaneProjectionWorker worker;
        return worker;
    }

    PlaneProjectionWorker() = default;
    PlaneProjectionWorker(const PlaneProjectionWorker&) = delete;
    PlaneProjectionWorker& operator=(const PlaneProjectionWorker&) = delete;
    ~PlaneProjectionWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_stopRunning.store(true);
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Post(std::shared_ptr<PlaneProjectionJob> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_all();
    }

    void WaitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && !m_running; });
    }

private:
    void Run()
    {
        // The window thread paints meanwhile (without the plane until it
        // arrives): on a machine with two cores it must not share its core.
        LowerThreadPriority();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                break;
            std::shared_ptr<PlaneProjectionJob> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
            lock.unlock();
            job->Run(m_stopRunning, job);
            job.reset();
            lock.lock();
            m_running = false;
            if (m_jobs.empty())
                m_idle.notify_all();
        }
        m_jobs.clear();
        m_running = false;
        m_idle.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<PlaneProjectionJob>> m_jobs;
    bool m_running = false;
    bool m_stop = false;
    std::atomic<bool> m_stopRunning{false};
    std::thread m_thread;
};

PlaneProjectionJob::PlaneProjectionJob(std::unique_ptr<IPlaneProjector> projector, std::vector<double> lonLat)
    : m_projector(std::move(projector)), m_lonLat(std::move(lonLat))
{
}

bool PlaneProjectionJob::Run(const std::atomic<bool>& stop, const std::shared_ptr<PlaneProjectionJob>& self)
{
    const std::size_t n = m_lonLat.size() / 2;
    m_xy.resize(2 * n);
    static constexpr std::size_t Step = 4096;
    for (std::size_t begin = 0; begin < n; begin += Step) {
        // Only the worker holds it: whoever posted it wants it no more.
        if (stop.load(std::memory_order_relaxed) || self.use_count() == 1)
            return false;
        const std::size_t end = std::min(n, begin + Step);
        for (std::size_t i = begin; i < end; ++i) {
            const double lon = m_lonLat[2 * i];
            const double lat = m_lonLat[2 * i + 1];
            double* out = &m_xy[2 * i];
            // As the window thread does it: what is not finite is never asked.
            if (!std::isfinite(lon) || !std::isfinite(lat) || !m_projector->GeoToPlane(lon, lat, out, out + 1))
                out[0] = std::nan("");
        }
    }
    std::vector<double>().swap(m_lonLat);
    // Written here, its fresh pages are cleared on this thread (a million
    // points' pixels are 8 MB, tens of milliseconds on a busy virtual machine).
    m_pixelRoom.resize(n);
    std::shared_ptr<ProjectionArrivalNotice> notice;
    {
        std::lock_guard lock(m_noticeMutex);
        m_done.store(true, std::memory_order_release);
        notice = m_notice;
    }
    if (notice)
        notice->Tell();
    return true;
}

void PlaneProjectionJob::SetNotice(std::shared_ptr<ProjectionArrivalNotice> notice)
{
    bool done = false;
    {
        std::lock_guard lock(m_noticeMutex);
        m_notice = notice;
        done = m_done.load(std::memory_order_relaxed);
    }
    if (done && notice)
        notice->Tell();
}

void PlaneProjectionJob::Post(std::shared_ptr<PlaneProjectionJob> job)
{
    PlaneProjectionWorker::Get().Post(std::move(job));
}

void PlaneProjectionJob::WaitUntilIdle()
{
    PlaneProjectionWorker::Get().WaitUntilIdle();
}
