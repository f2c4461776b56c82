/*
 * Loads libcurl on first use and hands out one shared table of its functions. Get runs Load once
 * and keeps the outcome, so a failed load is not tried again and later calls return null as well.
 */
#include "platform/core/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

const CurlLibrary* CurlLibrary::Get()
{
    // A function-local static is initialised once, thread-safe.
    static const CurlLibrary* const library = [] {
        // Static, so the pointer handed out stays valid after the lambda returns.
        static CurlLibrary loaded;
        return loaded.Load() ? &loaded : nullptr;
    }();
    return library;
}

bool CurlLibrary::Load()
{
    // Kept loaded for the rest of the run.
    void* library = OpenSharedLibrary(FileName, "libcurl.so");
    if (!library)
        return false;
    // The chain stops at the first function not found; the table is then never handed out, so
    // callers need not check single pointers.
    const bool resolved = ResolveSymbol(library, "curl_global_init", globalInit) &&
                          ResolveSymbol(library, "curl_easy_init", easyInit) &&
                          ResolveSymbol(library, "curl_easy_setopt", easySetopt) &&
                          ResolveSymbol(library, "curl_easy_perform", easyPerform) &&
                          ResolveSymbol(library, "curl_easy_getinfo", easyGetinfo) &&
                          ResolveSymbol(library, "curl_easy_cleanup", easyCleanup) &&
                          ResolveSymbol(library, "curl_slist_append", slistAppend) &&
                          ResolveSymbol(library, "curl_slist_free_all", slistFreeAll) &&
                          ResolveSymbol(library, "curl_easy_reset", easyReset) &&
                          ResolveSymbol(library, "curl_multi_init", multiInit) &&
                          ResolveSymbol(library, "curl_multi_add_handle", multiAddHandle) &&
                          ResolveSymbol(library, "curl_multi_remove_handle", multiRemoveHandle) &&
                          ResolveSymbol(library, "curl_multi_perform", multiPerform) &&
                          ResolveSymbol(library, "curl_multi_poll", multiPoll) &&
                          ResolveSymbol(library, "curl_multi_info_read", multiInfoRead) &&
                          ResolveSymbol(library, "curl_multi_cleanup", multiCleanup);
    // globalInit is called through the table, so it must come after the check that the functions
    // were resolved.
    return resolved && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
