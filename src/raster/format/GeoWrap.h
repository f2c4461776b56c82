#pragma once

// Latitude into -90 ... 90; a value that is not a number becomes 0.
double ClampLatitude(double latitude);
// Longitude into -180 ... 180 by whole turns: a value below -180 or from 180
// upwards moves by multiples of 360 (so 180 becomes -180).
double WrapLongitude(double longitude);
void ClampLatLon(double& latitude, double& longitude);
