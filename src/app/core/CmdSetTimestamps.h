#pragma once

#include "app/core/Cmd.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstdint>

class IDocView;

// Times a way from a start time at a constant speed: each point gets the
// start time plus its distance along the way (WGS 84 ellipsoid) divided by the
// speed, rounded to whole seconds. A track is timed as one way, the gaps
// between its segments included. Speed 0 gives every point the start time.
class CmdSetTimestamps : public Cmd {
public:
    // A negative speed (or one that is not a number) makes a failed command.
    CmdSetTimestamps(const std::wstring& name, IDocView* view, std::int64_t startTime, double speed,
                     const MetaItem& target);
    ~CmdSetTimestamps() override;

    // Fails, changing nothing, for a target other than a waypoint list,
    // route, track segment or track, and when a time would not fit 64 bits.
    bool Do() override;
    bool Undo() override;

private:
    bool TimeWorkingCopy();

    IDocView* m_view;
    std::int64_t m_startTime;
    double m_speed;
    MetaItem m_target;
    MetaItemCopy m_working;
    MetaItemCopy m_undo;
};
