/*
 * Keeps the list of tile servers and turns it into one line of text and back. Commas separate the
 * fields, so Serialize escapes each title and URL and Parse splits at the commas before it
 * unescapes. A list equal to the built-in one, order included, is written as a single word.
 */
#include "raster/download/DownloadServerList.h"

namespace {

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    // The search resumes behind the inserted text; otherwise replacing "%" by "%25" would find its
    // own "%" again and never end.
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

const std::vector<DownloadServer>& DownloadServerList::Defaults()
{
    static const std::vector<DownloadServer> defaults = {
        {L"Google Maps (normal, EN)", L"http://mt.google.com/vt/lyrs=m&hl=en&x={{x}}&y={{y}}&z={{z}}"},
        {L"Google Maps (satellite, EN)", L"http://mt.google.com/vt/lyrs=s&hl=en&x={{x}}&y={{y}}&z={{z}}"},
        {L"Google Maps (hybrid, EN)", L"http://mt.google.com/vt/lyrs=y&hl=en&x={{x}}&y={{y}}&z={{z}}"},
        {L"Google Maps (terrain, EN)", L"http://mt.google.com/vt/lyrs=p&hl=en&x={{x}}&y={{y}}&z={{z}}"},
    };
    return defaults;
}

bool DownloadServerList::Parse(const wchar_t* text)
{
    // A view must not be built from null.
    if (!text)
        return false;
    const std::wstring_view all(text);
    if (all == L"default") {
        SetDefaults();
        return true;
    }
    servers_.clear();
    std::size_t at = 0;
    while (at < all.size()) {
        // No comma found counts as the end of the text. A last URL may therefore lack its comma:
        // "a,b" gives one server, while "a,b,c" drops the lone title "c".
        const std::size_t titleEnd = std::min(all.find(L',', at), all.size());
        if (titleEnd == all.size())
            break; // a last field without its comma
        const std::size_t urlStart = titleEnd + 1;
        const std::size_t urlEnd = std::min(all.find(L',', urlStart), all.size());
        servers_.push_back(
            {Unescape(all.substr(at, titleEnd - at)), Unescape(all.substr(urlStart, urlEnd - urlStart))});
        at = urlEnd + 1;
    }
    return true;
}

bool DownloadServerList::IsDefault() const
{
    return servers_ == Defaults();
}

std::wstring DownloadServerList::Serialize() const
{
    if (IsDefault())
        return L"default";
    std::wstring text;
    for (const DownloadServer& server : servers_) {
        text += Escape(server.title);
        text += L',';
        text += Escape(server.url);
        text += L',';
    }
    return text;
}

void DownloadServerList::SetDefaults()
{
    servers_ = Defaults();
}

std::size_t DownloadServerList::Add(const DownloadServer& server)
{
    servers_.push_back(server);
    return servers_.size() - 1;
}

std::wstring DownloadServerList::Escape(std::wstring_view text)
{
    std::wstring out(text);
    // The percent sign goes first, or the "%" of a new "%2C" would be escaped again: "a,5%"
    // becomes "a,5%25", then "a%2C5%25".
    ReplaceAll(out, L"%", L"%25");
    ReplaceAll(out, L",", L"%2C");
    return out;
}

std::wstring DownloadServerList::Unescape(std::wstring_view text)
{
    std::wstring out(text);
    // The reverse order of Escape: decoding "%25" first would turn "%252C", which stands for the
    // literal "%2C", into a comma.
    ReplaceAll(out, L"%2C", L",");
    ReplaceAll(out, L"%25", L"%");
    return out;
}
