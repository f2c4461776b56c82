#include "platform/decoder/TileDecode.h"

#include "platform/decoder/TileDecoders.h"
#include "platform/picturebytes/PictureBytes.h"

#include <cerrno>

namespace {

// The decoder of each format tile servers send.
struct TileDecoder {
    FREE_IMAGE_FORMAT format;
    bool (*decode)(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& canvas);
};

constexpr TileDecoder Decoders[] = {
    {FIF_PNG, DecodePngTile}, {FIF_JPEG, DecodeJpegTile}, {FIF_GIF, DecodeGifTile},
    {FIF_WEBP, DecodeWebpTile}, {FIF_BMP, DecodeBmpTile},
};

} // namespace

bool DecodeTile(std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& canvas, TileRefusal& refusal)
{
    canvas.Clear();
    refusal = TileRefusal();
    const FREE_IMAGE_FORMAT format = PictureBytes::WebFormat(data, size);
    const TileDecoder* decoder = nullptr;
    for (const TileDecoder& row : Decoders)
        if (row.format == format)
            decoder = &row;
    if (decoder == nullptr) {
        refusal.problem = TileProblem::NotAPicture;
        return false;
    }
    if (PictureBytes::DropsMetadataOf(format))
        size = PictureBytes::DropMetadata(format, data, size);
    if (!PictureBytes::ClaimedSize(format, data, size, refusal.width, refusal.height) || refusal.width == 0 ||
        refusal.height == 0) {
        refusal.problem = TileProblem::Damaged;
        return false;
    }
    if (!TileWork::Fits(refusal.width, refusal.height)) {
        refusal.problem = TileProblem::TooLarge;
        return false;
    }
    // An allocation that failed inside a library (within the worker's
    // address space) leaves its ENOMEM behind, whatever error the library
    // makes of it: libwebp calls the tables it had no memory for a damaged
    // bitstream.
    errno = 0;
    if (decoder->decode(data, size, work, canvas) && !canvas.IsEmpty()) {
        refusal = TileRefusal();
        return true;
    }
    const bool noMemory = errno == ENOMEM;
    canvas.Clear();
    refusal.problem = work.Problem() != TileProblem::None ? work.Problem()
                      : noMemory                          ? TileProblem::TooMuchMemory
                                                          : TileProblem::Damaged;
    return false;
}
