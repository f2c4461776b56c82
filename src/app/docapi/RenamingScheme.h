#pragma once

#include <string>

// What the point renaming dialog hands to the renaming command: the patterns
// (see RenamePattern), the symbol, the start of the running number, the
// prefixes by point kind and which fields change.
struct RenamingScheme {
    static constexpr unsigned ChangeName = 1;
    static constexpr unsigned ChangeComment = 2;
    static constexpr unsigned ChangeSymbol = 4;

    std::wstring namePattern;
    std::wstring commentPattern;
    int symbol = -1; // device symbol index, low 16 bits used; -1 none
    int startIndex = 0;
    std::wstring waypointPrefix;
    std::wstring routePointPrefix;
    std::wstring trackPointPrefix;
    unsigned switches = 0;
};
