#pragma once

#include "app/docapi/ElevationSource.h"
#include "services/http/GeoServerBase.h"

#include <string>

// The elevation of a position from the Open-Elevation lookup service. The
// only client that backs off and repeats on HTTP 429.
class OpenElevationCom : public GeoElevServer, public GeoServerBase {
public:
    explicit OpenElevationCom(std::wstring baseUrl = {});

    bool IsOffline() const override { return false; }
    const wchar_t* GetDisplayName() const override { return L"Open-Elevation (open-elevation.com)"; }
    bool GetElevation(double& elevation, double latitude, double longitude) override;
    double GetGridSpacing() const override { return 1.0 / 3600.0; }
    bool IsAvailable() override;
    const wchar_t* GetName() const override { return GetDisplayName(); }

    std::string BuildUrl(double latitude, double longitude) const;
    // The JSON reply in exactly the service's form (white space aside); the
    // elevation of its last result.
    static bool ReadReply(const std::string& reply, double& elevation);

private:
    std::wstring m_baseUrl;
};
