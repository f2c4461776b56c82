/*
 * Sorts a find text into one of five search kinds and builds the patterns that names are later
 * compared with. Classify tries the type filter, hexadecimal code, postcode and address in that
 * order and falls back to plain text. The two parsers hide escaped commas behind a mark, split at
 * the remaining ones and put the commas back before filling the Expressions. A parser that returns
 * false leaves the query untouched, so Classify can hand the same one to the next.
 */
#include "garmintools/search/GarminSearchQuery.h"

#include "geo/calc/AsciiTransliteration.h"

#include <boost/regex.hpp>

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <vector>

namespace {

const std::wstring EscapedComma = L"\\,";
// Holds the place of an escaped comma while the text is split; it contains no comma, so the split
// passes over it.
const std::wstring CommaMark = L"\x01\x01";

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // Searching resumes behind the inserted text, so a replacement is not scanned again. The text
    // to replace must not be empty.
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::wstring RemoveSpace(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c)))
            out += c;
    return out;
}

// Decimal digits as a house number; beyond the int32 range there is none.
std::int32_t HouseNumber(const std::wstring& digits)
{
    // Wider than the result, so that the range test sees the overflow: 2147483648 is still held
    // exactly here and then refused.
    std::int64_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return AddressResult::NoHouseNumber;
        value = value * 10 + (c - L'0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return AddressResult::NoHouseNumber;
    }
    return digits.empty() ? AddressResult::NoHouseNumber : static_cast<std::int32_t>(value);
}

} // namespace

const wchar_t* GarminSearchQuery::TitleSuffix(Kind kind)
{
    switch (kind) {
    case HexType:
        return L" - Hex Search";
    case TypeFilter:
        return L" - Type Search";
    case Address:
        return L" - Address Search";
    case Postcode:
        return L" - ZIP Search";
    default:
        return L" - Text Search";
    }
}

std::wstring GarminSearchQuery::Trim(const std::wstring& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring GarminSearchQuery::Lower(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

void GarminSearchQuery::Expression::Set(const std::wstring& text)
{
    // Both ends need the same quote mark, and a single quote character alone is ordinary text.
    const bool quoted = text.size() >= 2 && text.front() == text.back() && (text.front() == L'\'' || text.front() == L'"');
    exact_ = quoted;
    pattern_ = Lower(quoted ? text.substr(1, text.size() - 2) : text);
}

bool GarminSearchQuery::Expression::MatchText(const wchar_t* characters, std::size_t length) const
{
    const std::wstring original(characters, length);
    auto test = [&](const std::wstring& lower) {
        return exact_ ? lower == pattern_ : lower.find(pattern_) != std::wstring::npos;
    };
    if (test(Lower(original)))
        return true;
    // The second try uses the same exact or partial rule on the ASCII form of the name.
    std::wstring ascii;
    TransliterateToAscii(ascii, original, false);
    return test(Lower(ascii));
}

void GarminSearchQuery::ZipExpression::Set(const std::wstring& text)
{
    Expression::Set(text);
    // Stripped after the base class has dealt with the quotes. Set is not virtual, so this happens
    // only when it is called on a ZipExpression.
    pattern_ = RemoveSpace(pattern_);
}

bool GarminSearchQuery::ZipExpression::Match(const std::wstring& text) const
{
    const std::wstring compact = RemoveSpace(text);
    return MatchText(compact.data(), compact.size());
}

bool GarminSearchQuery::ParseAddress(const std::wstring& text, AddressQuery& query)
{
    std::wstring u = text;
    ReplaceAll(u, EscapedComma, CommaMark);
    std::vector<std::wstring> parts;
    std::size_t begin = 0;
    // At most four parts are kept; whatever follows a fourth comma is dropped.
    while (parts.size() < 4) {
        const std::size_t comma = u.find(L',', begin);
        parts.push_back(u.substr(begin, comma == std::wstring::npos ? std::wstring::npos : comma - begin));
        if (comma == std::wstring::npos)
            break;
        begin = comma + 1;
    }
    for (std::wstring& part : parts) {
        part = Trim(part);
        // Restored only now that the splitting is done: "A\, B" has become one part reading "A,
        // B".
        ReplaceAll(part, CommaMark, L",");
    }
    if (parts.size() < 3)
        return false;
    query.country.Set(parts[0]);
    query.city.Set(parts[1]);
    query.houseNumber = AddressResult::NoHouseNumber;
    if (parts.size() == 3) {
        // The number may lead or trail, with a suffix that is dropped: "12a Main Street" and "Main
        // Street 12a" both give "Main Street" and 12. The leading form is tried first, so "12 Main
        // Street 5" gives 12 and "Main Street 5".
        static const boost::wregex numbered(L"(\\d+)\\S*\\s+(.*)|(.*)\\s+(\\d+)\\S*", boost::regex::perl);
        boost::wsmatch match;
        if (boost::regex_match(parts[2], match, numbered)) {
            // Groups 1 and 2 are set by the leading form, 3 and 4 by the trailing one.
            const bool first = match[1].matched && match[2].matched;
            query.street.Set(Trim(first ? match[2].str() : match[3].str()));
            query.houseNumber = HouseNumber(first ? match[1].str() : match[4].str());
        } else {
            query.street.Set(parts[2]);
        }
    } else {
        query.street.Set(parts[2]);
        // Takes the first run of digits in the fourth part, so "12-14" gives 12; without digits
        // the query keeps no house number.
        static const boost::wregex number(L"\\D*(\\d+)\\D?.*", boost::regex::perl);
        boost::wsmatch match;
        if (boost::regex_match(parts[3], match, number))
            query.houseNumber = HouseNumber(match[1].str());
    }
    return true;
}

bool GarminSearchQuery::ParsePostcode(const std::wstring& text, AddressQuery& query)
{
    // The prefix may be in either case, but something must follow it.
    if (text.size() <= 4 || Lower(text.substr(0, 4)) != L"zip:")
        return false;
    std::wstring rest = Trim(text.substr(4));
    ReplaceAll(rest, EscapedComma, CommaMark);
    std::wstring country, postcode;
    // Only the first comma splits; without one the whole rest is the postcode and the country
    // pattern stays empty.
    const std::size_t comma = rest.find(L',');
    if (comma != std::wstring::npos) {
        country = rest.substr(0, comma);
        postcode = rest.substr(comma + 1);
    } else {
        postcode = rest;
    }
    country = Trim(country);
    postcode = Trim(postcode);
    ReplaceAll(country, CommaMark, L",");
    ReplaceAll(postcode, CommaMark, L",");
    query.postcode.Set(postcode);
    query.country.Set(country);
    return true;
}

GarminSearchQuery::Classification GarminSearchQuery::Classify(
    const std::wstring& text, const std::function<bool(const std::wstring&)>& isTypeFilter)
{
    Classification c;
    const std::wstring u = Trim(text);
    // The filter judges the text as typed, not the trimmed copy.
    if (!u.empty() && isTypeFilter && isTypeFilter(text)) {
        c.kind = TypeFilter;
        return c;
    }
    if (u.size() >= 2 && u[0] == L'0' && u[1] == L'x') {
        // The whole text must convert, leading white space skipped.
        errno = 0;
        wchar_t* end = nullptr;
        // Base 0 lets the prefix select hexadecimal. The end test refuses trailing white space and
        // a bare "0x", where conversion stops after the zero; such texts go on to the later kinds.
        const unsigned long long value = std::wcstoull(text.c_str(), &end, 0);
        if (errno == 0 && end == text.c_str() + text.size() && value < 0xFFFFFFFFull) {
            c.kind = HexType;
            c.hexValue = static_cast<std::uint32_t>(value);
            return c;
        }
    }
    // Must precede the address: "zip: A, B, C" also splits into three parts and would pass as one.
    if (ParsePostcode(u, c.query)) {
        c.kind = Postcode;
        return c;
    }
    if (ParseAddress(u, c.query)) {
        c.kind = Address;
        return c;
    }
    c.kind = Text;
    // Lowered but not trimmed, so blanks at the ends take part in the search.
    c.text = Lower(text);
    return c;
}
