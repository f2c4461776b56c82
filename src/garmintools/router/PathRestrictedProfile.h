#pragma once

#include "garmintools/router/IPathProfile.h"

// A profile that may be told to avoid tracks (road group 2), ferries (road
// group 3) and toll roads.
class PathRestrictedProfile : public IPathProfile {
public:
    PathRestrictedProfile(bool avoidTracks, bool avoidFerries, bool avoidTollRoads)
        : avoidTracks_(avoidTracks), avoidFerries_(avoidFerries), avoidTollRoads_(avoidTollRoads)
    {
    }

    bool AvoidsTracks() const { return avoidTracks_; }
    bool AvoidsFerries() const { return avoidFerries_; }
    bool AvoidsTollRoads() const { return avoidTollRoads_; }

protected:
    // Whether the arc is a track, a ferry or a toll road that is avoided.
    bool IsAvoided(const NodArc& arc, bool tolls = true) const
    {
        return (avoidTracks_ && (arc.flags & NodArc::Group2)) || (avoidFerries_ && (arc.flags & NodArc::Group3)) ||
            (tolls && avoidTollRoads_ && (arc.classByte & NodArc::Toll));
    }

private:
    bool avoidTracks_;
    bool avoidFerries_;
    bool avoidTollRoads_;
};
