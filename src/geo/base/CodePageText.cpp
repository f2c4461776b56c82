#include "geo/base/CodePageText.h"

#include "geo/base/TextConvert.h"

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
        const std::string name = codePage == 1252 ? "WINDOWS-1252" : "CP" + std::to_string(codePage);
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
    text.clear();
    if (codePage == 0)
        codePage = 1252;
    if (codePage == 65001) {
        text = Utf8ToWide(bytes);
        return true;
    }
    thread_local CachedConverter converter;
    iconv_t cd = converter.Get(codePage);
    if (!converter.IsOpen())
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (bytes.empty())
        return true;
    // No code page of the converter makes more than one character of a byte.
    std::wstring out(bytes.size(), L'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < sizeof(wchar_t))
            break;  // keep what was converted
        // An undefined byte, or a multi-byte sequence cut off at the end. The
        // five bytes Windows-1252 leaves open keep their value, as in the
        // ANSI conversion.
        const wchar_t c = codePage == 1252 ? static_cast<wchar_t>(static_cast<unsigned char>(*in)) : 0xFFFD;
        std::copy_n(reinterpret_cast<const char*>(&c), sizeof(wchar_t), outPtr);
        outPtr += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    text = std::move(out);
    return true;
}
