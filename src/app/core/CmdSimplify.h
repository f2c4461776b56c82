#pragma once

#include "app/core/Cmd.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstdint>
#include <memory>
#include <vector>

class IDocView;
class Wpts;

// The common part of the commands that thin out a route or a track: the
// first Do builds a new element holding copies of the points kept; every Do
// then moves the target's children into a holder and the new ones in, Undo
// moves them back (the very same objects). A track becomes one segment.
class CmdThinOut : public Cmd {
public:
    ~CmdThinOut() override;

    bool Do() override;
    bool Undo() override;

protected:
    CmdThinOut(const std::wstring& name, IDocView* view, const MetaItem& target);

    // The first Do's work: hands the kept points (in order) to Keep, or
    // leaves nothing kept when nothing is to be removed.
    virtual void Compute() = 0;

    // The target's points in order: a route's, or all segments' one after
    // the other; empty for other kinds.
    std::vector<Waypoint*> TargetPoints() const;
    // The new element with copies of the points.
    void Keep(const std::vector<const Waypoint*>& points);

    std::uint64_t m_pointCount = 0;

private:
    // Moves all children of from into to with hints 30, 29 and 31; false when
    // a move fails.
    bool Exchange(const MetaItem& out, const MetaItem& in);

    IDocView* m_view;
    MetaItem m_target;
    MetaItemCopy m_displaced;
    MetaItemCopy m_result;
};

// Removes the least significant points of a route or track (see
// geo/calc/WayThinning.h): either down to a maximum number of points, or
// while they lie within a tolerance in metres.
class CmdSimplify : public CmdThinOut {
public:
    // Tolerance form; nothing to do for a negative tolerance.
    CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, double tolerance);
    // Maximum-points form; nothing to do below 2 or with fewer points.
    CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, std::uint64_t maxPoints);
    ~CmdSimplify() override;

protected:
    void Compute() override;

private:
    std::uint64_t m_maxPoints = 0;
    double m_tolerance = 0.0;
    int m_form = 0; // 1 tolerance, 0 maximum points
};

// Removes repeated points (within 2e-8 degrees of the one before) and
// out-and-back spikes (A, B, A with the very same A) from a route or track.
class CmdStraighten : public CmdThinOut {
public:
    CmdStraighten(const std::wstring& name, IDocView* view, const MetaItem& target);
    ~CmdStraighten() override;

protected:
    void Compute() override;
};
