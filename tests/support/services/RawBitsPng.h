#pragma once

// Small PNG pictures for the tests of the tile client, written by the image
// library from raw bits.

#include "platform/core/FreeImageLibrary.h"

#include <string>

namespace kvtest {

// The PNG of a 24-bit picture given as rows of blue, green and red bytes,
// bottom row first, pitch bytes a row; empty when the image library is missing.
inline std::string RawBitsPng(BYTE* bits, int width, int height, int pitch)
{
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    if (library == nullptr)
        return {};
    FIBITMAP* bitmap = library->convertFromRawBits(bits, width, height, pitch, 24, FI_RGBA_RED_MASK,
                                                   FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    FIMEMORY* memory = library->openMemory(nullptr, 0);
    library->saveToMemory(FIF_PNG, bitmap, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    library->acquireMemory(memory, &data, &size);
    std::string png(reinterpret_cast<const char*>(data), size);
    library->closeMemory(memory);
    library->unload(bitmap);
    return png;
}

} // namespace kvtest
