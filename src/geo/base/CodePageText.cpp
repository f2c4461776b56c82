#include "geo/base/CodePageText.h"

#include "geo/base/TextConvert.h"
#include "platform/core/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

// The converter of one code page, opened on first use and kept for the thread.
class CachedConverter {
public:
    ~CachedConverter() { Reset(); }

    iconv_t Get(unsigned codePage)
    {
        if (IsOpen() && codePage == codePage_)
            return cd_;
        Reset();
        const std::string name = "CP" + std::to_string(codePage);
        cd_ = iconv_open("WCHAR_T", name.c_str());
        codePage_ = codePage;
        return cd_;
    }

    bool IsOpen() const { return cd_ != Invalid(); }

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    void Reset()
    {
        if (IsOpen())
            iconv_close(cd_);
        cd_ = Invalid();
    }

    iconv_t cd_ = Invalid();
    unsigned codePage_ = 0;
};

} // namespace

bool CodePageToWide(std::string_view bytes, unsigned codePage, std::wstring& text)
{
    // The text is built in place, so a caller that converts many short texts
    // into one string allocates only while its capacity grows.
    text.clear();
    if (codePage == 0)
        codePage = 1252;
    if (codePage == 65001) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t i = 0;
        while (i < bytes.size()) {
            char32_t value = 0;
            std::size_t invalid = 0;
            const std::size_t used = DecodeUtf8(p, bytes.size(), i, value, invalid);
            if (used == 0) {
                text.push_back(static_cast<wchar_t>(0xFFFD));
                i += invalid > 0 ? invalid : 1;
            } else {
                text.push_back(static_cast<wchar_t>(value));
                i += used;
            }
        }
        return true;
    }
    if (codePage == 1252)
        return AnsiToWide(bytes, text); // the code page of most maps
    thread_local CachedConverter converter;
    iconv_t cd = converter.Get(codePage);
    if (!converter.IsOpen())
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (bytes.empty())
        return true;
    // No code page of the converter makes more than one character of a byte.
    text.resize(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = reinterpret_cast<char*>(text.data());
    std::size_t outLeft = text.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < sizeof(wchar_t))
            break;  // keep what was converted
        // An undefined byte, or a multi-byte sequence cut off at the end.
        const wchar_t c = 0xFFFD;
        std::copy_n(reinterpret_cast<const char*>(&c), sizeof(wchar_t), outPtr);
        outPtr += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    text.resize(text.size() - outLeft / sizeof(wchar_t));
    return true;
}
