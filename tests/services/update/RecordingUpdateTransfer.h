#pragma once

// A test-only update transfer: the program's libcurl transfer, keeping the
// options every fetch was given (proxy, credentials, time-out).

#include "services/update/CurlUpdateTransfer.h"

#include <string>
#include <vector>

class RecordingUpdateTransfer : public IUpdateTransfer {
public:
    RecordingUpdateTransfer(const std::wstring& caBundle, std::vector<Options>& fetched)
        : m_curl(caBundle), m_fetched(fetched)
    {
    }

    Result Fetch(const std::string& url, const Options& options, const Writer& writer,
        const Progress& progress) override
    {
        m_fetched.push_back(options);
        return m_curl.Fetch(url, options, writer, progress);
    }

private:
    CurlUpdateTransfer m_curl;
    std::vector<Options>& m_fetched;
};
