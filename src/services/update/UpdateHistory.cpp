/*
 * Cuts a release history into dated entries and works out what a downloaded history has beyond the
 * built-in one. ParseHistory finds the date headings and fills a map sorted by date; BuildWhatsNew
 * parses both texts with it, drops the dates known already and joins the rest, newest first, up to
 * a line limit.
 */
#include "services/update/UpdateHistory.h"

#include <boost/regex.hpp>

#include <cwctype>
#include <vector>

namespace {

std::wstring Trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

void ParseHistory(const std::wstring& text, std::map<std::int64_t, std::wstring>& entries)
{
    entries.clear();
    static const boost::wregex heading(L"^[0-9]{4}[-_][0-9]{2}[-_][0-9]{2}.?\r\n");
    std::vector<std::size_t> starts;
    for (boost::wsregex_iterator it(text.begin(), text.end(), heading), end; it != end; ++it)
        starts.push_back(static_cast<std::size_t>(it->position()));
    // Bottom-up, so that of equal dates the topmost is stored last.
    for (std::size_t i = starts.size(); i-- > 0;) {
        const std::size_t start = starts[i];
        const std::size_t entryEnd = i + 1 < starts.size() ? starts[i + 1] : text.size();
        // Offsets 5 and 8 step over the separators: 2024-06-30 and 2024_06_30 both become
        // 20240630, so numeric order is date order. The pattern lets only digits through, which
        // stoll needs.
        const std::wstring digits = text.substr(start, 4) + text.substr(start + 5, 2) + text.substr(start + 8, 2);
        const std::int64_t key = std::stoll(digits);
        const std::size_t lineEnd = text.find(L'\n', start);
        const std::size_t bodyStart = lineEnd == std::wstring::npos ? entryEnd : lineEnd + 1;
        entries[key] = bodyStart < entryEnd ? Trim(text.substr(bodyStart, entryEnd - bodyStart)) : std::wstring();
    }
}

bool BuildWhatsNew(const std::wstring& builtIn, const std::wstring& downloaded, unsigned maxLines, std::wstring& out)
{
    std::map<std::int64_t, std::wstring> known;
    std::map<std::int64_t, std::wstring> fresh;
    ParseHistory(builtIn, known);
    ParseHistory(downloaded, fresh);
    // Dates alone are compared: new text under a known date is not reported.
    for (const auto& entry : known)
        fresh.erase(entry.first);
    out.clear();
    unsigned lines = 0;
    std::size_t appended = 0;
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        const std::wstring& entry = it->second;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            if (entry[i] == L'\n')
                ++lines;
            // With maxLines 2, a three-line entry is cut at its second line break and keeps two
            // lines. The cut entry counts among the remaining ones, since appended rises only
            // after a whole entry.
            if (maxLines != 0 && lines >= maxLines) {
                out += entry.substr(0, i) + L"\n... and " + std::to_wstring(fresh.size() - appended) +
                    L" more improvements.\n";
                return true;
            }
        }
        out += entry + L"\n";
        ++lines;
        ++appended;
        // The line break after an entry may reach the limit: the next entry
        // is then cut at its first character.
    }
    while (!out.empty() && std::iswspace(static_cast<wint_t>(out.back())))
        out.pop_back();
    // Entries with empty bodies leave only line breaks, which were just stripped, so they give
    // false.
    return !out.empty();
}
