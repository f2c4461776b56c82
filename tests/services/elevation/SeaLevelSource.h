#pragma once

// A test-only elevation source: sea level everywhere, keeping the options
// its maker was given. Added to a table as one row (ElevationSourcesTest).

#include "services/elevation/ElevationSources.h"

class SeaLevelSource : public GeoElevServer {
public:
    explicit SeaLevelSource(ServiceOptions options) : options(std::move(options)) {}
    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"Sea level"; }
    bool GetElevation(double& elevation, double, double) override
    {
        elevation = 0;
        return true;
    }
    double GetGridSpacing() const override { return 1.0; }
    bool IsAvailable() override { return true; }

    static std::unique_ptr<GeoElevServer> Make(const GeoElevServerArgs&, const ServiceOptions& options)
    {
        return std::make_unique<SeaLevelSource>(options);
    }

    ServiceOptions options;
};
