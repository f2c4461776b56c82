#include "geo/base/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = GeoPi;
constexpr double TwoPi = 2.0 * GeoPi;
constexpr double R = GeoSphereRadius;

constexpr double Eps = 1e-14;          // convergence, zero angle, pole test
constexpr double VectorEps = 1e-15;    // vanishing cross products

// WGS 84.
constexpr double A = 6378137.0;                       // semi-major axis
constexpr double F = 0.0033528106647474805;           // flattening 1/298.257223563
constexpr double OneMinusF = 0.9966471893352525;      // 1 − f
constexpr double FOver16 = 0.00020955066654671753;    // f/16
// Semi-minor axis 6356752.314245179 m, in full: the rounded 6356752.3142 alone
// would put long lines up to 0.14 mm off.
constexpr double B = A * OneMinusF;
constexpr double SecondEccSq = (A * A - B * B) / (B * B);

constexpr int InverseIterations = 100;
constexpr int DirectIterations = 20;

double Sq(double x) { return x * x; }

// ---- Sphere, great circle ---------------------------------------------------

// The central angle between two positions (radians) and the terms the
// azimuth is made of; the second position's latitude comes as its cosine
// and sine.
struct CentralAngle {
    double sigma, x, y, cosLat1;
};

CentralAngle GreatCircleAngle(double lon1, double lat1, double lon2, double cosLat2, double sinLat2)
{
    const double dLon = lon2 - lon1;
    const double cosLat1 = std::cos(lat1), sinLat1 = std::sin(lat1);
    const double cosDLon = std::cos(dLon);
    const double y = cosLat1 * sinLat2 - sinLat1 * cosLat2 * cosDLon;
    const double x = std::sin(dLon) * cosLat2;
    const double sigma = std::atan2(std::sqrt(x * x + y * y), cosLat2 * cosLat1 * cosDLon + sinLat1 * sinLat2);
    return {sigma, x, y, cosLat1};
}

void GreatCircleInverse(GeodesicSolution& s)
{
    const CentralAngle angle = GreatCircleAngle(s.lon1, s.lat1, s.lon2, std::cos(s.lat2), std::sin(s.lat2));
    const double sigma = angle.sigma, x = angle.x, y = angle.y, cosLat1 = angle.cosLat1;
    if (sigma < Eps) {
        s.distance = s.azimuth = s.azimuthDeg = 0.0;
        return;
    }
    s.distance = sigma * R;
    if (cosLat1 >= Eps)
        s.azimuth = FloorMod(std::atan2(x, y), TwoPi);
    else
        s.azimuth = s.lat1 > 0.0 ? Pi : TwoPi;
    s.azimuthDeg = s.azimuth * GeoRadToDeg;
}

void GreatCircleDirect(GeodesicSolution& s)
{
    const double delta = s.distance / R;
    const double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
    const double sinLat1 = std::sin(s.lat1), cosLat1 = std::cos(s.lat1);
    const double sinAz = std::sin(s.azimuth), cosAz = std::cos(s.azimuth);
    // The destination as a unit vector: z to the north pole, x in the plane
    // of the start's meridian, y east of it. Latitude and longitude both come
    // from atan2, which keeps its digits next to a pole, where the arcsine of
    // z would lose half of them (0.1 m).
    const double z = sinLat1 * cosDelta + cosLat1 * sinDelta * cosAz;
    const double x = cosLat1 * cosDelta - sinLat1 * sinDelta * cosAz;
    const double y = sinDelta * sinAz;
    s.lat2 = std::atan2(z, std::hypot(x, y));
    s.lon2 = FloorMod(std::atan2(y, x) + s.lon1 + Pi, TwoPi) - Pi;
}

// ---- Sphere, rhumb line -----------------------------------------------------

// Below this latitude difference (radians) the ratio of latitude to isometric
// latitude differences is the cosine of the middle latitude to the last digit.
constexpr double TinyLatDiff = 1e-100;

double MercatorY(double lat) { return std::tan(lat / 2.0 + Pi / 4.0); }

// Between two latitudes: the difference of the isometric latitude ψ = atanh(sin φ)
// and the ratio q = Δφ/Δψ, which tends to cos φ as the latitudes meet and is
// 0 when either of them is a pole.
struct IsometricStep {
    double dPsi;
    double q;
};

IsometricStep Isometric(double lat1, double lat2)
{
    const double dLat = lat2 - lat1;
    // The pole lies at infinite isometric latitude: every rhumb line to it
    // from elsewhere is the meridian.
    if (std::fabs(lat1) >= Pi / 2.0 || std::fabs(lat2) >= Pi / 2.0)
        return {dLat == 0.0 ? 0.0 : std::copysign(HUGE_VAL, dLat), 0.0};
    if (std::fabs(dLat) < TinyLatDiff) {
        const double q = std::cos((lat1 + lat2) / 2.0);
        return {dLat / q, q};
    }
    // tanh Δψ = (sin φ2 − sin φ1)/(1 − sin φ1·sin φ2) = 2cs/(s² + c²) with
    // s = sin(Δφ/2) and c = cos((φ1 + φ2)/2): no difference of nearly equal
    // numbers is taken, so Δψ keeps its digits however close the latitudes
    // are. Where Δψ is large (beyond atanh ½) the ratio of the Mercator
    // ordinates is as good, and better next to a pole, where tanh Δψ comes
    // close to 1.
    const double s = std::sin(dLat / 2.0);
    const double c = std::cos((lat1 + lat2) / 2.0);
    const double u = 2.0 * c * s / (s * s + c * c);
    const double dPsi = std::fabs(u) <= 0.5 ? std::atanh(u) : std::log(MercatorY(lat2) / MercatorY(lat1));
    return {dPsi, dLat / dPsi};
}

void RhumbInverse(GeodesicSolution& s)
{
    const double west = FloorMod(s.lon1 - s.lon2, TwoPi);
    const double east = FloorMod(s.lon2 - s.lon1, TwoPi);
    const IsometricStep step = Isometric(s.lat1, s.lat2);
    const double dLat = s.lat2 - s.lat1;
    double dLon;
    if (west < east) {
        s.azimuth = FloorMod(std::atan2(-west, step.dPsi), TwoPi);
        dLon = west;
    } else {
        s.azimuth = FloorMod(std::atan2(east, step.dPsi), TwoPi);
        dLon = east;
    }
    s.distance = std::hypot(step.q * dLon, dLat) * R;
    s.azimuthDeg = s.azimuth * GeoRadToDeg;
}

// False when the line would run past a pole; it then ends on that pole.
bool RhumbDirect(GeodesicSolution& s)
{
    const double delta = s.distance / R;
    const double lat2 = s.lat1 + delta * std::cos(s.azimuth);
    if (std::fabs(lat2) > Pi / 2.0) {
        s.lat2 = lat2 > 0.0 ? Pi / 2.0 : -Pi / 2.0;
        s.lon2 = s.lon1;
        return false;
    }
    s.lat2 = lat2;
    const double q = Isometric(s.lat1, s.lat2).q;
    // A line that ends on a pole winds round it: the longitude keeps the start's.
    const double dLon = q > 0.0 && std::isfinite(q) ? std::sin(s.azimuth) * delta / q : 0.0;
    s.lon2 = FloorMod(dLon + s.lon1 + Pi, TwoPi) - Pi;
    return true;
}

// ---- Ellipsoid, Vincenty ----------------------------------------------------

// Series of the distance along the auxiliary sphere.
void VincentyAB(double cos2Alpha, double& a, double& b)
{
    const double u2 = cos2Alpha * SecondEccSq;
    a = 1.0 + u2 / 16384.0 * (4096.0 + u2 * (-768.0 + u2 * (320.0 - 175.0 * u2)));
    b = u2 / 1024.0 * (256.0 + u2 * (-128.0 + u2 * (74.0 - 47.0 * u2)));
}

double VincentyDeltaSigma(double b, double sinSigma, double cosSigma, double cos2SigmaM)
{
    const double c2 = cos2SigmaM * cos2SigmaM;
    return b * sinSigma
        * (cos2SigmaM + b / 4.0 * (cosSigma * (2.0 * c2 - 1.0) - b / 6.0 * cos2SigmaM * (4.0 * sinSigma * sinSigma - 3.0) * (4.0 * c2 - 3.0)));
}

double VincentyC(double cos2Alpha) { return FOver16 * cos2Alpha * (4.0 + F * (4.0 - 3.0 * cos2Alpha)); }

void EllipsoidInverse(GeodesicSolution& s)
{
    const double L = s.lon2 - s.lon1;
    const double u1 = std::atan(OneMinusF * std::tan(s.lat1));
    const double u2 = std::atan(OneMinusF * std::tan(s.lat2));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
    const double sinU2 = std::sin(u2), cosU2 = std::cos(u2);

    double lambda = L;
    double sinSigma = 0.0, cosSigma = 0.0, sigma = 0.0, sinAlpha = 0.0, cos2Alpha = 0.0, cos2SigmaM = 0.0;
    double x = 0.0, y = 0.0;
    for (int iterations = 0;;) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        y = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        x = cosU2 * sinLambda;
        sinSigma = std::sqrt(y * y + x * x);
        if (sinSigma == 0.0) { // coincident points
            s.distance = s.azimuth = s.azimuthDeg = 0.0;
            return;
        }
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1.0 - sinAlpha * sinAlpha;
        // On the equator cos²α is 0 and the term vanishes.
        cos2SigmaM = cos2Alpha != 0.0 ? cosSigma - 2.0 * sinU1 * sinU2 / cos2Alpha : 0.0;
        const double c = VincentyC(cos2Alpha);
        const double next = L + (1.0 - c) * F * sinAlpha
            * (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
        if (std::fabs(next - lambda) < Eps)
            break;
        if (++iterations == InverseIterations) {
            // Nearly antipodal: the iteration does not settle, the sphere answers.
            GreatCircleInverse(s);
            return;
        }
        lambda = next;
    }

    double a, b;
    VincentyAB(cos2Alpha, a, b);
    s.distance = B * a * (sigma - VincentyDeltaSigma(b, sinSigma, cosSigma, cos2SigmaM));

    if (std::cos(s.lat1) < Eps)
        s.azimuth = s.lat1 > 0.0 ? Pi : TwoPi;
    else if (y != 0.0) {
        s.azimuth = std::atan2(x, y);
        if (s.azimuth < 0.0)
            s.azimuth += TwoPi;
    } else
        s.azimuth = std::sin(L) > 0.0 ? Pi / 2.0 : 3.0 * Pi / 2.0;
    s.azimuthDeg = s.azimuth * GeoRadToDeg;
}

void EllipsoidDirect(GeodesicSolution& s)
{
    const double alpha1 = s.azimuth;
    const double sinAlpha1 = std::sin(alpha1), cosAlpha1 = std::cos(alpha1);
    const double tanU1 = OneMinusF * std::tan(s.lat1);
    const double u1 = std::atan(tanU1);
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
    const double sigma1 = std::atan2(tanU1, cosAlpha1);
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cos2Alpha = 1.0 - sinAlpha * sinAlpha;
    double a, b;
    VincentyAB(cos2Alpha, a, b);

    const double sigma0 = s.distance / (B * a);
    double sigma = sigma0;
    double sinSigma = 0.0, cosSigma = 0.0, cos2SigmaM = 0.0, next = 0.0;
    for (int iterations = 0;;) {
        cos2SigmaM = std::cos(2.0 * sigma1 + sigma);
        sinSigma = std::sin(sigma);
        cosSigma = std::cos(sigma);
        next = sigma0 + VincentyDeltaSigma(b, sinSigma, cosSigma, cos2SigmaM);
        if (std::fabs(next - sigma) < Eps)
            break;
        if (++iterations == DirectIterations) {
            GreatCircleDirect(s);
            return;
        }
        sigma = next;
    }

    s.lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1,
                        OneMinusF * std::sqrt(sinAlpha * sinAlpha + Sq(sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1)));
    const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
    const double c = VincentyC(cos2Alpha);
    const double l = lambda - (1.0 - c) * F * sinAlpha
        * (next + c * sinSigma * (cos2SigmaM + c * cosSigma * (2.0 * cos2SigmaM * cos2SigmaM - 1.0)));
    s.lon2 = FloorMod(s.lon1 + l + Pi, TwoPi) - Pi;
}

} // namespace

double FloorMod(double a, double b)
{
    const double r = a - std::floor(a / b) * b;
    // Rounding can land a tiny negative a on b itself; the range stays half-open.
    return r >= b ? r - b : r;
}

bool SolveInverse(GeodesicSolution& solution, double lon1, double lat1, double lon2, double lat2,
                  GeodesyMethod method)
{
    solution.lat1 = lat1 * GeoDegToRad;
    solution.lat2 = lat2 * GeoDegToRad;
    solution.lon1 = lon1 * GeoDegToRad;
    solution.lon2 = lon2 * GeoDegToRad;
    switch (method) {
    case GeodesyMethod::Ellipsoid:
        EllipsoidInverse(solution);
        return true;
    case GeodesyMethod::GreatCircle:
        GreatCircleInverse(solution);
        return true;
    case GeodesyMethod::RhumbLine:
        RhumbInverse(solution);
        return true;
    }
    return false;
}

bool SolveDirect(GeodesicSolution& solution, double lon1, double lat1, double distance, double azimuth,
                 GeodesyMethod method)
{
    solution.lat1 = lat1 * GeoDegToRad;
    solution.lon1 = lon1 * GeoDegToRad;
    solution.lat2 = 0.0;
    solution.lon2 = 0.0;
    solution.azimuthDeg = azimuth;
    solution.azimuth = azimuth * GeoDegToRad;
    solution.distance = distance;
    switch (method) {
    case GeodesyMethod::Ellipsoid:
        EllipsoidDirect(solution);
        return true;
    case GeodesyMethod::GreatCircle:
        GreatCircleDirect(solution);
        return true;
    case GeodesyMethod::RhumbLine:
        return RhumbDirect(solution);
    }
    return false;
}

double GeoDistance(double lon1, double lat1, double lon2, double lat2, GeodesyMethod method)
{
    GeodesicSolution solution;
    SolveInverse(solution, lon1, lat1, lon2, lat2, method);
    return solution.distance;
}

void GeoDistanceAzimuth(double lon1, double lat1, double lon2, double lat2, double& distance,
                        double& azimuth, GeodesyMethod method)
{
    GeodesicSolution solution;
    SolveInverse(solution, lon1, lat1, lon2, lat2, method);
    distance = solution.distance;
    azimuth = solution.azimuthDeg;
}

double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2)
{
    return GeoDistance(lon1, lat1, lon2, lat2, GeodesyMethod::GreatCircle);
}

GreatCircleTarget::GreatCircleTarget(double lon, double lat)
    : lon_(lon * GeoDegToRad), cosLat_(std::cos(lat * GeoDegToRad)), sinLat_(std::sin(lat * GeoDegToRad))
{
}

double GreatCircleTarget::DistanceFrom(double lon, double lat) const
{
    const double sigma = GreatCircleAngle(lon * GeoDegToRad, lat * GeoDegToRad, lon_, cosLat_, sinLat_).sigma;
    return sigma < Eps ? 0.0 : sigma * R;
}

double GeoDestination(double lon1, double lat1, double distance, double azimuth, double& lon2,
                      double& lat2, GeodesyMethod method)
{
    GeodesicSolution solution;
    SolveDirect(solution, lon1, lat1, distance, azimuth, method);
    lat2 = solution.lat2 * GeoRadToDeg;
    lon2 = solution.lon2 * GeoRadToDeg;
    // A longitude just below π can round up to 180° in degrees.
    if (lon2 >= 180.0)
        lon2 -= 360.0;
    return lon2;
}

// ---- Point to great-circle segment ------------------------------------------

namespace {

struct Vec3 {
    double x, y, z;
};

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// Angle between two unit vectors.
double Angle(const Vec3& a, const Vec3& b) { return std::acos(std::clamp(Dot(a, b), -1.0, 1.0)); }

// The same from the sine as well: it keeps its digits at small angles, where
// the arc cosine rounds everything below about 1e-8 to 0.
double SmallAngle(const Vec3& a, const Vec3& b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

Vec3 UnitVector(double latDeg, double lonDeg)
{
    const double lat = latDeg * GeoDegToRad, lon = lonDeg * GeoDegToRad;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Grows with the arc from F to E along the circle with normal N (up to a half turn).
double ArcProxy(const Vec3& e, const Vec3& f, const Vec3& n)
{
    const double v = std::fabs(Dot(Cross(e, f), n));
    return Dot(f, e) < 0.0 ? 2.0 - v : v;
}

} // namespace

double CrossTrackAngle(double latA, double lonA, double latB, double lonB, double latP, double lonP,
                       double* fraction)
{
    double where = 0.0;
    double angle = 0.0;
    if (latP == latA && lonP == lonA) {
        where = 0.0;
    } else if (latP == latB && lonP == lonB) {
        where = 1.0;
    } else {
        const Vec3 a = UnitVector(latA, lonA), b = UnitVector(latB, lonB), p = UnitVector(latP, lonP);
        const Vec3 n = Cross(a, b);
        const double l = Norm(n);
        const Vec3 pn = Cross(p, n);
        if (l < VectorEps) {
            if (Dot(a, b) >= 0.0) { // one point
                where = 0.0;
                angle = Angle(a, p);
            } else { // antipodal ends: every great circle through A passes B
                where = Angle(a, p) / Pi;
                angle = 0.0;
            }
        } else if (Norm(pn) < VectorEps) { // P is a pole of the circle
            where = 0.5;
            angle = Pi / 2.0;
        } else {
            const Vec3 t = Cross(n, pn);
            const double w = Norm(t);
            if (w == 0.0) {
                where = 0.0;
                angle = 0.0;
            } else {
                const Vec3 f = {t.x / w, t.y / w, t.z / w}; // foot of P on the circle
                if (Dot(Cross(a, f), n) >= 0.0 && Dot(Cross(f, b), n) >= 0.0) {
                    if (fraction) { // two arc cosines that the distance alone does not need
                        where = Angle(a, f) / Angle(a, b);
                        // On a segment of a few centimetres they round to 0.
                        if (!(where >= 0.0 && where <= 1.0))
                            where = std::clamp(SmallAngle(a, f) / SmallAngle(a, b), 0.0, 1.0);
                    }
                    angle = std::atan(std::fabs(Dot(n, p)) * l / w);
                } else if (ArcProxy(b, f, n) <= ArcProxy(a, f, n)) {
                    where = 1.0;
                    angle = Angle(p, b);
                } else {
                    where = 0.0;
                    angle = Angle(a, p);
                }
            }
        }
    }
    if (fraction)
        *fraction = where;
    return angle;
}
