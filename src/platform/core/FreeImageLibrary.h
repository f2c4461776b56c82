#pragma once

#include <FreeImage.h>

// The image library, loaded when an image first needs it rather than when
// the program starts: a program that reads no photo and encodes no picture,
// or a run over an empty folder, never pays for loading it and the many
// libraries it pulls in. The functions the program calls, taken from the
// loaded library.
class FreeImageLibrary {
public:
    // The file loaded, for messages that say it is missing.
    static constexpr const char* FileName = "libfreeimage.so.3";

    // The library, loaded on the first call (from any thread); null when it
    // cannot be loaded or lacks a function.
    static const FreeImageLibrary* Get();

    // Reading photos.
    decltype(&FreeImage_GetFileTypeFromHandle) getFileTypeFromHandle = nullptr;
    decltype(&FreeImage_GetFIFFromFilename) getFIFFromFilename = nullptr;
    decltype(&FreeImage_FIFSupportsReading) fifSupportsReading = nullptr;
    decltype(&FreeImage_LoadFromHandle) loadFromHandle = nullptr;
    decltype(&FreeImage_Unload) unload = nullptr;
    // Encoding pictures in memory.
    decltype(&FreeImage_ConvertFromRawBits) convertFromRawBits = nullptr;
    decltype(&FreeImage_ConvertTo24Bits) convertTo24Bits = nullptr;
    decltype(&FreeImage_OpenMemory) openMemory = nullptr;
    decltype(&FreeImage_SaveToMemory) saveToMemory = nullptr;
    decltype(&FreeImage_AcquireMemory) acquireMemory = nullptr;
    decltype(&FreeImage_CloseMemory) closeMemory = nullptr;

private:
    FreeImageLibrary() = default;
    bool Load();
};
