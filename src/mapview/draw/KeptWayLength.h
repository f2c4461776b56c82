#pragma once

#include "geo/base/Geodesy.h"

#include <cstddef>
#include <memory>
#include <vector>

class Waypoint;
class Wpts;

// The length a map item's caption shows, kept until the item's points
// change: the status bar asks for the caption of the selected item at every
// idle update, and summing a long track's legs on the ellipsoid takes
// seconds. A way of LongWay points or more is summed on a thread of its own
// from a copy of its positions; until that sum has arrived Find answers
// false and the caller shows nothing.
//
// The sum is the one Track::GetLength (joined) or Track::GetSegmentsLength
// and Wpts::GetLength (not joined) make, leg by leg in the same order, so the
// figures agree to the last bit.
class KeptWayLength {
public:
    static constexpr std::size_t LongWay = 20'000;

    KeptWayLength() = default;
    // A copy (of a copied item) knows no length yet and sums anew.
    KeptWayLength(const KeptWayLength&) {}
    KeptWayLength& operator=(const KeptWayLength& other)
    {
        if (this != &other)
            Forget();
        return *this;
    }
    ~KeptWayLength();

    // The length of the lists; joined: also the legs from one list's last to
    // the next list's first point.
    bool Find(const std::vector<const Wpts*>& lists, bool joined, GeodesyMethod method, double* length);
    // The points changed in place: the next Find sums anew.
    void Forget();

private:
    struct Job;
    struct Key {
        std::size_t count = 0;
        const Waypoint* first = nullptr;
        const Waypoint* last = nullptr;
        bool joined = false;
        GeodesyMethod method = GeodesyMethod::Ellipsoid;
        bool operator==(const Key& other) const;
    };

    bool m_known = false;
    Key m_key;
    double m_length = 0.0;
    std::shared_ptr<Job> m_job;
};
