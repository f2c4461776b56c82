#pragma once

#include "app/docapi/ElevationSource.h"
#include "services/http/GeoServerBase.h"

#include <string>

// The elevation of a position from the USGS elevation point query service
// (United States only).
class UsgsGovElev : public GeoElevServer, public GeoServerBase {
public:
    explicit UsgsGovElev(std::wstring baseUrl = {}) : m_baseUrl(std::move(baseUrl)) {}

    bool IsOffline() const override { return false; }
    const wchar_t* GetDisplayName() const override { return L"U.S. Geological Survey (usgs.gov, 3DEP 10m) - US area"; }
    bool GetElevation(double& elevation, double latitude, double longitude) override;
    double GetGridSpacing() const override { return 1.0 / 10800.0; }
    bool IsAvailable() override;
    const wchar_t* GetName() const override { return GetDisplayName(); }

    std::string BuildUrl(double latitude, double longitude) const;
    // The number at "result/value"; -1000000 and below mean no data.
    static bool ReadReply(const std::string& reply, double& elevation);

private:
    std::wstring m_baseUrl;
};
