// WebP tiles through libwebp: still pictures, lossy or lossless, with or
// without alpha, and the first frame of an animation on its canvas.
#include "services/tiles/TileDecoders.h"

#include <bit>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace {

// The pixels are words 0xAARRGGBB. In memory that is the byte order B, G, R, A on a little-endian
// machine and A, R, G, B on a big-endian one, so the output mode has to follow the machine.
constexpr bool LittleEndian = std::endian::native == std::endian::little;

// Has the unique_ptr free the decoder through libwebp's own function on every way out.
struct DeleteAnimDecoder {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The first frame of an animation, drawn on the transparent canvas as the
// animation starts.
bool DecodeFirstFrame(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData bytes{data, size};
    // The decoder refers to the data without copying it, so data must stay valid until the decoder
    // is gone.
    const std::unique_ptr<WebPAnimDecoder, DeleteAnimDecoder> decoder(WebPAnimDecoderNew(&bytes, &options));
    WebPAnimInfo info;
    if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        !work.Fits(info.canvas_width, info.canvas_height) ||
        !work.Take(std::uint64_t{info.canvas_width} * info.canvas_height))
        return false;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas belongs to the decoder and goes with it, which is why the pixels are copied out
    // below.
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr)
        return false;
    image.width = static_cast<int>(info.canvas_width);
    image.height = static_cast<int>(info.canvas_height);
    image.pixels.resize(std::size_t{info.canvas_width} * info.canvas_height);
    // Shifts build the word from its value, so this works in either byte order: the bytes 10 20 30
    // FF (hex) become 0xFF302010.
    for (std::size_t i = 0; i < image.pixels.size(); ++i, canvas += 4)
        image.pixels[i] = (std::uint32_t{canvas[3]} << 24) | (std::uint32_t{canvas[2]} << 16) |
                          (std::uint32_t{canvas[1]} << 8) | canvas[0];
    return true;
}

} // namespace

bool DecodeWebpTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image)
{
    WebPDecoderConfig config;
    // Reads only the header, so the sides can be checked before memory is taken for the pixels.
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK)
        return false;
    const WebPBitstreamFeatures& features = config.input;
    if (features.has_animation)
        return DecodeFirstFrame(data, size, work, image);
    if (features.width <= 0 || features.height <= 0 ||
        !work.Fits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height)))
        return false;
    // The test for sides above zero comes first, since a negative int would turn into a huge size
    // here.
    const auto width = static_cast<std::size_t>(features.width);
    const auto height = static_cast<std::size_t>(features.height);
    // The decoder's work is a pass over the picture, lossy or lossless.
    if (!work.Take(std::uint64_t{width} * height))
        return false;
    image.width = features.width;
    image.height = features.height;
    image.pixels.resize(width * height);
    // Without alpha in the picture the decoder writes it opaque.
    config.output.colorspace = LittleEndian ? MODE_BGRA : MODE_ARGB;
    // The decoder writes straight into image.pixels, so the vector must not be resized until the
    // decode is over. A row of 256 pixels gives a stride of 1024 bytes.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(image.pixels.data());
    config.output.u.RGBA.stride = static_cast<int>(width * 4);
    config.output.u.RGBA.size = width * height * 4;
    const bool decoded = WebPDecode(data, size, &config) == VP8_STATUS_OK;
    // Called after a failed decode too. It leaves image.pixels alone, because that memory is
    // marked external.
    WebPFreeDecBuffer(&config.output);
    return decoded && config.output.width == features.width && config.output.height == features.height;
}
