#include "mapview/draw/KeptWayLength.h"

#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "platform/core/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The positions copied per ask: copying a million points at once held the
// window thread for over 100 ms on a busy machine (the points lie far apart
// in memory, and the copy is fresh memory, whose page faults cost some 7 ms a
// megabyte there); a step of this size writes 512 KB.
constexpr std::size_t CopyStep = std::size_t{1} << 15;

} // namespace

// A sum under way. A long way is copied a step per ask, and each step's
// copy (longitude then latitude per point, with where lists begin in it) is
// summed on a thread and let go as soon as it is summed, so that no whole
// copy of a million positions (16 MB) is held beside the way. The legs are
// summed one after the other in the order of the points, as one pass over a
// whole copy sums them; the step a thread works on is always the oldest.
struct KeptWayLength::Job {
    struct Step {
        std::vector<double> lonLat;
        std::vector<std::size_t> listStarts; // points of the step that begin a list
        bool last = false;                   // the way's last points
    };

    std::size_t nextList = 0;  // where the copy goes on: the list...
    std::size_t nextPoint = 0; // ...and the point in it
    bool filled = false;
    bool joined = false;
    GeodesyMethod method = GeodesyMethod::Ellipsoid;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    double length = 0.0;

    // The steps copied and not yet summed, and whether a thread sums them.
    std::mutex mutex;
    std::deque<Step> waiting;
    bool summing = false;

    // What the sum has reached, kept by whichever thread sums the next step.
    std::size_t summed = 0; // points
    double sum = 0.0;
    double listSum = 0.0;
    bool inList = false;
    double lastLon = 0.0;
    double lastLat = 0.0;

    // Copies up to budget more points of lists into a step.
    Step Fill(const std::vector<const Wpts*>& lists, std::size_t budget)
    {
        Step step;
        step.lonLat.reserve(2 * budget);
        for (; nextList < lists.size(); ++nextList, nextPoint = 0) {
            const Wpts& list = *lists[nextList];
            if (nextPoint >= list.size())
                continue;
            if (nextPoint == 0)
                step.listStarts.push_back(step.lonLat.size() / 2);
            const std::size_t end = nextPoint + std::min(budget, list.size() - nextPoint);
            for (std::size_t i = nextPoint; i < end; ++i) {
                const Waypoint* p = list[i];
                step.lonLat.push_back(p->lon);
                step.lonLat.push_back(p->lat);
            }
            budget -= end - nextPoint;
            nextPoint = end;
            if (nextPoint < list.size())
                return step;
        }
        step.last = true;
        return step;
    }

    // Sums the legs of a step after those of the steps before it; false when cancelled.
    bool Sum(const Step& step)
    {
        const std::size_t points = step.lonLat.size() / 2;
        std::size_t nextStart = 0;
        for (std::size_t i = 0; i < points; ++i, ++summed) {
            if ((summed & 4095) == 0 && cancelled.load(std::memory_order_relaxed))
                return false;
            const double lon = step.lonLat[2 * i];
            const double lat = step.lonLat[2 * i + 1];
            const bool listStart = nextStart < step.listStarts.size() && step.listStarts[nextStart] == i;
            if (listStart) {
                ++nextStart;
                if (!joined) {
                    if (inList)
                        sum += listSum;
                    listSum = 0.0;
                }
            }
            if (joined) {
                if (summed > 0)
                    sum += GeoDistance(lastLon, lastLat, lon, lat, method);
            } else if (!listStart) {
                listSum += GeoDistance(lastLon, lastLat, lon, lat, method);
            }
            inList = true;
            lastLon = lon;
            lastLat = lat;
        }
        if (step.last) {
            if (!joined && inList)
                sum += listSum;
            length = sum;
            done.store(true, std::memory_order_release);
        }
        return true;
    }

    // Sums the waiting steps in turn until none is left.
    void SumWaiting()
    {
        for (;;) {
            Step step;
            {
                std::lock_guard lock(mutex);
                if (waiting.empty() || cancelled.load(std::memory_order_relaxed)) {
                    summing = false;
                    return;
                }
                step = std::move(waiting.front());
                waiting.pop_front();
            }
            if (!Sum(step)) {
                std::lock_guard lock(mutex);
                waiting.clear();
                summing = false;
                return;
            }
        }
    }

    // Hands a step to the summing thread, starting one when none runs. The
    // thread holds the job itself, so a job forgotten meanwhile ends at its
    // next look at the flag and frees what it holds.
    static void Hand(const std::shared_ptr<Job>& job, Step&& step)
    {
        {
            std::lock_guard lock(job->mutex);
            job->waiting.push_back(std::move(step));
            if (job->summing)
                return;
            job->summing = true;
        }
        std::thread([job] {
            LowerThreadPriority();
            job->SumWaiting();
        }).detach();
    }
};

bool KeptWayLength::Key::operator==(const Key& other) const
{
    return count == other.count && first == other.first && last == other.last && joined == other.joined &&
           method == other.method;
}

KeptWayLength::~KeptWayLength()
{
    Forget();
}

void KeptWayLength::Forget()
{
    m_known = false;
    if (m_job) {
        m_job->cancelled.store(true, std::memory_order_relaxed);
        m_job.reset();
    }
}

bool KeptWayLength::Find(const std::vector<const Wpts*>& lists, bool joined, GeodesyMethod method, double* length)
{
    Key key;
    key.joined = joined;
    key.method = method;
    for (const Wpts* list : lists) {
        if (list->empty())
            continue;
        if (key.first == nullptr)
            key.first = list->front();
        key.last = list->back();
        key.count += list->size();
    }
    if (!(key == m_key))
        Forget();
    m_key = key;
    if (!m_known && m_job && m_job->done.load(std::memory_order_acquire)) {
        m_length = m_job->length;
        m_known = true;
        m_job.reset();
    }
    if (m_known) {
        *length = m_length;
        return true;
    }
    if (m_job && m_job->filled)
        return false;

    if (!m_job) {
        auto job = std::make_shared<Job>();
        job->joined = joined;
        job->method = method;
        if (key.count < LongWay) {
            job->Sum(job->Fill(lists, key.count));
            m_length = job->length;
            m_known = true;
            *length = m_length;
            return true;
        }
        m_job = std::move(job);
    }
    // The key has not changed since the copy began, and a change in place
    // forgets the job: the rest of the copy is of the same points.
    Job::Step step = m_job->Fill(lists, CopyStep);
    m_job->filled = step.last;
    Job::Hand(m_job, std::move(step));
    return false;
}
