#pragma once

// A latitude and longitude box around a position that holds every position
// within a distance of it on the WGS 84 ellipsoid: a cheap test that rules
// positions out before the exact distance is computed. Positions inside the
// box may still be farther away.
class GeoSearchBox {
public:
    // A distance that is negative or not a number gives a box that holds nothing.
    GeoSearchBox(double latitude, double longitude, double distance);

    bool Contains(double latitude, double longitude) const;
    double GetMinLatitude() const { return m_latitude - m_latitudeSpan; }
    double GetMaxLatitude() const { return m_latitude + m_latitudeSpan; }

private:
    double m_latitude;
    double m_longitude;
    double m_latitudeSpan = -1.0;  // degrees either side; negative: empty box
    double m_longitudeSpan = -1.0; // degrees either side; 180 or more: every longitude
};
