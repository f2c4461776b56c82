#include "geo/calc/GeocentricShift.h"

#include <cmath>

namespace {

struct Cartesian {
    double x;
    double y;
    double z;
};

Cartesian ToCartesian(double a, double f, double longitude, double latitude, double height)
{
    const double e2 = f * (2.0 - f);
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);
    const double n = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    return {(n + height) * cosPhi * std::cos(longitude), (n + height) * cosPhi * std::sin(longitude),
            (n * (1.0 - e2) + height) * sinPhi};
}

// Bowring's formula, repeated until the parametric latitude stands still:
// near the surface the first step is good to a fraction of a millimetre,
// the second to rounding. Nothing divides by the cosine of the latitude, so
// the poles need no case of their own.
void ToGeographic(double a, double f, const Cartesian& c, double& longitude, double& latitude, double& height)
{
    const double e2 = f * (2.0 - f);
    const double b = a * (1.0 - f);
    const double ep2 = e2 / ((1.0 - f) * (1.0 - f));
    const double p = std::hypot(c.x, c.y);
    if (p > 0.0)
        longitude = std::atan2(c.y, c.x);
    double beta = std::atan2(c.z, p * (1.0 - f));
    double phi = beta;
    for (int i = 0; i < 5; ++i) {
        const double sinBeta = std::sin(beta);
        const double cosBeta = std::cos(beta);
        // Near the centre (within e2 * a of the axis, where the normals of
        // the surface cross) the second term can outweigh p; the latitude of
        // a point stays within the poles, so it is taken there as a pole's.
        phi = std::atan2(c.z + ep2 * b * sinBeta * sinBeta * sinBeta,
                         std::fmax(0.0, p - e2 * a * cosBeta * cosBeta * cosBeta));
        const double next = std::atan2((1.0 - f) * std::sin(phi), std::cos(phi));
        if (next == beta)
            break;
        beta = next;
    }
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    latitude = phi;
    height = p * cosPhi + c.z * sinPhi - a * std::sqrt(1.0 - e2 * sinPhi * sinPhi);
}

void Shift(double fromA, double fromF, double toA, double toF, double dx, double dy, double dz, double& longitude,
           double& latitude, double& height)
{
    Cartesian c = ToCartesian(fromA, fromF, longitude, latitude, height);
    c.x += dx;
    c.y += dy;
    c.z += dz;
    ToGeographic(toA, toF, c, longitude, latitude, height);
}

} // namespace

GeocentricShift::GeocentricShift(double sourceA, double sourceF, double targetA, double targetF, double dx, double dy,
                                 double dz)
    : m_sourceA(sourceA)
    , m_sourceF(sourceF)
    , m_targetA(targetA)
    , m_targetF(targetF)
    , m_dx(dx)
    , m_dy(dy)
    , m_dz(dz)
    , m_identity(sourceA == targetA && sourceF == targetF && dx == 0.0 && dy == 0.0 && dz == 0.0)
{
}

bool GeocentricShift::Forward(double& longitude, double& latitude, double& height) const
{
    if (!m_identity)
        Shift(m_sourceA, m_sourceF, m_targetA, m_targetF, m_dx, m_dy, m_dz, longitude, latitude, height);
    return std::isfinite(longitude) && std::isfinite(latitude) && std::isfinite(height);
}

bool GeocentricShift::Inverse(double& longitude, double& latitude, double& height) const
{
    if (!m_identity)
        Shift(m_targetA, m_targetF, m_sourceA, m_sourceF, -m_dx, -m_dy, -m_dz, longitude, latitude, height);
    return std::isfinite(longitude) && std::isfinite(latitude) && std::isfinite(height);
}
