#include "mapview/draw/KeptWayLength.h"

#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "platform/core/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// The positions copied per ask: copying a million points at once held the
// window thread for over 100 ms on a busy machine (the points lie far apart
// in memory, and the copy is fresh memory, whose page faults cost some 7 ms a
// megabyte there); a step of this size writes 512 KB.
constexpr std::size_t CopyStep = std::size_t{1} << 15;

} // namespace

// A sum under way: its own copy of the positions (longitude then latitude
// per point) and where each list begins in it. A long way is copied a step
// per ask; filled says the copy is whole and the sum runs.
struct KeptWayLength::Job {
    std::vector<double> lonLat;
    std::vector<std::size_t> listStarts;
    std::size_t nextList = 0;  // where the copy goes on: the list...
    std::size_t nextPoint = 0; // ...and the point in it
    bool filled = false;
    bool joined = false;
    GeodesyMethod method = GeodesyMethod::Ellipsoid;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    double length = 0.0;

    // Copies up to budget more points of lists; true once all are copied.
    bool Fill(const std::vector<const Wpts*>& lists, std::size_t budget)
    {
        for (; nextList < lists.size(); ++nextList, nextPoint = 0) {
            const Wpts& list = *lists[nextList];
            if (nextPoint >= list.size())
                continue;
            if (nextPoint == 0)
                listStarts.push_back(lonLat.size() / 2);
            const std::size_t end = nextPoint + std::min(budget, list.size() - nextPoint);
            for (std::size_t i = nextPoint; i < end; ++i) {
                const Waypoint* p = list[i];
                lonLat.push_back(p->lon);
                lonLat.push_back(p->lat);
            }
            budget -= end - nextPoint;
            nextPoint = end;
            if (nextPoint < list.size())
                return false;
        }
        return true;
    }

    void Run()
    {
        const std::size_t points = lonLat.size() / 2;
        auto leg = [this](std::size_t i, std::size_t j) {
            return GeoDistance(lonLat[2 * i], lonLat[2 * i + 1], lonLat[2 * j], lonLat[2 * j + 1], method);
        };
        double sum = 0.0;
        for (std::size_t list = 0; list < listStarts.size(); ++list) {
            const std::size_t begin = listStarts[list];
            const std::size_t end = list + 1 < listStarts.size() ? listStarts[list + 1] : points;
            double listSum = 0.0;
            for (std::size_t i = begin; i < end; ++i) {
                if ((i & 4095) == 0 && cancelled.load(std::memory_order_relaxed))
                    return;
                if (joined) {
                    if (i > 0)
                        sum += leg(i - 1, i);
                } else if (i > begin) {
                    listSum += leg(i - 1, i);
                }
            }
            if (!joined)
                sum += listSum;
        }
        length = sum;
        done.store(true, std::memory_order_release);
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
        job->lonLat.reserve(2 * key.count);
        if (key.count < LongWay) {
            job->Fill(lists, key.count);
            job->Run();
            m_length = job->length;
            m_known = true;
            *length = m_length;
            return true;
        }
        m_job = std::move(job);
    }
    // The key has not changed since the copy began, and a change in place
    // forgets the job: the rest of the copy is of the same points.
    if (!m_job->Fill(lists, CopyStep))
        return false;
    m_job->filled = true;
    // The thread holds the job itself, so a job forgotten meanwhile ends
    // at its next look at the flag and frees its copy.
    std::thread([job = m_job] {
        LowerThreadPriority();
        job->Run();
    }).detach();
    return false;
}
