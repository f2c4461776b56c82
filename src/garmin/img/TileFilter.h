#pragma once

#include "garmin/img/TileFilterParser.h"

#include <string>
#include <vector>

class GarminSubImage;

// Restricts a map set to the tiles that a tile filter text keeps; remembers
// the tiles it left out, with their bounds, in the order they were met.
class TileFilter {
public:
    struct ExcludedTile {
        std::string name;  // the 8 characters of the tile name
        double north, east, south, west;
    };

    // Forgets the excluded tiles and parses the text; a text that does not
    // parse filters nothing. errorPosition as for TileFilterParser::Parse.
    bool SetExpression(const std::wstring& text, std::size_t* errorPosition = nullptr);
    // True when the tile is left out: a tile without TRE always (not
    // remembered), else as the terms decide (remembered).
    bool Excludes(const GarminSubImage& tile);

    const std::vector<ExcludedTile>& GetExcludedTiles() const { return excluded_; }
    const TileFilterParser& GetParser() const { return parser_; }

private:
    std::vector<ExcludedTile> excluded_;
    TileFilterParser parser_;
};
