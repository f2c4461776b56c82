// The overlay readers on any bytes, from a file as the program opens one. The
// first byte chooses the form: binary 2.0, 3.0, 4.0 or the ASCII text. Probe
// and import run without a sanitizer finding, and whatever an import accepts
// is written and read back with the same waypoints and ways.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "filters/overlay/FilterTop50Ovl2.h"
#include "filters/overlay/FilterTop50Ovl34.h"
#include "filters/overlay/FilterTop50OvlAscii.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Per waypoint its position bits; per track its point count.
struct Shape {
    std::vector<std::uint64_t> waypoints;
    std::vector<std::size_t> tracks;
    bool operator==(const Shape&) const = default;
};

std::uint64_t Bits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Shape ShapeOf(const ProjectContent& content)
{
    Shape shape;
    for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
        shape.waypoints.push_back(Bits(content.waypoints[i]->lat));
        shape.waypoints.push_back(Bits(content.waypoints[i]->lon));
    }
    for (std::size_t i = 0; i < content.tracks.size(); ++i)
        shape.tracks.push_back(content.tracks[i]->CountPoints());
    return shape;
}

std::unique_ptr<Filter> MakeFilter(int form)
{
    switch (form) {
    case 0: return std::make_unique<FilterTop50Ovl2>();
    case 1: return std::make_unique<FilterTop50Ovl34>(nullptr, 3);
    case 2: return std::make_unique<FilterTop50Ovl34>(nullptr, 4);
    default: return std::make_unique<FilterTop50OvlAscii>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile file(".ovl");
    kvfuzz::Input input(data, size);
    const int form = input.Byte() % 4;
    file.Write(input.Rest());
    const std::wstring path = Utf8ToWide(file.Path());

    auto filter = MakeFilter(form);
    (void)filter->Probe(path.c_str());
    ProjectContent content;
    if (!filter->Import(path.c_str(), &content))
        return 0;
    KV_FUZZ_CHECK(content.routes.empty());

    // Write and read again. The ASCII form keeps eight decimals, so only the
    // counts must agree there; a binary way of more than 65,535 points (a
    // closed polygon of the most points gains one) comes back in pieces.
    KV_FUZZ_CHECK(filter->Export(path.c_str(), &content));
    ProjectContent again;
    KV_FUZZ_CHECK(filter->Import(path.c_str(), &again));
    const Shape before = ShapeOf(content);
    const Shape after = ShapeOf(again);
    KV_FUZZ_CHECK(before.waypoints.size() == after.waypoints.size());
    if (form == 3) {
        KV_FUZZ_CHECK(before.tracks == after.tracks);
        return 0;
    }
    KV_FUZZ_CHECK(before.waypoints == after.waypoints);
    bool split = false;
    for (std::size_t points : before.tracks)
        split = split || points > 65535;
    if (!split)
        KV_FUZZ_CHECK(before.tracks == after.tracks);
    return 0;
}
