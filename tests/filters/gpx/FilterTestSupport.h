#pragma once

#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kvtest {

// A fresh folder below the system's temporary folder, removed with its
// content, with the names the filter tests use.
class TempDir : public TempFolder {
public:
    TempDir() : TempFolder("kv-filters") {}

    std::string File(std::string_view name) const { return Path(name); }
    std::wstring WideFile(std::string_view name) const { return Utf8ToWide(File(name)); }
};

inline void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

} // namespace kvtest
