#pragma once

#include "platform/core/Geometry.h"

#include <QRegion>

#include <vector>

// Adds the segments of the path (client pixels; NoPixel breaks it), widened
// by margin pixels, to the region as a few boxes.
void AddPathFootprint(QRegion* region, const std::vector<Point>& path, int margin);
