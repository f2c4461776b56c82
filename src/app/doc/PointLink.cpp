#include "app/doc/PointLink.h"

#include "geo/base/TextConvert.h"
#include "platform/core/WebAddress.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <string_view>

namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i])
            return false;
    }
    return true;
}


// The bytes of a percent-encoded UTF-8 text; false for a broken escape or an
// encoded NUL.
bool PercentDecode(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = HexNibble(static_cast<unsigned char>(text[i + 1]));
        const int low = HexNibble(static_cast<unsigned char>(text[i + 2]));
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::wstring PercentEncodePath(std::string_view bytes)
{
    std::wstring encoded;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~' || u == '/') {
            encoded += static_cast<wchar_t>(u);
        } else {
            wchar_t escape[4];
            std::swprintf(escape, 4, L"%%%02X", u);
            encoded += escape;
        }
    }
    return encoded;
}

// A desktop launcher runs its Exec line when opened: refused by name and by content.
bool IsDesktopLauncher(const std::string& path)
{
    const std::string_view suffix = ".desktop";
    if (path.size() >= suffix.size()) {
        std::string end = path.substr(path.size() - suffix.size());
        std::transform(end.begin(), end.end(), end.begin(), [](char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
        if (end == suffix)
            return true;
    }
    std::ifstream file(path, std::ios::binary);
    std::string head(64, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return head.find("[Desktop Entry]") != std::string::npos;
}

// The local path of a file link: "file:///p", "file://localhost/p" or "file:/p".
bool FileLinkPath(const std::wstring& link, std::string& path)
{
    std::wstring_view rest = std::wstring_view(link).substr(5);
    if (rest.substr(0, 2) == L"//") {
        rest.remove_prefix(2);
        if (StartsWithNoCase(rest, L"localhost/"))
            rest.remove_prefix(9);
        else if (rest.empty() || rest.front() != L'/')
            return false; // another host
    }
    if (rest.empty() || rest.front() != L'/')
        return false; // a relative path means nothing here
    return PercentDecode(WideToUtf8(rest), path);
}

} // namespace

bool MakeShellLink(const std::wstring& link, std::wstring& url)
{
    if (link.empty())
        return false;
    if (StartsWithNoCase(link, L"www.")) {
        url = L"http://" + link;
        return true;
    }
    // Web and mail addresses pass the one check every link user shares;
    // ftp stays a point link's own.
    if (IsWebAddress(link) || StartsWithNoCase(link, L"ftp:")) {
        url = link;
        return true;
    }
    for (const wchar_t* scheme : {L"http:", L"https:", L"mailto:"}) {
        if (StartsWithNoCase(link, scheme))
            return false;
    }
    if (!StartsWithNoCase(link, L"file:"))
        return false;
    std::string path;
    if (!FileLinkPath(link, path))
        return false;
    // stat follows links: what counts is the file that would be opened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || IsDesktopLauncher(path))
        return false;
    url = L"file://" + PercentEncodePath(path);
    return true;
}
