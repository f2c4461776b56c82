#pragma once

#include "geo/model/Route.h"
#include "geo/model/SmartArray.h"
#include "geo/model/WaySummary.h"
#include "geo/model/Wpts.h"
#include "platform/core/Colour.h"

#include <cstdint>
#include <functional>
#include <string>

// A track: an ordered array of segments. It measures itself as one way whose
// segments follow each other.
class Track : public SmartArray<TrkSeg>, public IComputableDistance, public IComputableElevation {
public:
    std::wstring name;
    std::wstring comment;
    COLORREF colour = DefaultItemColour;
    std::uint8_t visible = 1;     // 1 = shown
    std::int32_t lineType = 0;    // 0 default line, 1 solid, 2 dotted

    Track() = default;
    Track(const Track&) = default;
    Track& operator=(const Track&) = default;
    virtual ~Track() = default;

    // Segment times are summed, the pauses between segments count in the total
    // time only, and the legs between segments in the total distance only.
    void ComputeSummary(WaySummary& summary, double movingSpeedLimit, GeodesyMethod method) const override;
    // The same with each segment's own summary taken from segmentSummary
    // (which must answer what TrkSeg::ComputeSummary would), so that a caller
    // that keeps segment summaries does not compute them again.
    void ComputeSummary(WaySummary& summary, GeodesyMethod method,
                        const std::function<void(const TrkSeg&, WaySummary&)>& segmentSummary) const;
    double GetLength(GeodesyMethod method) const override;
    double GetSegmentsLength(GeodesyMethod method) const override;
    void AccumulateElevation(ElevationAccumulator& accumulator) const override;
    // Returns the number of segments.
    std::size_t AccumulateElevationBySegment(ElevationAccumulator& accumulator) const override;

    // Number of points over all segments.
    std::size_t CountPoints() const;

    // The route becomes a copy of this track without segment boundaries
    // (name, comment, colour and all points; its visible flag stays).
    bool CopyToRoute(Route& route) const;

    // This track becomes one segment with copies of the route's points and
    // takes the route's name, comment and colour; line type 0, visible flag kept.
    bool CopyFromRoute(const Route& route);

    // Runs the whole track backwards: points within each segment, then the segments.
    bool InvertOrder();
};
