#pragma once

#include "services/update/UpdateTransfer.h"

#include <curl/curl.h>

#include <string>

// The self-update's transfer over libcurl, prepared like every web request
// (SetCommonCurlOptions: failure on HTTP 400 and above, redirects, user
// agent, certificate checks against the system's store or a certificate
// file). One easy handle and one multi handle serve every transfer of the
// object in turn, so the checksum and the program file, or the version and
// the history, share the connection. While a transfer runs the calling
// thread sleeps in curl_multi_poll until the network has something for it,
// at most 100 ms, and tells the progress after every wake-up: a slow
// download neither spins a core nor leaves the caller without progress.
class CurlUpdateTransfer : public IUpdateTransfer {
public:
    // caBundle: a certificate file (PEM) that replaces the system's store;
    // empty: the system's store.
    explicit CurlUpdateTransfer(const std::wstring& caBundle = {});
    ~CurlUpdateTransfer() override;
    CurlUpdateTransfer(const CurlUpdateTransfer&) = delete;
    CurlUpdateTransfer& operator=(const CurlUpdateTransfer&) = delete;

    Result Fetch(const std::string& url, const Options& options, const Writer& writer,
        const Progress& progress) override;

    // The longest sleep between two progress calls.
    static constexpr int PollMs = 100;

private:
    std::string m_caBundle;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
};

// Drives the transfers of a multi handle as far as they go without waiting:
// -1 when libcurl failed or the transfer ended with an error, 0 while it
// runs, 1 when it finished successfully.
int PumpMultiTransfer(CURLM* multi);
