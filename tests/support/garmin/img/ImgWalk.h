#pragma once

// A walk that touches everything an IMG image hands out: every tile, level,
// subdivision and table record, and the label at every offset of every
// label kind. The bad-input tests and the fuzz target run it; it counts what
// it found and the answers that contradict each other.

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/LabelText.h"

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest::garmin {

struct WalkCounts {
    std::size_t tiles = 0;
    std::size_t subdivisions = 0;
    std::size_t labels = 0;
    std::size_t faults = 0;  // answers that contradict each other
};

inline void WalkTile(const GarminSubImage& tile, WalkCounts& counts)
{
    ++counts.tiles;
    if (const TreFile* tre = tile.GetTre()) {
        unsigned total = 0;
        for (unsigned level = 0; level < TreFile::LevelCount; ++level) {
            const unsigned n = tre->GetSubdivisionCount(level);
            for (unsigned i = 0; i <= n; ++i) {
                double a = 0, b = 0, c = 0, d = 0;
                if (tre->GetSubdivisionBounds(level, i, a, b, c, d))
                    ++counts.subdivisions;
                tre->GetSubdivisionCentreAndSize(level, i, a, b, c, d);
                tre->GetExtendedRecord(level, i);
            }
            total += n;
        }
        for (unsigned number = 0; number <= total + 1; ++number) {
            unsigned level = 0, index = 0;
            if (tre->FindSubdivision(number, level, index) && !tre->GetSubdivision(level, index))
                ++counts.faults;
        }
    }
    const LblHeader& lbl = tile.GetLblHeader();
    GarminLabel label;
    const std::uint64_t limits[3] = {
        lbl.labels.Size(), lbl.pois.Size(), tile.GetNetRoadArea().roads.Size()};
    for (int kind = 0; kind < 3; ++kind) {
        for (std::uint64_t offset = 0; offset <= limits[kind] + 1; ++offset) {
            if (tile.GetLabel(label, offset, kind)) {
                ++counts.labels;
                if (label.text.size() > MaxLabelBytes || !label.raw)
                    ++counts.faults;
            }
        }
    }
    // Offsets far out, shifted or not.
    for (std::uint64_t offset : {std::uint64_t(0xFFFFFF), std::uint64_t(0xFFFFFFFF), ~std::uint64_t(0)}) {
        for (int kind = 0; kind < 3; ++kind)
            tile.GetLabel(label, offset, kind);
    }
    std::wstring a, b;
    for (std::uint64_t i = 0; i <= 300; ++i) {
        tile.GetRegion(a, b, i);
        tile.GetCountry(a, i);
        tile.GetZipCode(a, i);
    }
    const std::uint8_t* typ = nullptr;
    std::size_t typSize = 0;
    tile.GetTyp(typ, typSize);
}

inline WalkCounts WalkImage(const GarminImgFile& image)
{
    WalkCounts counts;
    for (auto factory = image.CreateFactory(); factory->IsValid(); factory->Next()) {
        if (auto tile = factory->CreateSubImage())
            WalkTile(*tile, counts);
    }
    return counts;
}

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
    for (std::uint64_t offset = 0; offset < size; ++offset) {
        if (tile.GetLabel(label, offset, GarminSubImage::LabelText))
            texts.push_back(label.text);
    }
    return texts;
}

} // namespace kvtest::garmin
