/*
 * Sums queued points on one thread, started with the first job, and hands each finished summary to
 * the delivery function. Post is a single step that is both first and last; Run keeps one
 * PointsSummarySteps across jobs and feeds it the steps whose ticket matches. Since only one way
 * is open at a time, the steps of two ways must not be interleaved. Cancelling empties the queue
 * and raises m_cancel for the running step and m_lostSteps for the way it belongs to.
 */
#include "ui/core/WaySummaryWorker.h"

#include "geo/model/PointsSummarySteps.h"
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
    PostStep(ticket, std::move(points), true, true, movingSpeedLimit, method);
}

void WaySummaryWorker::PostStep(std::uint64_t ticket, std::vector<SummaryPoint> points, bool first, bool last,
                                double movingSpeedLimit, GeodesyMethod method)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ticket, std::move(points), movingSpeedLimit, method, first, last});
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
    // The steps still to come of a way under way have lost theirs.
    m_lostSteps = true;
}

void WaySummaryWorker::Run()
{
    LowerThreadPriority();
    // The way whose steps are being summed.
    std::unique_ptr<PointsSummarySteps> way;
    std::uint64_t wayTicket = 0;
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
            // m_cancel alone is not enough: it is cleared above, and a cancel between two steps
            // finds none running. Without the reset, a later step would be added to a sum with a
            // gap in it.
            if (m_lostSteps) {
                m_lostSteps = false;
                way.reset();
            }
        }
        if (job.first) {
            way = std::make_unique<PointsSummarySteps>(job.movingSpeedLimit, job.method);
            wayTicket = job.ticket;
        } else if (!way || wayTicket != job.ticket) {
            // If step 1 of ticket 7 was cancelled, steps 2 and 3 end here until a job marked first
            // opens a way.
            continue; // its way's first steps were dropped
        }
        // The second look at the flag catches a cancel that came as Add was finishing.
        const bool summed = way->Add(job.points, &m_cancel) && !m_cancel.load();
        job.points = std::vector<SummaryPoint>(); // let go of the step at once
        if (!summed) {
            way.reset();
            continue;
        }
        if (job.last) {
            const WaySummary summary = way->Finish();
            way.reset();
            // Runs without the lock, so the receiver may post or cancel from here.
            m_delivery(job.ticket, summary);
        }
    }
}
