#include "geo/calc/DatumShift.h"

#include "geo/base/Geodesy.h"

#include <cmath>

namespace {

// One Molodensky step from an ellipsoid (a, f, e2) to one that is da and df
// larger, its centre moved by dx, dy, dz.
void Shift(double a, double f, double e2, double da, double df, double dx, double dy, double dz, double& lambda,
           double& phi, double& h)
{
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double sinLambda = std::sin(lambda);
    const double cosLambda = std::cos(lambda);
    const double w2 = 1.0 - e2 * sinPhi * sinPhi;
    const double w = std::sqrt(w2);
    const double rn = a / w;
    const double rm = a * (1.0 - e2) / (w2 * w);
    // At a pole every longitude is the same point: the longitude stays.
    const double denominator = (rn + h) * cosPhi;
    const double dLambda =
        std::fabs(cosPhi) < 1e-15 ? 0.0 : (-dx * sinLambda + dy * cosLambda) / denominator;
    const double dPhi = (-dx * sinPhi * cosLambda - dy * sinPhi * sinLambda + dz * cosPhi +
                         da * rn * e2 * sinPhi * cosPhi / a +
                         df * (rm / (1.0 - f) + rn * (1.0 - f)) * sinPhi * cosPhi) /
                        (rm + h);
    const double dH = dx * cosPhi * cosLambda + dy * cosPhi * sinLambda + dz * sinPhi - da * a / rn +
                      df * (1.0 - f) * rn * sinPhi * sinPhi;
    lambda += dLambda;
    phi += dPhi;
    h += dH;
    // A shift across a pole goes on down the opposite meridian; from the pole
    // itself, where the longitude means nothing, it stays at the pole.
    if (std::fabs(phi) > GeoPi / 2.0) {
        const double pole = std::copysign(GeoPi / 2.0, phi);
        if (std::fabs(cosPhi) < 1e-15) {
            phi = pole;
        } else {
            phi = 2.0 * pole - phi;
            lambda = std::remainder(lambda + GeoPi, 2.0 * GeoPi);
        }
    }
}

} // namespace

Molodensky::Molodensky(double sourceA, double sourceF, double targetA, double targetF, double dx, double dy,
                       double dz)
    : m_sourceA(sourceA)
    , m_sourceF(sourceF)
    , m_sourceE2(2.0 * sourceF - sourceF * sourceF)
    , m_targetA(targetA)
    , m_targetF(targetF)
    , m_targetE2(2.0 * targetF - targetF * targetF)
    , m_dx(dx)
    , m_dy(dy)
    , m_dz(dz)
{
}

bool Molodensky::Forward(double& longitude, double& latitude, double& height) const
{
    Shift(m_sourceA, m_sourceF, m_sourceE2, m_targetA - m_sourceA, m_targetF - m_sourceF, m_dx, m_dy, m_dz,
          longitude, latitude, height);
    return true;
}

bool Molodensky::Inverse(double& longitude, double& latitude, double& height) const
{
    Shift(m_targetA, m_targetF, m_targetE2, m_sourceA - m_targetA, m_sourceF - m_targetF, -m_dx, -m_dy, -m_dz,
          longitude, latitude, height);
    return true;
}
