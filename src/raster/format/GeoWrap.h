#pragma once

// Latitude into -90 ... 90; a value that is not a number becomes 0.
void ClampLatitude(double& latitude);
// Longitude into -180 ... 180 by whole turns: a value below -180 or from 180
// upwards becomes r - 180 with r = fmod(longitude + 180, 360), plus 360 when r
// is negative (so 180 becomes -180). A value that is not finite becomes 0.
void WrapLongitude(double& longitude);
void ClampLatLon(double& latitude, double& longitude);
