#pragma once

#include "platform/core/Geometry.h"

#include <functional>

class IMapServer;

// Zoom arithmetic shared by the views, commands and keys.

// The zoom factor n steps of 10^(1/10) from the given one, on the grid of such
// steps: 10^((round(10 log10 factor) + n) / 10), round adding 0.5 and taking
// the floor. Positive n zooms out.
double SteppedZoomFactor(double factor, int steps);

// The scale step n steps up (n > 0: larger denominators, zooming out) or down
// (n < 0) from the server's current scale. With a position the steps available
// there are used (GetNextScaleAt), falling back to all steps (GetNextScale)
// where none is found there. Stops at the last step found.
int SteppedScale(const IMapServer& server, int steps, const double* longitudeLatitude);

// Runs the change with the position under the point kept under it: scrolls by
// the point's offset from the middle of the client rectangle, changes, and
// scrolls back. Returns the change's result; false, with nothing changed,
// when the first scroll fails. When scrolling back fails the old centre is
// set again rather than leaving the map shifted.
bool ZoomAroundPoint(IMapServer& server, const Point& point, const std::function<bool()>& change);

// Zoom by scale steps: SteppedScale (at the position under the point, when
// given), then SetScale(new scale, 1.0), around the point when given. False
// when no step could be taken.
bool ZoomByScaleSteps(IMapServer& server, int steps, const Point* at);

// The stepped zoom factor kept within the server's smallest and largest factor.
double ClampedSteppedZoomFactor(const IMapServer& server, int steps);

// Continuous zoom by steps of 10^(1/10), within the server's factors: nothing
// (false) for no steps or when the factor would stay the same, else
// SetZoomFactor, around the point when given; the result is the server's.
bool ZoomBySteps(IMapServer& server, int steps, const Point* at);
