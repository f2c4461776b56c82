// What a hostile tile costs the tile decode (DecodeTileImage) of the map
// download: the processor time and the growth of the largest resident size
// of a process that decodes it, for each hostile kind of
// tests/support/services/TilePictures.h and each file named. Linked with the
// program's operator new (app/shell/HugePageNew.cpp), so that large blocks
// come as the program's do.
//
//     tile_cost [FILE...]
//
// One line a tile: its size in bytes, the seconds of processor time in all
// and in the system (page faults of new memory, which on a virtual machine
// can cost tens of microseconds each), the MiB beyond the tile's own pixels
// and what became of it; the greatest of each at the end.
#include "geo/base/TextConvert.h"
#include "support/services/TilePictures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Outcome(const tilepictures::DecodeCost& cost)
{
    if (cost.decoded)
        return std::to_string(cost.width) + "x" + std::to_string(cost.height);
    return "refused: " + WideToUtf8(DescribeTileRefusal(cost.refusal));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<tilepictures::HostileKind> tiles = tilepictures::HostileKinds();
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        tiles.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    double mostSeconds = 0;
    double mostUser = 0;
    double mostMiB = 0;
    for (const tilepictures::HostileKind& tile : tiles) {
        const tilepictures::DecodeCost cost = tilepictures::MeasureDecode(tile.bytes);
        if (!cost.measured) {
            std::printf("%-70s not measured\n", tile.name.c_str());
            return 1;
        }
        const double pixels = 4.0 * cost.width * cost.height;
        const double beyond = (static_cast<double>(cost.grownBytes) - pixels) / (1 << 20);
        const double seconds = cost.userSeconds + cost.systemSeconds;
        mostSeconds = std::max(mostSeconds, seconds);
        mostUser = std::max(mostUser, cost.userSeconds);
        mostMiB = std::max(mostMiB, beyond);
        std::printf("%-60s %9zu B  %6.3f s (system %6.3f s)  %5.1f MiB  %s\n", tile.name.c_str(), tile.bytes.size(),
                    seconds, cost.systemSeconds, beyond, Outcome(cost).c_str());
    }
    std::printf("most: %.3f s (outside the system %.3f s), %.1f MiB beyond the pixels\n", mostSeconds, mostUser,
                mostMiB);
    return 0;
}
