#pragma once

#include <string>
#include <string_view>

class Profile;

// A map projection of the world map or the Garmin map, as the settings keep
// it: PROJ parameters, the drawn range and two drawing flags. Stored in
// section "Settings" under the record's prefix, "_" and the field's key (for
// example "WorldProj1_WorldProjLonMin").
struct WorldProjection {
    static constexpr std::wstring_view MollweideParameters = L"+proj=moll +ellps=WGS84 +over +lon_0=0";
    static constexpr std::wstring_view MercatorParameters = L"+proj=merc +ellps=WGS84 +over +lon_0=0";

    std::wstring parameters{MollweideParameters}; // PROJ parameter list
    double lonMin = -180.0;                       // degrees
    double lonMax = 180.0;
    double latMin = -90.0;
    double latMax = 90.0;
    bool shorelines = true; // draw the built-in coastlines
    bool graticule = true;  // draw the graticule

    // The Mollweide defaults.
    WorldProjection() = default;
    // The defaults with other parameters (the Garmin map uses Mercator).
    explicit WorldProjection(std::wstring_view projParameters) : parameters(projParameters) {}

    // Every field read from the profile, with the current record's value
    // where a key is missing.
    static WorldProjection Load(const Profile& profile, std::wstring_view prefix, const WorldProjection& current);
    // Writes the seven keys.
    void Save(Profile& profile, std::wstring_view prefix) const;

    // True when any field differs (doubles exactly; a NaN always differs).
    bool Differs(const WorldProjection& other) const;

    bool operator==(const WorldProjection&) const = default;
};
