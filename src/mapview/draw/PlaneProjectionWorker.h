#pragma once

#include "mapview/core/MapPlane.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Tells whoever waits for projections (a map view) that one is done: called
// on the worker thread, or at once on the caller's when the job was done
// already. Detach makes it tell nobody any more; it returns once no telling
// runs, so that the one told may go away then.
class ProjectionArrivalNotice {
public:
    explicit ProjectionArrivalNotice(std::function<void()> tell) : m_tell(std::move(tell)) {}
    void Tell()
    {
        std::lock_guard lock(m_mutex);
        if (m_tell)
            m_tell();
    }
    void Detach()
    {
        std::lock_guard lock(m_mutex);
        m_tell = nullptr;
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_tell;
};

// Projects the positions of long point lists onto a map plane on a thread of
// its own, so that the first paint of a big track does not hold the window.
// A job owns a copy of the positions and a projector of its own; whoever
// posted it polls IsDone (or is told through a notice) and then takes the
// plane coordinates. Jobs run one
// after the other, oldest first; a job nobody holds any more is dropped.
class PlaneProjectionJob {
public:
    // lonLat: longitude then latitude per point.
    PlaneProjectionJob(std::unique_ptr<IPlaneProjector> projector, std::vector<double> lonLat);

    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // The plane coordinates, x then y per point (a NaN x where the point
    // cannot be shown); only once IsDone, and only once.
    std::vector<double> TakePlane() { return std::move(m_xy); }
    // Room for the points' pixels, its pages already written (its size is
    // the points', what it holds is of no meaning): the window thread fills
    // the pixels into it without clearing fresh pages itself. Only once
    // IsDone, and only once.
    std::vector<Point> TakePixelRoom() { return std::move(m_pixelRoom); }

    // The notice to tell when the job is done (at once when it is done already).
    void SetNotice(std::shared_ptr<ProjectionArrivalNotice> notice);

    // Posts the job to the shared worker thread.
    static void Post(std::shared_ptr<PlaneProjectionJob> job);
    // Blocks until every job posted so far has finished (for tests and
    // benchmarks, which wait for the projection before they measure).
    static void WaitUntilIdle();

private:
    friend class PlaneProjectionWorker;
    // Projects; false when it stopped early because nobody wants the result.
    bool Run(const std::atomic<bool>& stop, const std::shared_ptr<PlaneProjectionJob>& self);

    std::unique_ptr<IPlaneProjector> m_projector;
    std::vector<double> m_lonLat;
    std::vector<double> m_xy;
    std::vector<Point> m_pixelRoom;
    std::atomic<bool> m_done{false};
    std::mutex m_noticeMutex; // guards m_notice, and m_done's change against it
    std::shared_ptr<ProjectionArrivalNotice> m_notice;
};
