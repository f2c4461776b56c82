#pragma once

class ProjMapServer;
class TrackOutline;

// The built-in coastlines, compiled in as ":/outlines/coast<id>.bin".
constexpr int CoastlineResourceAllScales = 136; // drawn at every scale
constexpr int CoastlineResourceDetail = 138;    // drawn up to 20,000 metres per pixel
constexpr double CoastlineDetailMaxMetresPerPixel = 20000.0;

// Fills the outline from the built-in coastline resource with that
// identifier; false, with the outline unchanged, when there is no such resource.
bool LoadOutlineMap(int resourceId, TrackOutline* outline);

// Registers both coastline resources as outline layers of the server, in grey
// 0xBFBFBF: 136 at every scale, 138 up to 20,000 metres per pixel. A resource
// that cannot be loaded is left out. Returns the number of layers added.
int AddCoastlineLayers(ProjMapServer& server);
