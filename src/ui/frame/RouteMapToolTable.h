#pragma once

#include "mapview/widget/tools/MapToolTable.h"

#include <span>

// The modes of the document's map view: the map view's own, then the boxes
// dragged for a purpose. Each tool's file gives the id its row names.
std::span<const MapToolRow> RouteMapToolRows();
