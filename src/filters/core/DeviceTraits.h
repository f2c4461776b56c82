#pragma once

#include <cstdint>
#include <string>

// The limits of a GPS device and the default names of the items sent to it.
class DeviceTraits {
public:
    virtual ~DeviceTraits() = default;

    // Limits 1, 2 and 6 are device properties no filter reads yet.
    virtual int GetLimit1() const = 0;
    virtual int GetLimit2() const = 0;
    virtual int GetMaxWaypoints() const = 0;
    virtual int GetMaxRoutes() const = 0;
    virtual int GetMaxTracks() const = 0;
    virtual int GetLimit6() const = 0;

    // "R%0*i", "T%0*i" and "W%0*i": the number zero-padded to the digit count
    // of the largest number of routes, tracks or waypoints. Always true.
    virtual bool GetDefaultRouteName(std::wstring& name, int number) const;
    virtual bool GetDefaultTrackName(std::wstring& name, int number) const;
    virtual bool GetDefaultWaypointName(std::wstring& name, int number) const;
};

// The fallback traits of every filter.
class StandardDeviceTraits : public DeviceTraits {
public:
    int GetLimit1() const override { return 8; }
    int GetLimit2() const override { return 8; }
    int GetMaxWaypoints() const override { return 500; }
    int GetMaxRoutes() const override { return 20; }
    int GetMaxTracks() const override { return 1; }
    int GetLimit6() const override { return 125; }
};

// The traits the document hands to its filters and editing interface.
class Geko201 : public DeviceTraits {
public:
    int GetLimit1() const override { return 12; }
    int GetLimit2() const override { return 6; }
    int GetMaxWaypoints() const override { return 500; }
    int GetMaxRoutes() const override { return 20; }
    int GetMaxTracks() const override { return 100; }
    int GetLimit6() const override { return 125; }
};

// The one StandardDeviceTraits object of the program (static lifetime).
DeviceTraits* GetStandardDeviceTraits();

// The number of characters of the value written in decimal: 1 for 0, 2 for 20.
int CountDecimalDigits(std::uint64_t value);

// The number as printf's "%0*i" writes it: zero-padded to at least width
// characters, a minus sign counting towards the width.
std::wstring FormatZeroPadded(long long number, int width);
