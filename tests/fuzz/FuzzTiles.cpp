// Tile bodies as a tile server may send them, through the check of their
// claimed size and the tile decoders of the map download.
// Whatever the bytes, nothing is read outside them (the sanitizers watch), a
// decoded tile is of a web format with the size its header claims and no
// more pixels than its bytes may claim, and a refused tile is empty.
#include "FuzzTarget.h"

#include "platform/core/PictureBytes.h"
#include "services/tiles/TileImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of its exact length: a read past it is a finding.
    const std::vector<std::uint8_t> body(data, data + size);
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    std::vector<std::uint8_t> bytes;
    const bool fits = PictureBytes::WebPicture(body.data(), body.size(), format, bytes);
    KV_FUZZ_CHECK(fits == (format != FIF_UNKNOWN));
    KV_FUZZ_CHECK(fits || bytes.empty());
    // Metadata is dropped, nothing is added.
    KV_FUZZ_CHECK(bytes.size() <= body.size());

    TileImage tile;
    if (!DecodeTileImage(body.data(), body.size(), tile)) {
        KV_FUZZ_CHECK(tile.IsEmpty() && tile.width == 0 && tile.height == 0);
        return 0;
    }
    KV_FUZZ_CHECK(fits);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    KV_FUZZ_CHECK(PictureBytes::ClaimedSize(format, body.data(), body.size(), width, height));
    // A GIF's claim is the larger of its screen and its first picture.
    if (format == FIF_GIF)
        KV_FUZZ_CHECK(std::uint32_t(tile.width) <= width && std::uint32_t(tile.height) <= height);
    else
        KV_FUZZ_CHECK(std::uint32_t(tile.width) == width && std::uint32_t(tile.height) == height);
    KV_FUZZ_CHECK(tile.pixels.size() == std::size_t(tile.width) * std::size_t(tile.height));
    KV_FUZZ_CHECK(tile.pixels.size() <= PictureBytes::PixelBudget(body.size()));
    return 0;
}
