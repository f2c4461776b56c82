#pragma once

#include "app/core/Cmd.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

class IDocView;
class IElevationProvider;

// Sets the elevation of the chosen children of a waypoint list, route or
// track segment (points), or of a track (segments: all their points), to
// none. Keeps a copy of the target from before and one with the new values:
// only the first Do computes; Do and Undo write elevations from the copies,
// then hint PointsChanged (target, children).
class CmdClearElevation : public Cmd {
public:
    CmdClearElevation(const std::wstring& name, IDocView* view, const MetaItem& target, const IndexSet& children);
    ~CmdClearElevation() override;

    bool Do() override;
    bool Undo() override;

    // Writes the elevations of the copy into every point of the target;
    // false for a target that has no points of its own.
    bool ApplyElevations(const MetaItem& target, const MetaItemCopy& source);

protected:
    // The first Do's change of the working copy.
    virtual bool Compute();

    IDocView* m_view;
    MetaItem m_target;
    IndexSet m_children;
    MetaItemCopy m_working;
    MetaItemCopy m_undo;
};

// Replaces every elevation of the target by the one smoothed within the
// radius (metres); nothing to do for a radius that is not above 0.
class CmdSmoothElevation : public CmdClearElevation {
public:
    CmdSmoothElevation(const std::wstring& name, IDocView* view, const MetaItem& target, double radius);

protected:
    bool Compute() override;

private:
    double m_radius;
};

// Fills the chosen elevations from the document's sources (with their
// progress window); fails without change when the provider answers false.
// A redo does not ask the sources again.
class CmdObtainElevation : public CmdClearElevation {
public:
    CmdObtainElevation(const std::wstring& name, IDocView* view, IElevationProvider& provider,
                       const MetaItem& target, const IndexSet& children);

protected:
    bool Compute() override;

private:
    IElevationProvider& m_provider;
};
