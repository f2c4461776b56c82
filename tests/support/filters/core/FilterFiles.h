#pragma once

#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kvtest {

// A fresh temporary folder with the names the filter tests use.
class FilterDir : public TempFolder {
public:
    FilterDir() : TempFolder("kv-filters") {}

    std::string File(std::string_view name) const { return Path(name); }
    std::wstring WideFile(std::string_view name) const { return Utf8ToWide(File(name)); }
};

} // namespace kvtest
