/*
 * Holds one byte string per clipboard format in a public map that tests can fill or inspect
 * directly. Writing stores the same bytes under each given format and drops earlier contents
 * unless appending; reading an absent format fails and leaves the caller's bytes alone.
 */
#pragma once

// A clipboard in memory that counts how it is used.

#include "app/doc/Clipboard.h"

#include <map>
#include <string>

namespace kvtest {

class FakeClipboard : public IDocClipboard {
public:
    std::map<ClipboardFormat, std::string> data;
    int writes = 0;
    int reads = 0;

    bool Write(const ClipboardFormatSet& formats, const std::string& bytes, bool append) override
    {
        ++writes;
        if (!append)
            data.clear();
        for (ClipboardFormat format : formats)
            data[format] = bytes;
        return true;
    }
    bool Read(ClipboardFormat format, std::string& bytes) override
    {
        // Counted before the lookup, so failed reads count too.
        ++reads;
        auto it = data.find(format);
        if (it == data.end())
            return false;
        bytes = it->second;
        return true;
    }

    ClipboardFormatSet Formats() const
    {
        ClipboardFormatSet formats;
        for (const auto& entry : data)
            formats.insert(entry.first);
        return formats;
    }
};

} // namespace kvtest
