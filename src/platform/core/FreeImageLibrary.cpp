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
           Resolve(library, "FreeImage_CloseMemory", closeMemory);
}
