// GIF tiles through giflib: the first picture, at its own size, its
// transparent colour (from the control block before it) with alpha 0.
#include "platform/decoder/TileDecoders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace {

struct GifBytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* bytes = static_cast<GifBytes*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), bytes->size - bytes->at);
    std::memcpy(out, bytes->data + bytes->at, n);
    bytes->at += n;
    return static_cast<int>(n);
}

struct CloseGif {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The colours of the picture: its own table, else the screen's, an index
// taken modulo the table's size (a power of two); without a table, the grey
// ramp of a fresh 8-bit picture.
std::array<std::uint32_t, 256> Palette(const ColorMapObject* map)
{
    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xFF000000u | i * 0x010101u;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0)
        return palette;
    const auto count = static_cast<std::size_t>(std::min(map->ColorCount, 256));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const GifColorType& c = map->Colors[i % count];
        palette[i] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
    }
    return palette;
}

// Notes a picture whose data ends before its last row as cut, and one the
// library had no memory for.
bool Failed(const GifFileType& gif, TileWork& work)
{
    if (gif.Error == D_GIF_ERR_READ_FAILED || gif.Error == D_GIF_ERR_EOF_TOO_SOON)
        work.Refuse(TileProblem::Cut);
    if (gif.Error == D_GIF_ERR_NOT_ENOUGH_MEM)
        work.Refuse(TileProblem::TooMuchMemory);
    return false;
}

} // namespace

bool DecodeGifTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    GifBytes bytes{data, size, 0};
    int error = 0;
    const std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&bytes, ReadBytes, &error));
    if (gif == nullptr)
        return false;
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return Failed(*gif, work);
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return Failed(*gif, work);
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return Failed(*gif, work);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return false; // the end, or no picture before it
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return Failed(*gif, work);
        break;
    }
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 ||
        !work.Allocate(image, static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height)))
        return false;
    std::array<std::uint32_t, 256> palette = Palette(desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap);
    if (transparent >= 0 && transparent < 256)
        palette[static_cast<std::size_t>(transparent)] &= 0x00FFFFFFu;
    const auto width = static_cast<std::size_t>(desc.Width);
    const auto height = static_cast<std::size_t>(desc.Height);
    std::vector<GifPixelType> line(width);
    // An interlaced picture comes in four passes: every eighth row from the
    // first, every eighth from the fifth, every fourth from the third, every
    // second from the second.
    static constexpr std::size_t Starts[] = {0, 4, 2, 1};
    static constexpr std::size_t Steps[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const std::size_t start = desc.Interlace ? Starts[pass] : 0;
        const std::size_t step = desc.Interlace ? Steps[pass] : 1;
        for (std::size_t y = start; y < height; y += step) {
            if (!work.Take(width))
                return false;
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                return Failed(*gif, work);
            std::uint32_t* target = &image.pixels[y * width];
            for (std::size_t x = 0; x < width; ++x)
                target[x] = palette[line[x]];
        }
    }
    return true;
}
