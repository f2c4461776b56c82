#pragma once

#include "app/docapi/ElevationSource.h"
#include "services/http/GeoServerBase.h"

#include <string>

// The public services' addresses; a settings override replaces them.
inline constexpr const char* GeoNamesDefaultBaseUrl = "http://api.geonames.org/";
inline constexpr const char* UsgsElevationDefaultBaseUrl = "https://epqs.nationalmap.gov/";
inline constexpr const char* OpenElevationDefaultBaseUrl = "https://api.open-elevation.com/";

// The elevation of a position from the GeoNames elevation service, by one of
// its models (0 SRTM3, 1 ASTER GDEM, 2 GTOPO30; any other value is 0). The
// account name is sent with every request.
class GeoNamesOrgElev : public GeoElevServer, public GeoServerBase {
public:
    // baseUrl: the service's address ("" for the public one).
    GeoNamesOrgElev(std::wstring account, int model, std::wstring baseUrl = {});

    bool IsOffline() const override { return false; }
    const wchar_t* GetDisplayName() const override;
    bool GetElevation(double& elevation, double latitude, double longitude) override;
    double GetGridSpacing() const override;
    bool IsAvailable() override;
    const wchar_t* GetName() const override { return GetDisplayName(); }

    std::string BuildUrl(double latitude, double longitude) const;
    // The reply is a bare number; -9999 and below mean no data.
    static bool ReadReply(const std::string& reply, double& elevation);

protected:
    // The text request the three web elevation sources share.
    bool RequestElevationText(const std::string& url, std::string& reply) { return RequestText(url, reply); }

private:
    std::wstring m_account;
    int m_model;
    std::wstring m_baseUrl;
};

// IsAvailable of the web sources: an elevation above 0 at a test position in
// the United States.
bool TestWebElevation(GeoElevServer& server);

// Formats a coordinate as the services want it, "%.7lf" in every locale.
std::string FormatCoordinate(double value);
