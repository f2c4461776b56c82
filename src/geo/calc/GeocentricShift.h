#pragma once

#include "geo/calc/DatumShift.h"

// The three-parameter shift between two geodetic datums, done exactly: the
// position becomes earth-centred cartesian coordinates on the source
// ellipsoid, moves by dx, dy, dz metres (source to target) and becomes
// geographic again on the target ellipsoid. It holds everywhere, the poles
// included; where the shifted point lies on the axis, the longitude stays.
class GeocentricShift : public DatumTransformation {
public:
    GeocentricShift(double sourceA, double sourceF, double targetA, double targetF, double dx, double dy, double dz);

    bool Forward(double& longitude, double& latitude, double& height) const override;
    bool Inverse(double& longitude, double& latitude, double& height) const override;

private:
    double m_sourceA;
    double m_sourceF;
    double m_targetA;
    double m_targetF;
    double m_dx;
    double m_dy;
    double m_dz;
    bool m_identity;
};
