// The search of a map set's objects: every object of level 0 whose
// subdivision the helper finds relevant, nearest subdivisions first.

#include "garmin/set/GarminMapSet.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminFindHelper.h"

#include <algorithm>
#include <set>

// Works in two passes: first the level 0 subdivisions worth searching are gathered and sorted,
// then their objects are decoded, matched and handed to the helper one subdivision at a time.
// False means the helper cancelled or refused a hit; a search that finds nothing still returns
// true.
bool GarminMapSet::FindObjects(GarminFindHelper& helper) const
{
    // The tile pointer is borrowed from tiles_, which keeps ownership; index counts subdivisions
    // within level 0 of that tile.
    struct Area {
        const GarminSubImage* tile;
        unsigned index;
        GarminPosition centre;
    };
    std::vector<Area> areas;
    for (const auto& tile : tiles_) {
        if (helper.IsCancelled())
            return false;
        const TreFile* tre = tile->GetTre();
        if (!tre)
            continue;
        const double east = TileEast(*tre);
        // Testing the whole tile first spares an irrelevant tile the loop over its subdivisions.
        if (!helper.IsAreaRelevant((tre->GetNorth() + tre->GetSouth()) / 2, (east + tre->GetWest()) / 2,
                                   east - tre->GetWest(), tre->GetNorth() - tre->GetSouth()))
            continue;
        for (unsigned i = 0; i < tre->GetSubdivisionCount(0); ++i) {
            if (helper.IsCancelled())
                return false;
            double lat, lon, width, height;
            if (tre->GetSubdivisionCentreAndSize(0, i, lat, lon, width, height) &&
                helper.IsAreaRelevant(lat, lon, width, height))
                areas.push_back({tile.get(), i, {lat, lon}});
        }
    }
    // A cancel ends the search before a sort, never inside one.
    if (helper.IsCancelled())
        return false;
    // The arguments are swapped on purpose: a goes before b when b is the farther one, which puts
    // the nearest first. Equal distances keep tile and subdivision order because the sort is
    // stable.
    std::stable_sort(areas.begin(), areas.end(),
                     [&](const Area& a, const Area& b) { return helper.IsFarther(b.centre, a.centre); });

    struct Hit {
        GarminFindHelper::Kind kind;
        std::uint64_t type;
        GarminPosition position;
        std::wstring label;
    };
    // Keyed by the address of the raw label, so further pieces of a line that share one label are
    // dropped, across all areas. Lines without a raw label are not merged.
    std::set<const std::uint8_t*> reportedLines;
    // Runs on across the areas, so the helper sees hits numbered 0, 1, 2 and so on without a
    // restart.
    unsigned number = 0;
    RgnCursor cursor;
    for (const Area& area : areas) {
        std::vector<Hit> hits;
        if (helper.IsKindEnabled(GarminFindHelper::Point)) {
            for (bool more = cursor.BeginPoints(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPointType();
                GarminPosition position;
                GarminLabel label;
                if (cursor.Object().GetPoint(position, &label) &&
                    helper.MatchObject(GarminFindHelper::Point, type, typ_.FindPointStyle(type), label.text))
                    hits.push_back({GarminFindHelper::Point, type, position, label.text});
            }
        }
        if (helper.IsKindEnabled(GarminFindHelper::Polyline)) {
            for (bool more = cursor.BeginPolylines(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPolylineType();
                GarminPosition first;
                GarminLabel label;
                // One point is enough, since the first position stands for the whole line in the
                // hit list.
                if (cursor.Object().GetPolylinePoints(&first, 1, &label) == 0 ||
                    (label.raw && reportedLines.count(label.raw)))
                    continue;
                unsigned shield = 0;
                std::size_t start = 0, end = 0;
                // Matching and reporting use the text from start onwards, so the shield in front
                // takes no part in either.
                std::wstring text = label.ParseShield(shield, start, end) ? label.text.substr(start) : label.text;
                if (helper.MatchObject(GarminFindHelper::Polyline, type, typ_.FindLineStyle(type), text)) {
                    // Remembered after a match only: a piece whose type did not match must not
                    // hide a later piece with the same label.
                    if (label.raw)
                        reportedLines.insert(label.raw);
                    hits.push_back({GarminFindHelper::Polyline, type, first, std::move(text)});
                }
            }
        }
        if (helper.IsKindEnabled(GarminFindHelper::Polygon)) {
            for (bool more = cursor.BeginPolygons(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPolygonType();
                GarminPosition first;
                GarminLabel label;
                if (cursor.Object().GetPolygonPoints(&first, 1, &label) > 0 &&
                    helper.MatchObject(GarminFindHelper::Polygon, type, typ_.FindPolygonStyle(type), label.text))
                    hits.push_back({GarminFindHelper::Polygon, type, first, label.text});
            }
        }
        if (helper.IsCancelled())
            return false;
        // Sorting covers this subdivision's hits alone, so an object of a later area may be nearer
        // than the last one of this area.
        std::stable_sort(hits.begin(), hits.end(),
                         [&](const Hit& a, const Hit& b) { return helper.IsFarther(b.position, a.position); });
        // A refusal by AddHit ends the whole search, not just this area.
        for (const Hit& hit : hits)
            if (!helper.AddHit(number++, hit.kind, hit.type, hit.position, hit.label, area.tile))
                return false;
    }
    return true;
}

