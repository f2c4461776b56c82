/*
 * Decides whether a tile stays in the map set by running its TRE bounds through the parsed terms
 * in text order. A later matching term overrides earlier ones, and a tile the terms leave out is
 * recorded until the next SetExpression.
 */
#include "garmin/img/TileFilter.h"

#include "garmin/img/GarminSubImage.h"

namespace {

bool Within(double v, double low, double high)
{
    return v >= low && v <= high;
}

} // namespace

bool TileFilter::SetExpression(const std::wstring& text, std::size_t* errorPosition)
{
    excluded_.clear();
    return parser_.Parse(text, errorPosition);
}

bool TileFilter::Excludes(const GarminSubImage& tile)
{
    const TreFile* tre = tile.GetTre();
    if (!tre)
        return true;
    const double north = tre->GetNorth();
    const double south = tre->GetSouth();
    const double west = tre->GetWest();
    double east = tre->GetEast();
    // Both edges at -180 are taken as a tile round the whole globe, so east moves to the other end
    // of the range.
    if (east == west && west == -180.0)
        east = 180.0;
    const auto& terms = parser_.GetTerms();
    if (terms.empty())
        return false;
    // The first term sets the default: a leading box drops what no box takes, a leading NOT keeps
    // what no term cuts. With BOX:50,10,40,20,NOT 48,12,46,14 a tile at latitudes 46.5 to 47 and
    // longitudes 12.5 to 13 starts excluded, is kept by the box and cut again by NOT.
    bool excluded = !terms.front().negated;
    for (const TileFilterParser::Term& t : terms) {
        const bool lonIn = Within(west, t.west, t.east) || Within(east, t.west, t.east);
        const bool latIn = Within(north, t.south, t.north) || Within(south, t.south, t.north);
        if (!t.negated) {
            if (lonIn && latIn)
                excluded = false;
        } else if (Within(west, t.west, t.east) && Within(east, t.west, t.east) && Within(north, t.south, t.north) &&
            Within(south, t.south, t.north)) {
            excluded = true;
        }
    }
    // Asking twice about the same tile records it twice.
    if (excluded)
        excluded_.push_back({tile.GetTileName(), north, east, south, west});
    return excluded;
}
