/*
 * Calls the readers with arguments inside and just outside their ranges, mostly discarding the
 * answers and tallying them in one WalkCounts. WalkImage takes the tiles from the image's factory
 * and hands them to WalkTile, which probes the TRE tables and the labels and then lets WalkObjects
 * decode geometry and roads. DescribeTiles and AllLabels stand apart from the walk and reduce an
 * image or a tile to values that can be compared.
 */
#pragma once

// A walk that touches everything an IMG image hands out: every tile, level,
// subdivision and table record, and the label at every offset of every
// label kind. The bad-input tests and the fuzz target run it; it counts what
// it found and the answers that contradict each other.

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/LabelText.h"
#include "garmin/img/HouseNumbers.h"
#include "garmin/img/NetRoad.h"
#include "garmin/img/RgnCursor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest::garmin {

// Totals over the whole image: the walk functions only add to them and never reset them between
// tiles.
struct WalkCounts {
    std::size_t tiles = 0;
    std::size_t subdivisions = 0;
    // Counts offsets that gave a label, not distinct texts; two offsets may lead to the same one.
    std::size_t labels = 0;
    std::size_t objects = 0;
    std::size_t roads = 0;
    std::size_t faults = 0;  // answers that contradict each other
};

// Decodes every object of every subdivision of every level, and every road
// of the sorted index; each cursor must stay inside its range.
inline void WalkObjects(const GarminSubImage& tile, WalkCounts& counts)
{
    const TreFile* tre = tile.GetTre();
    // Without a TRE there are no levels to walk, and the road index and the cities below are left
    // out too.
    if (!tre)
        return;
    GarminPosition points[64];
    GarminLabel label;
    for (unsigned level = 0; level < TreFile::LevelCount; ++level) {
        if (!tre->HasLevel(level))
            continue;
        for (unsigned i = 0; i < tre->GetSubdivisionCount(level); ++i) {
            RgnCursor cursor;
            // One cursor serves the three kinds in turn, and the Begin call of each kind sets it
            // up afresh. When Begin returns false the loop below does not run at all.
            for (int kind = 0; kind < 3; ++kind) {
                bool more = kind == 0 ? cursor.BeginPoints(tile, level, i)
                    : kind == 1       ? cursor.BeginPolylines(tile, level, i)
                                      : cursor.BeginPolygons(tile, level, i);
                for (std::size_t steps = 0; more; more = cursor.Next(), ++steps) {
                    ++counts.objects;
                    // While the cursor stands on an object, its position must lie before the end
                    // of its range. The step limit only records faults; the loop still ends when
                    // Next returns false.
                    if (cursor.GetPosition() >= cursor.GetEnd() || steps > 1000000)
                        ++counts.faults;
                    const RgnObject& o = cursor.Object();
                    if (kind == 0) {
                        GarminPosition p;
                        o.GetPoint(p, &label);
                        o.GetPointType();
                    } else if (kind == 1) {
                        // 64 is the capacity of the points array, so it must change together with
                        // the array's size.
                        o.GetPolylinePoints(points, 64, &label, true);
                        o.GetPolylineType();
                        // The pointer is null for a line that has no NET road; otherwise the road
                        // is decoded at the level of the line.
                        if (const std::uint8_t* road = o.GetNetRoad()) {
                            NetRoad r(tile, road);
                            std::vector<GarminPosition> positions;
                            r.GetPolylines(positions, level, true);
                        }
                    } else {
                        o.GetPolygonPoints(points, 64, &label);
                        o.GetPolygonType();
                    }
                }
            }
        }
    }
    for (NetRoadIndexCursor index(tile, 0); index.IsValid(); index.Next()) {
        // An index entry counts as a road even when GetRoad gives null for it.
        ++counts.roads;
        if (index.GetRoad()) {
            NetRoad road(tile, index.GetRoad());
            std::vector<GarminPosition> positions;
            // Tries levels 0 to 3 whether or not the tile has them.
            for (unsigned level = 0; level < 4; ++level)
                road.GetPolylines(positions, level);
            HouseNumberList numbers;
            road.GetHouseNumbers(numbers);
        }
    }
    std::wstring name, region, country;
    // The range is fixed and does not depend on how many cities the tile has, so numbers past the
    // end of its table are asked for as well.
    for (std::uint64_t city = 0; city <= 64; ++city)
        tile.GetLblFile().GetCity(name, region, country, city);
}

inline void WalkTile(const GarminSubImage& tile, WalkCounts& counts)
{
    ++counts.tiles;
    if (const TreFile* tre = tile.GetTre()) {
        unsigned total = 0;
        for (unsigned level = 0; level < TreFile::LevelCount; ++level) {
            const unsigned n = tre->GetSubdivisionCount(level);
            // Runs one past the last subdivision on purpose of range: with 3 subdivisions it asks
            // for 0 to 3. Only an index that yields bounds is counted, but the two calls after it
            // are made either way.
            for (unsigned i = 0; i <= n; ++i) {
                double a = 0, b = 0, c = 0, d = 0;
                if (tre->GetSubdivisionBounds(level, i, a, b, c, d))
                    ++counts.subdivisions;
                tre->GetSubdivisionCentreAndSize(level, i, a, b, c, d);
                tre->GetExtendedRecord(level, i);
            }
            total += n;
        }
        // Subdivision numbers run through all levels together, so the sum over the levels bounds
        // them. With 5 subdivisions the numbers 0 to 6 are tried.
        for (unsigned number = 0; number <= total + 1; ++number) {
            unsigned level = 0, index = 0;
            // A number may be unknown, but one that is found must name a level and index that
            // really hold a subdivision.
            if (tre->FindSubdivision(number, level, index) && !tre->GetSubdivision(level, index))
                ++counts.faults;
        }
    }
    const LblHeader& lbl = tile.GetLblHeader();
    GarminLabel label;
    // The order must match the numeric values of LblFile::LabelKind, because kind is both the
    // index into this array and the value cast to the enum.
    const std::uint64_t limits[3] = {
        lbl.labels.Size(), lbl.pois.Size(), tile.GetNetRoadArea().roads.Size()};
    for (int kind = 0; kind < 3; ++kind) {
        // Goes past the limit by one: an area of 10 gives the offsets 0 to 11.
        for (std::uint64_t offset = 0; offset <= limits[kind] + 1; ++offset) {
            if (tile.GetLblFile().GetLabel(label, offset, static_cast<LblFile::LabelKind>(kind))) {
                ++counts.labels;
                // A label reported as found must keep to the length limit and point to its raw
                // bytes.
                if (label.text.size() > MaxLabelBytes || !label.raw)
                    ++counts.faults;
            }
        }
    }
    // Offsets far out, shifted or not.
    for (std::uint64_t offset : {std::uint64_t(0xFFFFFF), std::uint64_t(0xFFFFFFFF), ~std::uint64_t(0)}) {
        for (int kind = 0; kind < 3; ++kind)
            tile.GetLblFile().GetLabel(label, offset, static_cast<LblFile::LabelKind>(kind));
    }
    std::wstring a, b;
    for (std::uint64_t i = 0; i <= 300; ++i) {
        tile.GetLblFile().GetRegion(a, b, i);
        tile.GetLblFile().GetCountry(a, i);
        tile.GetLblFile().GetZipCode(a, i);
    }
    const std::uint8_t* typ = nullptr;
    std::size_t typSize = 0;
    tile.GetTyp(typ, typSize);
    WalkObjects(tile, counts);
}

inline WalkCounts WalkImage(const GarminImgFile& image)
{
    WalkCounts counts;
    for (auto factory = image.CreateFactory(); factory->IsValid(); factory->Next()) {
        // A factory position that yields no tile is passed over and not counted.
        if (auto tile = factory->CreateSubImage())
            WalkTile(*tile, counts);
    }
    return counts;
}

// Maps each tile name to the sizes and hashes of its subfiles. The hashes come from std::hash,
// which is only stable within one run of a program, so descriptions must not be stored and
// compared later. A second tile of the same name replaces the first.
inline std::map<std::string, std::string> DescribeTiles(const GarminImgFile& image)
{
    std::map<std::string, std::string> tiles;
    for (auto factory = image.CreateFactory(); factory->IsValid(); factory->Next()) {
        auto tile = factory->CreateSubImage();
        if (!tile)
            continue;
        std::ostringstream out;
        if (const TreFile* tre = tile->GetTre()) {
            out << "TRE " << tre->GetSize() << " "
                << std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(tre->GetData()), tre->GetSize()))
                << " " << tre->GetNorth() << " " << tre->GetEast() << " " << tre->GetSouth() << " " << tre->GetWest()
                << " first " << tre->GetFirstLevel() << ";";
        }
        for (unsigned t = 1; t < GarminSubfileTypeCount; ++t) {
            const GarminSubfileView* view = tile->GetSubfile(static_cast<GarminSubfileType>(t));
            // A subfile that is absent adds nothing, so the text also shows which types a tile
            // has.
            if (!view)
                continue;
            out << " " << t << ":" << view->size << " "
                << std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(view->data), view->size));
        }
        tiles[tile->GetTileName()] = out.str();
    }
    return tiles;
}

inline std::vector<std::wstring> AllLabels(const GarminSubImage& tile)
{
    std::vector<std::wstring> texts;
    GarminLabel label;
    const std::uint64_t size = tile.GetLblHeader().labels.Size();
    // Tries each byte offset, not just label starts, so the texts come in offset order and one may
    // be the tail of another where GetLabel accepts such an offset.
    for (std::uint64_t offset = 0; offset < size; ++offset) {
        if (tile.GetLblFile().GetLabel(label, offset, LblFile::LabelKind::Text))
            texts.push_back(label.text);
    }
    return texts;
}

} // namespace kvtest::garmin
