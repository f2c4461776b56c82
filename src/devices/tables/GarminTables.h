#pragma once

#include "platform/core/Colour.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

// The Garmin vocabulary of track and route colours and of waypoint symbols.

struct GarminColor {
    int code;              // Garmin colour code
    const wchar_t* name;   // shown in colour pickers
    COLORREF color;
};

// 17 colours; entry 0 is the default colour (code 255).
int GetGarminColorCount();
// An index outside the table gives entry 0.
const GarminColor& GetGarminColor(int index);
// The index of the first entry with that code or colour; 0 when none has it,
// so an unknown value maps to the default colour.
int FindGarminColorByCode(int code);
int FindGarminColorByRgb(COLORREF color);

// The waypoint symbols. A waypoint stores the index into this table, so the
// order never changes: the symbol strip and stored projects count on it.
class GarminSymbolTable {
public:
    static constexpr int Count = 221;

    GarminSymbolTable();

    // Index of the symbol with that Garmin number, or -1.
    int FindByNumber(int number) const;
    // Index of the symbol with that GPX name (exact, case-sensitive), or -1.
    int FindByName(std::string_view gpxName) const;

    // -1 or null for an index outside the table.
    static int GetNumber(int index);
    static const char* GetName(int index);
    static const wchar_t* GetDisplayName(int index);

private:
    std::map<int, int> byNumber_;
    std::map<std::string, int, std::less<>> byName_;
};
