#include "services/tiles/TileImage.h"

#include "platform/core/FreeImageLibrary.h"

#include <climits>
#include <cstring>

namespace {

// The longest side of a tile we decode. A picture that claims more is
// refused from its header, before its pixels take any memory: a few bytes
// can claim a picture of gigabytes.
constexpr unsigned MaxSide = 1u << 14;

bool SideFits(unsigned width, unsigned height)
{
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
}

unsigned Word(const std::uint8_t* p)
{
    return p[0] | (unsigned{p[1]} << 8);
}

// A GIF's reader has no header-only mode: the sizes of its screen and of its
// first picture, read here. False for a GIF that ends before its first
// picture or claims too much.
bool GifSizeFits(const std::uint8_t* data, std::size_t size)
{
    // The screen may be given as 0 × 0; the picture's own size may not.
    if (size < 13 || Word(data + 6) > MaxSide || Word(data + 8) > MaxSide)
        return false;
    std::size_t at = 13;
    if (data[10] & 0x80)
        at += 3u * (2u << (data[10] & 7));
    while (at < size) {
        if (data[at] == 0x2C)
            return at + 9 <= size && SideFits(Word(data + at + 5), Word(data + at + 7));
        if (data[at] != 0x21)
            return false;
        // An extension: its label, then blocks to one of length 0.
        at += 2;
        while (at < size && data[at] != 0)
            at += 1u + data[at];
        ++at;
    }
    return false;
}

// True when the picture's header claims a size we decode.
bool HeaderSizeFits(const FreeImageLibrary& library, FREE_IMAGE_FORMAT format, const std::uint8_t* data,
                    std::size_t size)
{
    if (format == FIF_GIF)
        return GifSizeFits(data, size);
    // Formats whose reader cannot stop after the header are no map tiles.
    if (!library.fifSupportsNoPixels(format))
        return false;
    FIMEMORY* memory = library.openMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    if (memory == nullptr)
        return false;
    FIBITMAP* header = library.loadFromMemory(format, memory, FIF_LOAD_NOPIXELS);
    library.closeMemory(memory);
    if (header == nullptr)
        return false;
    const bool fits = SideFits(library.getWidth(header), library.getHeight(header));
    library.unload(header);
    return fits;
}

} // namespace

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image)
{
    image = TileImage();
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    if (library == nullptr || data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    FIMEMORY* memory = library->openMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    if (memory == nullptr)
        return false;
    FIBITMAP* bitmap = nullptr;
    const FREE_IMAGE_FORMAT format = library->getFileTypeFromMemory(memory, 0);
    if (format != FIF_UNKNOWN && library->fifSupportsReading(format) && HeaderSizeFits(*library, format, data, size))
        bitmap = library->loadFromMemory(format, memory, 0);
    library->closeMemory(memory);
    if (bitmap == nullptr)
        return false;
    // Pictures of 24 and 32 bits are copied as they stand; others are
    // converted first. A 24-bit row is BGR, completed here with an opaque
    // alpha as the library's own conversion does.
    const bool direct = library->getImageType(bitmap) == FIT_BITMAP &&
                        (library->getBPP(bitmap) == 24 || library->getBPP(bitmap) == 32);
    FIBITMAP* rgba = direct ? bitmap : library->convertTo32Bits(bitmap);
    if (!direct)
        library->unload(bitmap);
    if (rgba == nullptr)
        return false;
    const unsigned bpp = library->getBPP(rgba);
    const unsigned width = library->getWidth(rgba);
    const unsigned height = library->getHeight(rgba);
    const unsigned pitch = library->getPitch(rgba);
    const BYTE* bits = library->getBits(rgba);
    if (width == 0 || height == 0 || bits == nullptr || width > MaxSide || height > MaxSide) {
        library->unload(rgba);
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // The library keeps its rows bottom up, in the BGRA byte order of a
    // little-endian 0xAARRGGBB.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* row = bits + static_cast<std::size_t>(height - 1 - y) * pitch;
        std::uint32_t* target = &image.pixels[static_cast<std::size_t>(y) * width];
        if (bpp == 32) {
            std::memcpy(target, row, static_cast<std::size_t>(width) * 4);
            continue;
        }
        for (unsigned x = 0; x < width; ++x, row += 3)
            target[x] = 0xFF000000u | (std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0];
    }
    library->unload(rgba);
    return true;
}
