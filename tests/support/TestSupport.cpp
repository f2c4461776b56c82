#include "TestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kvtest {

std::string_view RequestedTestLocale()
{
    const char* name = std::getenv("KV_TEST_LOCALE");
    return name != nullptr ? name : "";
}

bool ApplyTestLocale()
{
    const std::string_view requested = RequestedTestLocale();
    if (requested.empty()) {
        std::setlocale(LC_ALL, "");
        return true;
    }
    const std::string name(requested);
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
        std::fprintf(stderr,
                     "The locale %s is not available on this machine; generate it "
                     "(locale-gen) before running the tests.\n",
                     name.c_str());
        return false;
    }
    return true;
}

std::filesystem::path TestDataPath(std::string_view relative)
{
    return std::filesystem::path(KV_TEST_SOURCE_DIR) / relative;
}

} // namespace kvtest
