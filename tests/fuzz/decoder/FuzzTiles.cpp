// Tile bodies as a tile server may send them, through the tile decoders of
// the picture decoder's tile worker. Whatever the bytes, nothing is read
// outside them (the sanitizers watch); a decoded tile is of a web format
// with the size its header claims once its metadata is dropped and no side
// longer than a tile's; a refused tile is empty and its refusal has a cause.
#include "FuzzTarget.h"

#include "platform/picturebytes/PictureBytes.h"
#include "support/platform/decoder/DecodedTile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of its exact length: a read past it is a finding.
    const std::vector<std::uint8_t> body(data, data + size);
    const FREE_IMAGE_FORMAT format = PictureBytes::WebFormat(body.data(), body.size());
    // Metadata is dropped, nothing is added.
    const std::vector<std::uint8_t> kept = PictureBytes::WithoutMetadata(format, body.data(), body.size());
    KV_FUZZ_CHECK(kept.size() <= body.size());

    DecodedTile tile;
    TileRefusal refusal;
    if (!DecodeTileImage(body.data(), body.size(), tile, &refusal)) {
        KV_FUZZ_CHECK(tile.IsEmpty() && tile.width == 0 && tile.height == 0);
        KV_FUZZ_CHECK(refusal.problem != TileProblem::None && refusal.problem <= TileProblem::Damaged);
        return 0;
    }
    KV_FUZZ_CHECK(format != FIF_UNKNOWN && refusal.problem == TileProblem::None);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    KV_FUZZ_CHECK(PictureBytes::ClaimedSize(format, kept.data(), kept.size(), width, height));
    // A GIF's claim is the larger of its screen and its first picture.
    if (format == FIF_GIF)
        KV_FUZZ_CHECK(std::uint32_t(tile.width) <= width && std::uint32_t(tile.height) <= height);
    else
        KV_FUZZ_CHECK(std::uint32_t(tile.width) == width && std::uint32_t(tile.height) == height);
    KV_FUZZ_CHECK(tile.width <= int(PictureBytes::MaxTileSide) && tile.height <= int(PictureBytes::MaxTileSide));
    KV_FUZZ_CHECK(tile.pixels.size() == std::size_t(tile.width) * std::size_t(tile.height));
    return 0;
}
