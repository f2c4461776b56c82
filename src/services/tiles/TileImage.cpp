#include "services/tiles/TileImage.h"

#include "platform/core/FreeImageLibrary.h"

#include <climits>
#include <cstring>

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
    if (format != FIF_UNKNOWN && library->fifSupportsReading(format))
        bitmap = library->loadFromMemory(format, memory, 0);
    library->closeMemory(memory);
    if (bitmap == nullptr)
        return false;
    FIBITMAP* rgba = library->convertTo32Bits(bitmap);
    library->unload(bitmap);
    if (rgba == nullptr)
        return false;
    const unsigned width = library->getWidth(rgba);
    const unsigned height = library->getHeight(rgba);
    const unsigned pitch = library->getPitch(rgba);
    const BYTE* bits = library->getBits(rgba);
    if (width == 0 || height == 0 || bits == nullptr || width > 1u << 14 || height > 1u << 14) {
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
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * width], row, static_cast<std::size_t>(width) * 4);
    }
    library->unload(rgba);
    return true;
}
