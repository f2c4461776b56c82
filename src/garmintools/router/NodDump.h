#pragma once

#include <string>

class NodHeader;

// Lists a tile's routing graph as text, one line per node, arc and
// restriction, in the order of the node section:
//     node TILE REF LAT LON FLAGS
//     arc TO LENGTH CLASS ACCESS HEADING_IN HEADING_OUT FLAGS ROAD
//     restr FROM ROAD EXCEPTION
// REF, TO and FROM are offsets in the tile's node section, LAT and LON
// degrees, ROAD the NET road offset; bytes are hexadecimal.
void DumpNodTile(const NodHeader& view, std::string& out);
