#pragma once

#include "app/core/Cmd.h"
#include "geo/calc/TimePlannerSettings.h"
#include "geo/model/MetaItem.h"

#include <cstdint>
#include <string>
#include <vector>

class IDocView;
class Wpts;

// Gives a route or track the times of a time plan and, when the settings
// carry a summary, puts it into the item's comment. Only the first Do plans;
// from then on Do and Undo exchange the stored times and comment with the
// item's, so both sides come back exactly.
class CmdTimePlanner : public Cmd {
public:
    // The settings are copied (the speed model cloned); the points of
    // interest (the project's waypoint list) must outlive the command.
    CmdTimePlanner(const std::wstring& name, IDocView* view, const MetaItem& target,
                   const TimePlannerSettings& settings, const Wpts* pointsOfInterest);
    ~CmdTimePlanner() override;

    // The first Do fails, changing nothing, when the gradient is considered
    // and a point has none, or when the planner fails.
    bool Do() override;
    bool Undo() override;

    // Exchanges the stored and the current times (hint PointsChanged per
    // route or segment in which a time changed) and comments (hint
    // PointsChanged for the item, when they differ).
    bool SwapPlan();

private:
    IDocView* m_view;
    MetaItem m_target;
    const Wpts* m_pointsOfInterest;
    std::vector<std::int64_t> m_times;
    TimePlannerSettings m_settings;
    std::wstring m_comment;
};
