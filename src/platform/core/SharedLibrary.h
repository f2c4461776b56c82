#pragma once

#include <dlfcn.h>

// Libraries loaded when first needed rather than linked, so that starting
// the program does not pay for them: opened once and kept loaded for the
// rest of the run.

// The library by its versioned file name, else by its development name;
// null when neither loads.
inline void* OpenSharedLibrary(const char* fileName, const char* developmentName)
{
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    return library ? library : ::dlopen(developmentName, RTLD_NOW | RTLD_LOCAL);
}

// Looks up a function of the library; false when it has none of that name.
template <class Function> bool ResolveSymbol(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}
