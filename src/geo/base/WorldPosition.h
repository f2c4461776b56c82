#pragma once

// True for a position on the globe: a latitude from -90 to 90 and a
// longitude from -180 to 180 degrees, both ends included. NaN and the
// infinities are refused (a plain range test would let NaN through, as every
// comparison with it is false). Every reader of positions from outside takes
// a position only when this holds.
bool IsWorldPosition(double lat, double lon);
