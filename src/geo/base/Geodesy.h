#pragma once

// The one source of distances, azimuths and destination points, on the WGS 84
// ellipsoid, along the great circle of a sphere, or along the rhumb line on the
// same sphere; and the angular distance from a point to a great-circle segment.
//
// Positions enter and leave in degrees, longitude first (except
// CrossTrackAngle, latitude first); distances are metres; azimuths are degrees
// clockwise from north. Radians appear only inside GeodesicSolution.

// The distance method; stored as this number in the settings and in dialogs.
enum class GeodesyMethod : int {
    Ellipsoid = 0,   // WGS 84, Vincenty's formulae
    GreatCircle = 1, // sphere of radius GeoSphereRadius
    RhumbLine = 2,   // loxodrome on the same sphere
};

inline constexpr double GeoPi = 3.14159265358979323846; // equals 4·atan(1) in double
inline constexpr double GeoDegToRad = GeoPi / 180.0;
inline constexpr double GeoRadToDeg = 180.0 / GeoPi;
// A meridian quadrant of this sphere is 10,000,800 m.
inline constexpr double GeoSphereRadius = 2.00016e7 / GeoPi;

struct GeodesicSolution {
    double lat1 = 0.0;       // radians
    double lat2 = 0.0;       // radians
    double lon1 = 0.0;       // radians
    double lon2 = 0.0;       // radians
    double distance = 0.0;   // metres
    double azimuth = 0.0;    // initial azimuth, radians in [0, 2π]
    double azimuthDeg = 0.0; // initial azimuth, degrees in [0, 360]

    void Clear() { *this = GeodesicSolution(); }
};

// Stores both positions (in radians) and fills distance and initial azimuth.
// The azimuth from a start on the north pole is 180°, from the south pole 360°.
// An unknown method stores the positions, computes nothing and returns false
// (distance and azimuth keep what they held).
bool SolveInverse(GeodesicSolution& solution, double lon1, double lat1, double lon2, double lat2,
                  GeodesyMethod method);

// Stores the start, distance and azimuth and fills lat2/lon2 (radians) with the
// destination, its longitude folded into [−π, π). The final azimuth is not
// computed. Returns false for an unknown method (the inputs are stored, the
// destination stays 0, 0) and for a
// rhumb line that would run past a pole: that line ends on the pole, which is
// stored as the destination with the start's longitude (as it is for a rhumb
// line that ends on a pole exactly). A rhumb line to or from a pole is the
// meridian.
bool SolveDirect(GeodesicSolution& solution, double lon1, double lat1, double distance, double azimuth,
                 GeodesyMethod method);

// Distance in metres (0 for an unknown method).
double GeoDistance(double lon1, double lat1, double lon2, double lat2, GeodesyMethod method);

// Distance in metres and initial azimuth in degrees (both 0 for an unknown method).
void GeoDistanceAzimuth(double lon1, double lat1, double lon2, double lat2, double& distance,
                        double& azimuth, GeodesyMethod method);

// Great-circle distance in metres, whatever method the user has chosen.
double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2);

// Great-circle distances from many positions to one fixed position, in
// degrees: each the very value GreatCircleDistance gives, without working
// out the fixed end's terms again (a route search asks for hundreds of
// thousands).
class GreatCircleTarget {
public:
    GreatCircleTarget(double lon, double lat);
    double DistanceFrom(double lon, double lat) const;

private:
    double lon_;  // radians
    double cosLat_;
    double sinLat_;
};

// Destination in degrees, the longitude in [−180, 180); returns that longitude
// too. An unknown method gives latitude 0, longitude 0.
double GeoDestination(double lon1, double lat1, double distance, double azimuth, double& lon2,
                      double& lat2, GeodesyMethod method);

// a − floor(a/b)·b, in [0, b) for b > 0: folds angles into [0, 2π) and, as
// FloorMod(λ + π, 2π) − π, longitudes into [−π, π).
double FloorMod(double a, double b);

// Angular distance in radians from P to the great-circle segment A–B (degrees
// in, latitude first); multiply by GeoSphereRadius for metres. When fraction is
// given it receives where along A–B the nearest position lies: 0 at A, 1 at B.
double CrossTrackAngle(double latA, double lonA, double latB, double lonB, double latP, double lonP,
                       double* fraction = nullptr);
