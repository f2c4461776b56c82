#include "platform/core/CurlLibrary.h"

#include <dlfcn.h>

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CurlLibrary* CurlLibrary::Get()
{
    // A function-local static is initialised once, thread-safe.
    static const CurlLibrary* const library = [] {
        static CurlLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool CurlLibrary::Load()
{
    // Kept loaded for the rest of the run.
    void* library = ::dlopen(FileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        library = ::dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    const bool resolved = Resolve(library, "curl_global_init", globalInit) &&
                          Resolve(library, "curl_easy_init", easyInit) &&
                          Resolve(library, "curl_easy_setopt", easySetopt) &&
                          Resolve(library, "curl_easy_perform", easyPerform) &&
                          Resolve(library, "curl_easy_getinfo", easyGetinfo) &&
                          Resolve(library, "curl_easy_cleanup", easyCleanup) &&
                          Resolve(library, "curl_slist_append", slistAppend) &&
                          Resolve(library, "curl_slist_free_all", slistFreeAll) &&
                          Resolve(library, "curl_easy_reset", easyReset) &&
                          Resolve(library, "curl_multi_init", multiInit) &&
                          Resolve(library, "curl_multi_add_handle", multiAddHandle) &&
                          Resolve(library, "curl_multi_remove_handle", multiRemoveHandle) &&
                          Resolve(library, "curl_multi_perform", multiPerform) &&
                          Resolve(library, "curl_multi_poll", multiPoll) &&
                          Resolve(library, "curl_multi_info_read", multiInfoRead) &&
                          Resolve(library, "curl_multi_cleanup", multiCleanup);
    return resolved && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
