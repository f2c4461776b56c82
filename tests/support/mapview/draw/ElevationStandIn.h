#pragma once

// Elevation sources made of formulas, for the relief shading: flat ground,
// tilted planes, a Gaussian hill; each counts its questions and may run a
// hook per sample (a test clock that advances, or a sleep).

#include "app/docapi/ElevationSource.h"
#include "support/mapview/draw/LinearMapServer.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace kvtest {

class FormulaElevation : public GeoElevServer {
public:
    using Formula = std::function<double(double latitude, double longitude)>;

    explicit FormulaElevation(Formula formula, double gridSpacing = 0.0, bool offline = true)
        : m_formula(std::move(formula)), m_gridSpacing(gridSpacing), m_offline(offline)
    {
    }

    bool IsOffline() const override { return m_offline; }
    const wchar_t* GetDisplayName() const override { return L"Formula"; }
    bool GetElevation(double& elevation, double latitude, double longitude) override
    {
        ++calls;
        if (perSample)
            perSample();
        elevation = m_formula(latitude, longitude);
        return true;
    }
    double GetGridSpacing() const override { return m_gridSpacing; }
    bool IsAvailable() override { return true; }

    int calls = 0;
    // Runs once per question, before the answer.
    std::function<void()> perSample;

private:
    Formula m_formula;
    double m_gridSpacing;
    bool m_offline;
};

// Level ground at 500 m.
inline FormulaElevation::Formula FlatGround()
{
    return [](double, double) { return 500.0; };
}

// A plane rising by rise metres per degree towards the east (east > 0) and
// the north (north > 0).
inline FormulaElevation::Formula TiltedPlane(double east, double north)
{
    return [east, north](double latitude, double longitude) { return 1000.0 + east * longitude + north * latitude; };
}

// A hill of the height at the position, falling off with sigma degrees.
inline FormulaElevation::Formula GaussianHill(double latitude0, double longitude0, double height, double sigma)
{
    return [=](double latitude, double longitude) {
        const double dx = longitude - longitude0;
        const double dy = latitude - latitude0;
        return 100.0 + height * std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
    };
}

// A linear map whose view state is its centre, so that a kept drawing can
// tell a scrolled view from the same one.
class ViewedLinearServer : public LinearMapServer {
public:
    using LinearMapServer::LinearMapServer;
    bool GetViewState(MapViewState& state) const override
    {
        const Rect& client = GetClientRect();
        state = MapViewState();
        return PixelToGeo((client.left + client.right) / 2.0, (client.top + client.bottom) / 2.0, &state.longitude,
                          &state.latitude, true);
    }
};

} // namespace kvtest
