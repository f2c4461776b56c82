#include "services/tiles/TileImage.h"

#include "platform/core/FreeImageLibrary.h"
#include "platform/core/PictureBytes.h"

#include <climits>
#include <cstring>
#include <vector>

bool DecodeTileImage(const std::uint8_t* data, std::size_t size, TileImage& image)
{
    image = TileImage();
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    if (library == nullptr || data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    // Only a picture of the formats tile servers send, whose header claims
    // no more pixels than its bytes can hold, without the metadata the
    // library would walk on its own. The library is told the format: it
    // never guesses one from the content.
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    std::vector<std::uint8_t> bytes;
    if (!PictureBytes::WebPicture(data, size, format, bytes) || !library->fifSupportsReading(format))
        return false;
    FIMEMORY* memory = library->openMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (memory == nullptr)
        return false;
    FIBITMAP* bitmap = library->loadFromMemory(format, memory, 0);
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
    if (width == 0 || height == 0 || bits == nullptr || width > PictureBytes::MaxSide || height > PictureBytes::MaxSide) {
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
