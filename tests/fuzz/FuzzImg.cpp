// The Garmin map readers on any bytes. The first byte chooses what the rest
// is: 0 an IMG container, opened by both readers from a file as the program
// opens one; 1 the TRE, LBL, NET and RGN subfiles of one tile (the same
// bytes for each); 2 a map-set description. Every tile, level, subdivision,
// label, object and road is read; the readers stay inside their data (the
// sanitizers watch) and both container readers agree.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"
#include "garmin/img/TdbFile.h"
#include "platform/files/PathBytes.h"
#include "support/garmin/img/ImgWalk.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile scratch(".img");
    kvfuzz::Input input(data, size);
    const unsigned mode = input.Byte() % 3;
    const std::string_view rest = input.Rest();
    if (mode == 0) {
        scratch.Write(rest);
        const std::wstring path = PathToWide(scratch.Path());
        GarminImgFileComplete complete;
        GarminImgFileTiled tiled;
        const bool a = complete.Open(path);
        const bool b = tiled.Open(path);
        KV_FUZZ_CHECK(a == b);
        if (a) {
            KV_FUZZ_CHECK(complete.GetTileCount() == tiled.GetTileCount());
            const kvtest::garmin::WalkCounts c = kvtest::garmin::WalkImage(complete);
            const kvtest::garmin::WalkCounts t = kvtest::garmin::WalkImage(tiled);
            KV_FUZZ_CHECK(c.faults == 0 && t.faults == 0);
            KV_FUZZ_CHECK(c.labels == t.labels);
            KV_FUZZ_CHECK(kvtest::garmin::DescribeTiles(complete) == kvtest::garmin::DescribeTiles(tiled));
        }
    } else if (mode == 1) {
        // One copy of the bytes per subfile, each exactly as long as its data.
        const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
        GarminSubImage tile(0);
        for (GarminSubfileType type : {GarminTre, GarminLbl, GarminNet, GarminRgn})
            tile.Attach(type, bytes.data(), bytes.size());
        kvtest::garmin::WalkCounts counts;
        kvtest::garmin::WalkTile(tile, counts);
        KV_FUZZ_CHECK(counts.faults == 0);
    } else {
        scratch.Write(rest);
        TdbFile tdb;
        if (tdb.Open(PathToWide(scratch.Path())))
            KV_FUZZ_CHECK(tdb.GetOverviewMapNumber() <= 0xFFFFFFFFu && tdb.GetProductRecord() != nullptr);
    }
    return 0;
}
