// WebP tiles through libwebp: still pictures, lossy or lossless, with or
// without alpha.
#include "services/tiles/TileDecoders.h"

#include <bit>

#include <webp/decode.h>

bool DecodeWebpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        return false;
    const WebPBitstreamFeatures& features = config.input;
    if (features.has_animation || features.width <= 0 || features.height <= 0 ||
        !work.Fits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height)))
        return false;
    const auto width = static_cast<std::size_t>(features.width);
    const auto height = static_cast<std::size_t>(features.height);
    // The decoder's work is a pass over the picture, lossy or lossless.
    if (!work.Take(std::uint64_t{width} * height))
        return false;
    image.width = features.width;
    image.height = features.height;
    image.pixels.resize(width * height);
    // Without alpha in the picture the decoder writes it opaque.
    config.output.colorspace = std::endian::native == std::endian::little ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(image.pixels.data());
    config.output.u.RGBA.stride = static_cast<int>(width * 4);
    config.output.u.RGBA.size = width * height * 4;
    const bool decoded = WebPDecode(data, size, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return decoded && config.output.width == features.width && config.output.height == features.height;
}
