#include "services/tiles/TileImage.h"

#include "platform/core/PictureBytes.h"
#include "services/tiles/TileDecoders.h"

#include <climits>
#include <vector>

namespace {

// The decoder of each format tile servers send.
struct TileDecoder {
    FREE_IMAGE_FORMAT format;
    bool (*decode)(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image);
};

constexpr TileDecoder Decoders[] = {
    {FIF_PNG, DecodePngTile}, {FIF_JPEG, DecodeJpegTile}, {FIF_GIF, DecodeGifTile},
    {FIF_WEBP, DecodeWebpTile}, {FIF_BMP, DecodeBmpTile},
};

} // namespace

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image)
{
    TileWork work(PictureBytes::PixelBudget(size));
    return DecodeTileImage(data, size, work, image);
}

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image)
{
    image = TileImage();
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    // Only a picture of the formats tile servers send, whose header claims
    // no more pixels than its bytes can hold; a JPEG's and a WebP's metadata
    // is dropped before the decoder sees it, other formats are read as they
    // came.
    const FREE_IMAGE_FORMAT format = PictureBytes::WebPictureFormat(data, size);
    if (format == FIF_UNKNOWN)
        return false;
    std::vector<std::uint8_t> bytes;
    if (PictureBytes::DropsMetadataOf(format)) {
        bytes = PictureBytes::WithoutMetadata(format, data, size);
        if (bytes.empty())
            return false;
        data = bytes.data();
        size = bytes.size();
    }
    for (const TileDecoder& decoder : Decoders) {
        if (decoder.format != format)
            continue;
        if (decoder.decode(data, size, work, image) && !image.pixels.empty())
            return true;
        break;
    }
    image = TileImage();
    return false;
}
