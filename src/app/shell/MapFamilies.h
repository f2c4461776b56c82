#pragma once

class MapServerRegistry;

// Registers the program's map families in the order the map view offers
// them: the world map (the default) first, then the Garmin map. Called once
// at start-up, before the main frame makes its map view.
void RegisterMapFamilies(MapServerRegistry& registry);
