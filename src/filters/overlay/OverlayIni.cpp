/*
 * Splits INI text into sections of key and value views and answers lookups in them. Parse takes
 * the text line by line through SplitLine, files each new section under its lower-case name and
 * then sorts its entries. Find goes through that index and GetString searches the sorted entries
 * by halving, so Lower and CompareNoCase must agree on which names are equal. GetInt and GetDouble
 * fetch the text with GetString and convert it without regard to the locale.
 */
#include "filters/overlay/OverlayIni.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

std::string_view OverlayIni::Trim(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes only A to Z; bytes above 127 stay as they are, so names in UTF-8 or a code page match
// only byte for byte outside ASCII.
std::string OverlayIni::Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

int OverlayIni::CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 127 sort behind ASCII whether or not the platform's char
        // is signed.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal up to the shorter length: the shorter text comes first, "Lat" before "Lat1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool OverlayIni::SplitLine(std::string_view line, bool& section, std::string_view& name, std::string_view& value)
{
    line = Trim(line);
    if (line.empty())
        return false;
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        section = true;
        // For "[Map]" close is 4 and the three characters from 1 are the name. Without a closing
        // bracket the rest of the line is the name; text behind a bracket is dropped.
        name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        value = {};
        return true;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    section = false;
    name = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    // At least two characters, so that a lone quote is not taken for both ends. Only one pair
    // goes, and blanks inside it stay, as trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

void OverlayIni::Parse(std::string_view text)
{
    sections_.clear();
    index_.clear();
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);

    Section* current = nullptr; // null before the first section and inside a repeated one
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Behind the last line this is one past the size, which ends the loop.
        start = end + 1;

        bool isSection = false;
        std::string_view name;
        std::string_view value;
        if (!SplitLine(line, isSection, name, value))
            continue;
        if (isSection) {
            // The index stored is the place the new section is about to take. For a name already
            // known, emplace changes nothing and the first section keeps its place.
            auto [it, added] = index_.emplace(Lower(name), sections_.size());
            if (added) {
                sections_.emplace_back();
                sections_.back().name = name;
                // Growing sections_ may move its elements, so this pointer holds only until the
                // next new section, whose header sets it again.
                current = &sections_.back();
            } else {
                current = nullptr;
            }
            continue;
        }
        if (!current)
            continue;
        current->entries.push_back({name, value});
        // Kept apart from the entries because the sort below loses the file order and these lines
        // do not.
        current->lines.push_back(Trim(line));
    }
    // Sorted once, looked up by halving; a stable sort keeps the first of
    // repeated keys in front.
    for (Section& section : sections_) {
        std::stable_sort(section.entries.begin(), section.entries.end(),
                         [](const Entry& a, const Entry& b) { return CompareNoCase(a.key, b.key) < 0; });
    }
}

// The pointer leads into sections_ and holds until the next Parse.
const OverlayIni::Section* OverlayIni::Find(std::string_view name) const
{
    const auto it = index_.find(Lower(name));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool OverlayIni::GetString(const Section& section, std::string_view key, std::string_view& value)
{
    // Finds the first entry not below the key, which is the earliest in the file among repeated
    // ones. It may also be a greater key or the end, hence the check after it. The order must be
    // the one Parse sorted by.
    const auto it = std::lower_bound(section.entries.begin(), section.entries.end(), key,
                                     [](const Entry& entry, std::string_view k) { return CompareNoCase(entry.key, k) < 0; });
    if (it == section.entries.end() || CompareNoCase(it->key, key) != 0)
        return false;
    value = it->value;
    return true;
}

int OverlayIni::ParseInt(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at 2147483648, one above INT_MAX, so that a long run of digits cannot overflow and
        // -2147483648 can still be reached. "99999999999" ends as 2147483647, with a minus as
        // -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

int OverlayIni::GetInt(const Section& section, std::string_view key, int fallback)
{
    std::string_view value;
    return GetString(section, key, value) ? ParseInt(value) : fallback;
}

bool OverlayIni::ParseDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    // from_chars skips no white space and takes no plus sign, so both are consumed here first.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only a digit or a point followed by a digit starts a number here, so
    // that neither "inf" nor "nan" nor a second sign gets through.
    const bool digit = i < text.size() && text[i] >= '0' && text[i] <= '9';
    const bool point = i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (!digit && !point)
        return false;
    double parsed = 0.0;
    // Stops at the first character that does not belong to the number: "12.5m" gives 12.5. The
    // general format knows no hexadecimal, so "0x10" gives 0.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(parsed))
        return false;
    // Set only on success; after a failure the caller's value is unchanged.
    value = negative ? -parsed : parsed;
    return true;
}

bool OverlayIni::GetDouble(const Section& section, std::string_view key, double& value)
{
    std::string_view text;
    return GetString(section, key, text) && ParseDouble(text, value);
}
