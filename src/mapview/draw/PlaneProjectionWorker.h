#pragma once

#include "mapview/core/MapPlane.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Projects the positions of long point lists onto a map plane on a thread of
// its own, so that the first paint of a big track does not hold the window.
// A job owns a copy of the positions and a projector of its own; whoever
// posted it polls IsDone and then takes the plane coordinates. Jobs run one
// after the other, oldest first; a job nobody holds any more is dropped.
class PlaneProjectionJob {
public:
    // lonLat: longitude then latitude per point.
    PlaneProjectionJob(std::unique_ptr<IPlaneProjector> projector, std::vector<double> lonLat);

    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    // The plane coordinates, x then y per point (a NaN x where the point
    // cannot be shown); only once IsDone, and only once.
    std::vector<double> TakePlane() { return std::move(m_xy); }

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
    std::atomic<bool> m_done{false};
};
