#pragma once

#include <cstddef>
#include <cstdint>

// The constant tables of standard type names (generated, see
// tools/garmin/make_type_names.py). Points are (type << 8) | subtype, areas
// and ways the bare type.
struct StandardTypeNameEntry {
    std::uint64_t code;
    const wchar_t* name;
    std::size_t length;
};

extern const StandardTypeNameEntry kStandardPointNames[396];
extern const StandardTypeNameEntry kStandardAreaNames[53];
extern const StandardTypeNameEntry kStandardWayNames[43];
