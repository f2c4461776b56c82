// WebP tiles through libwebp: still pictures, lossy or lossless, with or
// without alpha, and the first frame of an animation on its canvas. Each is
// decoded straight into the tile, in one call of the library: its sides are
// checked and its work and memory taken before the call.
#include "platform/decoder/TileDecoders.h"

#include <bit>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace {

constexpr bool LittleEndian = std::endian::native == std::endian::little;

struct DeleteDemux {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct ReleaseIterator {
    void operator()(WebPIterator* iterator) const { WebPDemuxReleaseIterator(iterator); }
};

// The buffers the library holds beside the picture it writes: a lossless
// picture's pixels of 32 bits (and some rows of them more), a lossy one's
// alpha plane of a byte a pixel and, for an alpha plane coded losslessly,
// its pixels of a byte; a lossy picture's own rows are a few.
std::uint64_t DecoderBytes(const WebPBitstreamFeatures& features)
{
    const auto width = static_cast<std::uint64_t>(features.width);
    const auto pixels = width * static_cast<std::uint64_t>(features.height);
    if (features.format == 2) // lossless
        return 4 * (pixels + 17 * width);
    return features.has_alpha ? 2 * pixels : 0;
}

// Decodes a still picture (or a frame's) of these bytes into the tile's
// rows from (left, top); its sides were checked against the tile's. The
// pixels the picture does not cover stay as they are.
bool DecodeInto(const std::uint8_t* data, std::size_t size, int left, int top, TileWork& work, TileCanvas& image)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    const VP8StatusCode status = WebPGetFeatures(data, size, &config.input);
    const WebPBitstreamFeatures& features = config.input;
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        work.Refuse(TileProblem::Cut);
    if (status != VP8_STATUS_OK || features.has_animation || features.width <= 0 || features.height <= 0 ||
        left < 0 || top < 0 || features.width > image.width - left || features.height > image.height - top)
        return false;
    const auto width = static_cast<std::size_t>(features.width);
    const auto height = static_cast<std::size_t>(features.height);
    // The decoder's work is a pass over the picture, lossy or lossless.
    if (!work.Hold(DecoderBytes(features)) || !work.Take(std::uint64_t{width} * height))
        return false;
    const auto stride = static_cast<std::size_t>(image.width);
    std::uint32_t* const first = image.pixels + static_cast<std::size_t>(top) * stride + left;
    // Without alpha in the picture the decoder writes it opaque.
    config.output.colorspace = LittleEndian ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(first);
    config.output.u.RGBA.stride = static_cast<int>(stride * 4);
    config.output.u.RGBA.size = ((height - 1) * stride + width) * 4;
    const VP8StatusCode decoded = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded == VP8_STATUS_NOT_ENOUGH_DATA)
        work.Refuse(TileProblem::Cut);
    // The tables of its prefix codes, which it builds before the first row,
    // took more than the worker's address space.
    if (decoded == VP8_STATUS_OUT_OF_MEMORY)
        work.Refuse(TileProblem::TooMuchMemory);
    return decoded == VP8_STATUS_OK && config.output.width == features.width &&
           config.output.height == features.height;
}

// The first frame of an animation where it stands on its canvas, the rest
// of the canvas transparent, as the animation starts: the tile is the
// canvas, the frame is decoded into it.
bool DecodeFirstFrame(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    const WebPData bytes{data, size};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const std::unique_ptr<WebPDemuxer, DeleteDemux> demux(WebPDemuxPartial(&bytes, &state));
    if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER)
        work.Refuse(TileProblem::Cut);
    if (demux == nullptr || state < WEBP_DEMUX_PARSED_HEADER)
        return false;
    const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    if (!work.Allocate(image, width, height))
        return false;
    WebPIterator frame{};
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
        if (state != WEBP_DEMUX_DONE)
            work.Refuse(TileProblem::Cut);
        return false;
    }
    const std::unique_ptr<WebPIterator, ReleaseIterator> release(&frame);
    if (!frame.complete) {
        work.Refuse(TileProblem::Cut);
        return false;
    }
    return DecodeInto(frame.fragment.bytes, frame.fragment.size, frame.x_offset, frame.y_offset, work, image);
}

} // namespace

bool DecodeWebpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        work.Refuse(TileProblem::Cut);
    if (status != VP8_STATUS_OK)
        return false;
    if (features.has_animation)
        return DecodeFirstFrame(data, size, work, image);
    if (features.width <= 0 || features.height <= 0 ||
        !work.Allocate(image, static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height)))
        return false;
    return DecodeInto(data, size, 0, 0, work, image);
}
