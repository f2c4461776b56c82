#pragma once

#include "geo/calc/EquivalentFlatDistance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MetaItem;
class Wpts;

// The choices of the time planner and the planning itself: a way travelled
// at a flat speed, lengthened or shortened for its gradients by a speed
// model, with periodic rests and pauses near points of interest.
//
//   TimePlannerSettings plan;
//   plan.startTime = start; plan.speed = 4.0;
//   plan.considerGradient = true;
//   plan.SetSpeedModel(std::make_unique<EquivalentFlatDistanceRunning>(0));
//   std::vector<std::int64_t> times;
//   if (plan.PlanTimes(times, MetaItem::OfTrack(track), project.waypoints, grades)) ...
class TimePlannerSettings {
public:
    std::int64_t startTime = 0;   // seconds since 1970-01-01 UTC; 0 = not set
    double speed = 0.0;           // average flat speed, m/s
    bool considerGradient = false;
    bool periodicRests = false;
    double restPause = 0.0;       // s
    double restDistance = 0.0;    // m between rests; 0 = not by distance
    double restTime = 0.0;        // s between rests; 0 = not by time
    bool pointRests = false;      // pause near points of interest
    double pointPause = 0.0;      // s
    double pointProximity = 0.0;  // m
    double pointInterval = 0.0;   // s from the start of one pause (or of the way) to the next
    std::wstring summary;         // the text block for the item's comment

    TimePlannerSettings() = default;
    // The copy clones the speed model.
    TimePlannerSettings(const TimePlannerSettings& other) { Assign(other); }
    TimePlannerSettings& operator=(const TimePlannerSettings& other)
    {
        Assign(other);
        return *this;
    }
    ~TimePlannerSettings() = default;

    // All numbers 0, flags off, no text, no model.
    void Reset();
    // Copies every value; the model is cloned.
    void Assign(const TimePlannerSettings& other);
    // Takes the model (null: none).
    void SetSpeedModel(std::unique_ptr<EquivalentFlatDistance> model);
    const EquivalentFlatDistance* GetSpeedModel() const { return m_model.get(); }

    // A start time and a positive speed; with the gradient a valid model;
    // rest and pause values not negative where they are used.
    bool IsValid() const;

    // One time per point of the item in walk order (a track: segment after
    // segment, the gaps between segments counted as legs). grades holds one
    // gradient in percent per point (NoValue = unknown); it is read only when
    // the gradient is considered. False, with times untouched, for invalid
    // settings, a grade list of the wrong length, an unknown grade or
    // elevation on a leg when the gradient is considered, or a time that
    // cannot be a number of seconds.
    bool PlanTimes(std::vector<std::int64_t>& times, const MetaItem& item, const Wpts& pointsOfInterest,
                   const std::vector<double>& grades) const;

    // Puts the summary block ("Time Planner\n", summary, "--\n") into the
    // comment: in place of an earlier block, else appended on a line of its
    // own. An empty summary removes an earlier block.
    void UpdateComment(std::wstring& comment) const;

private:
    std::unique_ptr<EquivalentFlatDistance> m_model;
};
