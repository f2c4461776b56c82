/*
 * Makes the Top50 model usable as an elevation source, through an adapter that keeps only a
 * pointer to it.
 */
#pragma once

#include "app/docapi/ElevationSource.h"

class Top50dgm;

// Elevations from the Top50 elevation model; the model outlives the source.
class Top50Elev : public GeoElevServer {
public:
    // The pointer is not tested here or in the queries, so it must not be null.
    explicit Top50Elev(Top50dgm* model) : m_model(model) {}

    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"Top50 offline data"; }
    bool GetElevation(double& elevation, double latitude, double longitude) override;
    double GetGridSpacing() const override { return 1.0 / 3000.0; }
    bool IsAvailable() override;
    bool Covers(double latitude, double longitude) override;

private:
    Top50dgm* m_model;
};
