#pragma once

#include "garmin/set/GarminFindHelper.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "garmintools/search/RouteCorridor.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TypFilter;

// The matching and hit rules of the Garmin map search page: which objects
// match the search kind, category and text, how far each hit lies from the
// reference position or along the corridor, and when a point search has
// enough hits. What runs it answers the cancel question and takes the hits
// (the page's GarminSearchRun: its progress window and its list).
class GarminSearchMatcher : public GarminFindHelper {
public:
    enum ReferenceMode { AroundPoint = 0, AlongCorridor = 1 };
    // A point search lists at most this many hits.
    static constexpr unsigned PointHitLimit = 50;

    struct Hit {
        Kind kind = Point;
        std::uint64_t type = 0;
        GarminPosition position;
        std::wstring name;
        double distance = 0.0;  // metres
        std::wstring classText;
        std::wstring typeText;
    };

    // The search state the page sets before a search.
    GarminSearchQuery::Kind searchKind = GarminSearchQuery::Text;
    ReferenceMode referenceMode = AroundPoint;
    GarminPosition reference;
    RouteCorridor corridor;
    // The chosen category: kind bits (point 1, way 2, area 4) and inclusive
    // type ranges, ended by the first range whose high bound is 0.
    unsigned kindMask = 7;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, ~std::uint64_t{0}}};
    // With a subcategory chosen (not "All Subcategories"), only its code.
    std::optional<std::uint64_t> subcategoryCode;
    std::wstring text;  // lower case
    std::uint32_t hexValue = 0;
    const TypFilter* filter = nullptr;
    bool showTypeCodes = false;

    // Nearer first, by the great-circle distance from the reference.
    bool IsFarther(const GarminPosition& a, const GarminPosition& b) override;
    bool IsAreaRelevant(double centreLatitude, double centreLongitude, double longitudeExtent,
                        double latitudeExtent) override;
    bool MatchObject(Kind kind, std::uint64_t type, const GarminTypStyle* style, const std::wstring& label) override;
    bool IsKindEnabled(Kind kind) override { return (kindMask & KindBit(kind)) != 0; }
    bool AddHit(unsigned number, Kind kind, std::uint64_t type, const GarminPosition& position,
                const std::wstring& label, const void* data) override;

    static unsigned KindBit(Kind kind) { return kind == Point ? 1u : kind == Polyline ? 2u : 4u; }

protected:
    // A hit to show; the receiver may take its texts.
    virtual void OnHit(Hit&& hit) = 0;
    // A hit outside the corridor was passed over.
    virtual void OnOutside() {}

private:
    // The style name of each type seen by MatchObject (none: no style).
    std::map<std::pair<int, std::uint64_t>, std::optional<std::wstring>> styles_;
};
