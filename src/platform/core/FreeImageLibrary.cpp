#include "platform/core/FreeImageLibrary.h"

#include <dlfcn.h>

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

const FreeImageLibrary* FreeImageLibrary::Get()
{
    static const FreeImageLibrary* const library = [] {
        static FreeImageLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool FreeImageLibrary::Load()
{
    // Kept loaded for the rest of the run. The library initialises itself
    // when it is loaded; a program that linked it gets the same copy.
    void* library = ::dlopen(FileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        library = ::dlopen("libfreeimage.so", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    return Resolve(library, "FreeImage_GetFileTypeFromHandle", getFileTypeFromHandle) &&
           Resolve(library, "FreeImage_GetFIFFromFilename", getFIFFromFilename) &&
           Resolve(library, "FreeImage_FIFSupportsReading", fifSupportsReading) &&
           Resolve(library, "FreeImage_LoadFromHandle", loadFromHandle) &&
           Resolve(library, "FreeImage_Unload", unload) &&
           Resolve(library, "FreeImage_ConvertFromRawBits", convertFromRawBits) &&
           Resolve(library, "FreeImage_ConvertTo24Bits", convertTo24Bits) &&
           Resolve(library, "FreeImage_OpenMemory", openMemory) &&
           Resolve(library, "FreeImage_SaveToMemory", saveToMemory) &&
           Resolve(library, "FreeImage_AcquireMemory", acquireMemory) &&
           Resolve(library, "FreeImage_CloseMemory", closeMemory) &&
           Resolve(library, "FreeImage_GetFileType", getFileType) &&
           Resolve(library, "FreeImage_Load", load) &&
           Resolve(library, "FreeImage_GetImageType", getImageType) &&
           Resolve(library, "FreeImage_GetBPP", getBPP) &&
           Resolve(library, "FreeImage_GetWidth", getWidth) &&
           Resolve(library, "FreeImage_GetHeight", getHeight) &&
           Resolve(library, "FreeImage_GetScanLine", getScanLine) &&
           Resolve(library, "FreeImage_GetPalette", getPalette) &&
           Resolve(library, "FreeImage_GetColorsUsed", getColorsUsed) &&
           Resolve(library, "FreeImage_ConvertTo32Bits", convertTo32Bits) &&
           Resolve(library, "FreeImage_ConvertToStandardType", convertToStandardType) &&
           Resolve(library, "FreeImage_ColorQuantize", colorQuantize) &&
           Resolve(library, "FreeImage_Rotate", rotate) &&
           Resolve(library, "FreeImage_ColorQuantizeEx", colorQuantizeEx) &&
           Resolve(library, "FreeImage_GetFileTypeFromMemory", getFileTypeFromMemory) &&
           Resolve(library, "FreeImage_LoadFromMemory", loadFromMemory) &&
           Resolve(library, "FreeImage_GetPitch", getPitch) &&
           Resolve(library, "FreeImage_GetBits", getBits);
}
