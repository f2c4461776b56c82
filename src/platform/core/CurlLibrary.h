#pragma once

#include <curl/curl.h>

// The HTTP library, loaded when the first web request needs it rather than
// when the program starts: linked, it and the many libraries it pulls in
// would cost every start, also of the runs that ask no web service. The
// functions the web clients call, taken from the loaded library.
class CurlLibrary {
public:
    // The file loaded, for messages that say it is missing.
    static constexpr const char* FileName = "libcurl.so.4";

    // The library, loaded and globally initialised on the first call (from
    // any thread, once); null when it cannot be loaded, lacks a function or
    // fails its initialisation.
    static const CurlLibrary* Get();

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    // The multi interface, for transfers that wait for the network while
    // their caller keeps reporting progress.
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;

private:
    CurlLibrary() = default;
    bool Load();
};
