#pragma once

#include "geo/model/PointText.h"
#include "platform/memory/BlockArena.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>

// The "none" marker of optional doubles (elevation, temperature, ...): compared exactly.
inline constexpr double NoValue = DBL_EPSILON;

inline constexpr bool HasValue(double value) { return value != NoValue; }

// Flag bits that choose the fields of a point in edits of several points at
// once (Waypoint::AssignFields). Bits above Temperature have no meaning.
namespace PointField {
inline constexpr unsigned Name = 0x001;
inline constexpr unsigned Comment = 0x002;
inline constexpr unsigned Position = 0x004; // latitude and longitude
inline constexpr unsigned Elevation = 0x008;
inline constexpr unsigned Symbol = 0x010;
inline constexpr unsigned DisplayMode = 0x020;
inline constexpr unsigned Time = 0x040;
inline constexpr unsigned HeartRate = 0x080;
inline constexpr unsigned Cadence = 0x100;
inline constexpr unsigned Power = 0x200;
inline constexpr unsigned Temperature = 0x400;
} // namespace PointField

// How many points ahead a pass over a list's points asks for the point it
// will reach (about 4 KB): the points of a list mostly lie one after the
// other in memory, but each is reached through its own pointer.
inline constexpr std::size_t PointPrefetchAhead = 64;

// One point: a waypoint of the project, a route point or a track point.
class Waypoint {
public:
    double lat = 0.0;                  // degrees
    double lon = 0.0;                  // degrees
    double elevation = NoValue;        // metres
    std::int64_t time = 0;             // seconds since 1970-01-01 UTC; 0 = none
    double temperature = NoValue;      // degrees Celsius
    PointText name;
    PointText comment;                 // may carry a link written as <target>
    std::int16_t symbol = -1;          // index into the device symbol table; -1 = none
    std::int16_t displayMode = -1;     // 0 symbol and name, 1 symbol only; -1 = none
    std::int16_t heartRate = 0;        // beats per minute; 0 = none
    std::int16_t cadence = -1;         // revolutions per minute; -1 (stored 0xFFFF) = none
    std::int16_t power = -1;           // watts; -1 (stored 0xFFFF) = none

    bool HasElevation() const { return HasValue(elevation); }
    bool HasTime() const { return time != 0; }
    bool HasTemperature() const { return HasValue(temperature); }

    // Keeps the fields this point shares with the other one and resets every
    // other field to its none value (position: both coordinates to 0 when
    // either differs). Used to show what several selected points have in common.
    void MergeCommon(const Waypoint& other);

    // Copies exactly the fields of the values whose PointField bits are set.
    void AssignFields(const Waypoint& values, unsigned fields);

    // Finds a link written in the comment as <target>. A '<' followed by white
    // space does not open a link. With link null the call only tests.
    bool GetLink(std::wstring* link) const;

    friend bool operator==(const Waypoint&, const Waypoint&) = default;

    // Points made one after the other (a track read from a file, the copy
    // of a way) lie one after the other in memory, without a heap block
    // each. A point keeps its address for its life, whichever list holds it.
    static void* operator new(std::size_t size) { return BlockArena::Allocate(size, alignof(Waypoint)); }
    static void operator delete(void* point, std::size_t size) noexcept { BlockArena::Release(point, size); }

    // Deletes the points as delete would one by one, with one update of the
    // shared count for each run of points that lie in the same chunk (the
    // points of a list mostly do). Null entries are passed over.
    static void DeleteMany(Waypoint* const* points, std::size_t count) noexcept;
};

// A long track is bound by the bytes of its points: the wide fields first,
// the texts (six bytes each where PointText packs its address) and the short
// fields at the end, no padding between them.
static_assert(sizeof(void*) != 8 || sizeof(Waypoint) == (sizeof(PointText) == 6 ? 64 : 72),
              "a point is 64 bytes on 64-bit systems, 72 with whole pointers for its texts");
