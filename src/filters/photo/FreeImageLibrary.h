#pragma once

#include <FreeImage.h>

// The image library, loaded when a photo first needs it rather than when the
// program starts: a program that reads no photo, or a run over an empty
// folder, never pays for loading it and the many libraries it pulls in. The
// functions the photo filter calls, taken from the loaded library.
class FreeImageLibrary {
public:
    // The library, loaded on the first call (from any thread); null when it
    // cannot be loaded or lacks a function.
    static const FreeImageLibrary* Get();

    decltype(&FreeImage_GetFileTypeFromHandle) getFileTypeFromHandle = nullptr;
    decltype(&FreeImage_GetFIFFromFilename) getFIFFromFilename = nullptr;
    decltype(&FreeImage_FIFSupportsReading) fifSupportsReading = nullptr;
    decltype(&FreeImage_LoadFromHandle) loadFromHandle = nullptr;
    decltype(&FreeImage_Unload) unload = nullptr;

private:
    FreeImageLibrary() = default;
    bool Load();
};
