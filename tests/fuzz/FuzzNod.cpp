// The routing graph decoder on any bytes: the input is a tile's NOD
// subfile. Every offset of its node section is read as a node, every
// boundary record looked up and the node walk run to its end; no arc,
// restriction or node handed out lies outside the node section.
#include "FuzzTarget.h"

#include "garmin/img/GarminSubImage.h"
#include "garmintools/router/NodHeader.h"
#include "support/garmintools/router/NodProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GarminSubImage tile(0);
    NodHeader view;
    if (!tile.Attach(GarminNod, data, size) || !view.Init(&tile))
        return 0;
    KV_FUZZ_CHECK(kvtest::router::ProbeNod(view).faults == 0);
    return 0;
}
