// Runs the queries of a text file, one per line, on a Garmin map set the way
// the map search page runs them, and prints one line per query in file order:
//
//     <n> hits <t> ms
//
// n counts what the search delivered: the addresses or postcodes the index
// handed over, or the hits of an object search; t is the wall time of the
// search alone (the set and its index are loaded before the first query).
//
//     garmin_address MAPSET QUERIES.txt [--hits]
//
// With --hits each query's line is followed by its hits, one a line: two
// blanks, the text and the position (latitude, longitude) with 7 decimals,
// so that two builds' answers can be compared with diff.
//
// MAPSET is a gmapsupp.img, a tile .img or a map folder, opened as the map
// view opens it. Address ("Country, City, Street 4") and postcode
// ("zip: 80331") queries go to the search index; every other line is an
// object search over all tiles around the centre of the set's bounds (at
// most 50 hits). Blank lines are skipped.
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminMapSet.h"
#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/GarminIndexListener.h"
#include "garmintools/search/GarminSearchMatcher.h"
#include "garmintools/search/GarminSearchQuery.h"
#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class CountingMatcher : public GarminSearchMatcher {
public:
    bool IsCancelled() override { return false; }
    std::size_t hits = 0;
    bool keep = false;
    std::vector<Hit> kept;

protected:
    void OnHit(Hit&& hit) override
    {
        ++hits;
        if (keep)
            kept.push_back(std::move(hit));
    }
};

// The centre of the tiles' bounds.
GarminPosition Centre(const GarminMapSet& map)
{
    double north = -90.0, south = 90.0, east = -180.0, west = 180.0;
    for (const auto& tile : map.GetTiles()) {
        const TreFile* tre = tile->GetTre();
        if (tre == nullptr)
            continue;
        north = std::max(north, tre->GetNorth());
        south = std::min(south, tre->GetSouth());
        east = std::max(east, tre->GetEast());
        west = std::min(west, tre->GetWest());
    }
    GarminPosition centre;
    if (north >= south && east >= west) {
        centre.lat = (north + south) / 2.0;
        centre.lon = (east + west) / 2.0;
    }
    return centre;
}

} // namespace

int main(int argc, char** argv)
{
    const bool listHits = argc == 4 && std::string(argv[3]) == "--hits";
    if (argc != 3 && !listHits) {
        std::fprintf(stderr, "usage: garmin_address MAPSET QUERIES.txt [--hits]\n");
        return 2;
    }
    GarminIndex index;
    GarminIndexListener listener(index);
    GarminMapSet map;
    map.AddListener(&listener);
    if (!map.Open(PathToWide(argv[1]), L"", false)) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[1]);
        return 1;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
        return 1;
    }
    if (!index.HasProducts())
        std::fprintf(stderr, "%s: no search index, address queries find nothing\n", argv[1]);
    const GarminPosition centre = Centre(map);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const std::wstring text = Utf8ToWide(line);
        const auto start = std::chrono::steady_clock::now();
        const GarminSearchQuery::Classification query =
            GarminSearchQuery::Classify(text, [](const std::wstring&) { return false; });
        CountingMatcher matcher;
        matcher.keep = listHits;
        matcher.searchKind = query.kind;
        matcher.reference = centre;
        std::size_t found = 0;
        if (query.kind == GarminSearchQuery::Address) {
            found = index.FindAddresses(matcher, query.query.country, query.query.city, query.query.street,
                                        query.query.houseNumber);
        } else if (query.kind == GarminSearchQuery::Postcode) {
            found = index.FindPostcodes(matcher, query.query.country, query.query.postcode, nullptr);
        } else {
            matcher.text = query.text;
            matcher.hexValue = query.hexValue;
            map.FindObjects(matcher);
            found = matcher.hits;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu hits %.3f ms\n", found, ms);
        for (const GarminSearchMatcher::Hit& hit : matcher.kept)
            std::printf("  %s %.7f %.7f\n", WideToUtf8(hit.name).c_str(), hit.position.lat, hit.position.lon);
    }
    return 0;
}
