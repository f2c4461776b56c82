/*
 * Plans times for an item's points once and afterwards only exchanges them with the item. The
 * first Do works out gradients if asked for, builds the new comment and has the settings plan the
 * times, all in locals, and stores them in m_times and m_comment once everything has succeeded.
 * SwapPlan then trades these members with the item, so they hold the new values before a Do and
 * the old ones after it. Undo is the same exchange, which is why Do and Undo must alternate.
 */
#include "app/core/CmdTimePlanner.h"

#include "app/docapi/DocView.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <utility>

namespace {

std::wstring* CommentOf(const MetaItem& item)
{
    if (Route* route = item.GetRoute())
        return &route->comment;
    if (Track* track = item.GetTrack())
        return &track->comment;
    return nullptr;
}

} // namespace

CmdTimePlanner::CmdTimePlanner(const std::wstring& name, IDocView* view, const MetaItem& target,
                               const TimePlannerSettings& settings, const Wpts* pointsOfInterest)
    : Cmd(name), m_view(view), m_target(target), m_pointsOfInterest(pointsOfInterest), m_settings(settings)
{
}

CmdTimePlanner::~CmdTimePlanner() = default;

bool CmdTimePlanner::Do()
{
    if (GetState() == Failed)
        return false;
    if (GetState() == New) {
        // Stays empty when the gradient is not considered; otherwise it gets one entry per
        // statistics row, and a single row without a gradient ends the command before the item is
        // touched.
        std::vector<double> grades;
        if (m_settings.considerGradient) {
            WayStatistics statistics;
            const std::size_t rows = statistics.Build(m_target, GeodesyMethod::Ellipsoid, true, 0.0, 0.0);
            statistics.Compute(WayQuantity::Gradient);
            grades.reserve(rows);
            for (std::size_t i = 0; i < rows; ++i) {
                const double grade = statistics.GetValue(i, WayQuantity::Gradient);
                if (!HasValue(grade)) {
                    SetState(Failed);
                    return false;
                }
                grades.push_back(grade);
            }
        }
        // Starts from the present comment, so without a summary m_comment equals the item's own
        // and SwapPlan leaves it alone.
        std::wstring comment;
        m_target.GetComment(comment);
        if (!m_settings.summary.empty())
            m_settings.UpdateComment(comment);
        static const Wpts NoPoints;
        std::vector<std::int64_t> times;
        if (!m_settings.PlanTimes(times, m_target, m_pointsOfInterest != nullptr ? *m_pointsOfInterest : NoPoints,
                                  grades)) {
            SetState(Failed);
            return false;
        }
        m_times = std::move(times);
        m_comment = std::move(comment);
    }
    SwapPlan();
    SetState(Done);
    return true;
}

bool CmdTimePlanner::Undo()
{
    SwapPlan();
    SetState(Undone);
    return true;
}

bool CmdTimePlanner::SwapPlan()
{
    MetaItemIterator walk(m_target);
    bool changed = false;
    // The index runs on across segments: with segments of 3 and 2 points, m_times[3] belongs to
    // the first point of the second. Equal times are skipped, so a segment in which nothing
    // changes sends no hint.
    for (std::size_t i = 0; walk.Next(); ++i) {
        Waypoint* point = walk.GetWaypoint();
        if (i < m_times.size() && point != nullptr && m_times[i] != point->time) {
            std::swap(m_times[i], point->time);
            changed = true;
        }
        if (walk.IsLastInContainer() && changed && m_view != nullptr) {
            const MetaItem& container = walk.GetContainer();
            CUpdateHint hint(container, IndexSet::FromRange(0, container.GetChildCount()));
            m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
            m_view->SetModified();
            changed = false;
        }
    }
    std::wstring* comment = CommentOf(m_target);
    if (comment != nullptr && *comment != m_comment) {
        comment->swap(m_comment);
        if (m_view != nullptr) {
            CUpdateHint hint(m_target);
            m_view->UpdateAllViews(HintCode::PointsChanged, &hint);
            m_view->SetModified();
        }
    }
    return true;
}
