#pragma once

#include <FreeImage.h>

// The image library, loaded when an image first needs it rather than when
// the program starts: a program that reads no photo and encodes no picture,
// or a run over an empty folder, never pays for loading it and the many
// libraries it pulls in. The functions the program calls, taken from the
// loaded library. Reading picture files is not among them: the library
// reads those in the picture decoder's process only (PictureChild); here it
// encodes, converts and turns pixels the program holds.
class FreeImageLibrary {
public:
    // The file loaded, for messages that say it is missing.
    static constexpr const char* FileName = "libfreeimage.so.3";

    // The library, loaded on the first call (from any thread); null when it
    // cannot be loaded or lacks a function.
    static const FreeImageLibrary* Get();

    decltype(&FreeImage_Unload) unload = nullptr;
    // Bitmaps over pixels the decoder filled, and headers without pixels.
    decltype(&FreeImage_ConvertFromRawBitsEx) convertFromRawBitsEx = nullptr;
    // FreeImage_AllocateHeaderT (exported, not declared by every FreeImage.h).
    using AllocateHeaderT = FIBITMAP*(DLL_CALLCONV*)(BOOL headerOnly, FREE_IMAGE_TYPE type, int width, int height,
                                                      int bpp, unsigned redMask, unsigned greenMask, unsigned blueMask);
    AllocateHeaderT allocateHeaderT = nullptr;
    // Encoding pictures in memory, in the format a file's name tells.
    decltype(&FreeImage_GetFIFFromFilename) getFIFFromFilename = nullptr;
    decltype(&FreeImage_ConvertFromRawBits) convertFromRawBits = nullptr;
    decltype(&FreeImage_ConvertTo24Bits) convertTo24Bits = nullptr;
    decltype(&FreeImage_OpenMemory) openMemory = nullptr;
    decltype(&FreeImage_SaveToMemory) saveToMemory = nullptr;
    decltype(&FreeImage_AcquireMemory) acquireMemory = nullptr;
    decltype(&FreeImage_CloseMemory) closeMemory = nullptr;
    // Pictures opened for calibration: their pixels and palette, colour
    // reduction (Wu) and rotation.
    decltype(&FreeImage_GetBPP) getBPP = nullptr;
    decltype(&FreeImage_GetWidth) getWidth = nullptr;
    decltype(&FreeImage_GetHeight) getHeight = nullptr;
    decltype(&FreeImage_GetScanLine) getScanLine = nullptr;
    decltype(&FreeImage_GetPalette) getPalette = nullptr;
    decltype(&FreeImage_GetColorsUsed) getColorsUsed = nullptr;
    decltype(&FreeImage_ColorQuantize) colorQuantize = nullptr;
    decltype(&FreeImage_Rotate) rotate = nullptr;
    // Reducing colours with a palette given or reserved (Wu's quantiser).
    decltype(&FreeImage_ColorQuantizeEx) colorQuantizeEx = nullptr;

private:
    FreeImageLibrary() = default;
    bool Load();
};
