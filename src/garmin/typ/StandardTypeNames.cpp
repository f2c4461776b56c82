/*
 * Finds names of standard types in three constant tables, by code or by position. The public
 * functions only bind one table to a shared template, which does the work; the table's size is
 * part of the parameter's type, so no count has to be passed. Nothing here changes after
 * initialisation, so calls may come in any order.
 */
#include "garmin/typ/StandardTypeNames.h"

#include "garmin/typ/StandardTypeNameTables.h"

#include <algorithm>
#include <iterator>

namespace {

// Scans from the front, so the tables need no sorting and the first of two equal codes would win.
// The stored length decides where the name ends.
template <std::size_t N>
std::wstring Lookup(const StandardTypeNameEntry (&table)[N], std::uint64_t code)
{
    for (const StandardTypeNameEntry& entry : table)
        if (entry.code == code)
            return std::wstring(entry.name, entry.length);
    return L"Unknown";
}

template <std::size_t N>
bool Entry(const StandardTypeNameEntry (&table)[N], std::size_t index, std::wstring& name, std::uint64_t& code)
{
    // A refused index leaves name and code as the caller had them.
    if (index >= N)
        return false;
    name.assign(table[index].name, table[index].length);
    code = table[index].code;
    return true;
}

template <std::size_t N>
std::size_t Longest(const StandardTypeNameEntry (&table)[N])
{
    std::size_t longest = 0;
    for (const StandardTypeNameEntry& entry : table)
        longest = std::max(longest, entry.length);
    return longest;
}

} // namespace

std::wstring GetStandardPointName(std::uint64_t code) { return Lookup(kStandardPointNames, code); }
std::wstring GetStandardAreaName(std::uint64_t code) { return Lookup(kStandardAreaNames, code); }
std::wstring GetStandardWayName(std::uint64_t code) { return Lookup(kStandardWayNames, code); }

std::wstring GetStandardTypeName(int kind, std::uint64_t code)
{
    using Lookup = std::wstring (*)(std::uint64_t);
    // The position in this array is the kind number, so the order must stay point, area, way.
    static const Lookup lookups[] = {GetStandardPointName, GetStandardAreaName, GetStandardWayName};
    if (kind < 0 || kind >= static_cast<int>(std::size(lookups)))
        return L"Unknown";
    return lookups[kind](code);
}

bool GetStandardPointEntry(std::size_t index, std::wstring& name, std::uint64_t& code)
{
    return Entry(kStandardPointNames, index, name, code);
}
bool GetStandardAreaEntry(std::size_t index, std::wstring& name, std::uint64_t& code)
{
    return Entry(kStandardAreaNames, index, name, code);
}
bool GetStandardWayEntry(std::size_t index, std::wstring& name, std::uint64_t& code)
{
    return Entry(kStandardWayNames, index, name, code);
}
std::size_t GetStandardPointCount() { return std::size(kStandardPointNames); }
std::size_t GetStandardAreaCount() { return std::size(kStandardAreaNames); }
std::size_t GetStandardWayCount() { return std::size(kStandardWayNames); }

std::size_t GetMaxTypeNameLength()
{
    // Worked out on the first call and kept, since the tables are constant.
    static const std::size_t longest =
        std::max({Longest(kStandardPointNames), Longest(kStandardAreaNames), Longest(kStandardWayNames)});
    return longest;
}
