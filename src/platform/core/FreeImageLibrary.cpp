/*
 * Loads FreeImage on first use and fills a table with the functions the program calls. Get keeps
 * the first outcome for the whole run: either the complete table or null, without a second
 * attempt.
 */
#include "platform/core/FreeImageLibrary.h"

#include "platform/core/SharedLibrary.h"

const FreeImageLibrary* FreeImageLibrary::Get()
{
    static const FreeImageLibrary* const library = [] {
        // Both statics are set up under the same one-time initialisation, so other threads wait
        // until Load has finished and never see a half-filled table.
        static FreeImageLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool FreeImageLibrary::Load()
{
    // Kept loaded for the rest of the run. The library initialises itself
    // when it is loaded; a program that linked it gets the same copy.
    void* library = OpenSharedLibrary(FileName, "libfreeimage.so");
    if (!library)
        return false;
    // Functions are found by name alone, which checks no signature: each member's declared type
    // has to match the library's function. One missing name fails the whole load, so adding a
    // function here also makes it a requirement for those who use only the others.
    return ResolveSymbol(library, "FreeImage_Unload", unload) &&
           ResolveSymbol(library, "FreeImage_ConvertFromRawBitsEx", convertFromRawBitsEx) &&
           ResolveSymbol(library, "FreeImage_AllocateHeaderT", allocateHeaderT) &&
           ResolveSymbol(library, "FreeImage_ConvertFromRawBits", convertFromRawBits) &&
           ResolveSymbol(library, "FreeImage_GetFIFFromFilename", getFIFFromFilename) &&
           ResolveSymbol(library, "FreeImage_ConvertTo24Bits", convertTo24Bits) &&
           ResolveSymbol(library, "FreeImage_OpenMemory", openMemory) &&
           ResolveSymbol(library, "FreeImage_SaveToMemory", saveToMemory) &&
           ResolveSymbol(library, "FreeImage_AcquireMemory", acquireMemory) &&
           ResolveSymbol(library, "FreeImage_CloseMemory", closeMemory) &&
           ResolveSymbol(library, "FreeImage_GetBPP", getBPP) &&
           ResolveSymbol(library, "FreeImage_GetWidth", getWidth) &&
           ResolveSymbol(library, "FreeImage_GetHeight", getHeight) &&
           ResolveSymbol(library, "FreeImage_GetScanLine", getScanLine) &&
           ResolveSymbol(library, "FreeImage_GetPalette", getPalette) &&
           ResolveSymbol(library, "FreeImage_GetColorsUsed", getColorsUsed) &&
           ResolveSymbol(library, "FreeImage_ColorQuantize", colorQuantize) &&
           ResolveSymbol(library, "FreeImage_Rotate", rotate) &&
           ResolveSymbol(library, "FreeImage_ColorQuantizeEx", colorQuantizeEx);
}
