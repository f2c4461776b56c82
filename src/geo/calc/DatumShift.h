#pragma once

// Moves a geographic position from one geodetic datum to another. Angles in
// radians, heights in metres, all in place.
class DatumTransformation {
public:
    virtual ~DatumTransformation() = default;
    // Source datum to target datum.
    virtual bool Forward(double& longitude, double& latitude, double& height) const = 0;
    // Target datum to source datum.
    virtual bool Inverse(double& longitude, double& latitude, double& height) const = 0;
};

// The standard (full) Molodensky transformation between two ellipsoids whose
// centres differ by dx, dy, dz metres (source to target). On a pole the
// longitude is left as it is.
class Molodensky : public DatumTransformation {
public:
    Molodensky(double sourceA, double sourceF, double targetA, double targetF, double dx, double dy, double dz);

    bool Forward(double& longitude, double& latitude, double& height) const override;
    bool Inverse(double& longitude, double& latitude, double& height) const override;

private:
    double m_sourceA;
    double m_sourceF;
    double m_sourceE2;
    double m_targetA;
    double m_targetF;
    double m_targetE2;
    double m_dx;
    double m_dy;
    double m_dz;
};
