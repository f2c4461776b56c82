#pragma once

#include "filters/core/FilterTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class Waypoint;

// Reading runs of track points in the form devices and programs write them,
// without a tree: a point of that form is read straight from the text. The
// form is narrow on purpose: whatever lies outside it (comments, CDATA,
// references in a name, attributes on a child, text between the elements,
// any child that has no plain text) sends the whole run to the tree reader,
// and so does a point the tree reader would refuse, so that each run is read
// exactly as the tree reader reads it, errors included.
class CommonPoints {
public:
    // The run of text [begin, end), which must outlive the reader.
    CommonPoints(const char* begin, const char* end);

    // Reads the run's points into points; false, with points in an
    // unknown state, when the run is not all white space and common points.
    bool Read(std::vector<std::unique_ptr<Waypoint>>& points);

private:
    // The texts ReadPoint took each value from, and how often it set the
    // extension values: the views point into the text of the point.
    struct Roles {
        std::string_view lat;  // lat and lon only from the usual 'lat="..." lon="..."'
        std::string_view lon;
        std::string_view elevation;
        std::string_view time;
        std::string_view heartRate;
        std::string_view cadence;
        std::string_view temperature;
        std::string_view power;
        int trackPointExtensions = 0;  // calls of SetGpxTrackPointValues
        int extensions = 0;            // calls of SetGpxPower
    };

    // The text of the last point read, as the pieces between its values:
    // the points of a track are mostly written alike, so the next point is
    // compared with those pieces, and when it has exactly the same ones
    // (markup, names, white space), ReadPoint would take the same path
    // through it, and only its values need reading. Values are the two
    // position attributes and the text of each element that holds no
    // element; each of the point's values comes from the same slot as in
    // the last point.
    struct Shape {
        static constexpr std::size_t MaxSlots = 16;
        static constexpr int None = -1;
        bool known = false;
        std::size_t slots = 0;
        std::array<std::string_view, MaxSlots + 1> pieces;  // before each slot, and after the last
        std::array<bool, MaxSlots> attribute{};  // a position attribute (else element text)
        std::array<bool, MaxSlots> blank{};      // only white space in the last point: only that matches
        enum Kind : std::uint8_t { Text, Decimal, Integer };
        std::array<Kind, MaxSlots> kind{};       // how the value is read: lat, lon and elevation
                                                 // as decimals, hr, cad and power as integers
        int lat = None;
        int lon = None;
        int elevation = None;
        int time = None;
        int heartRate = None;
        int cadence = None;
        int temperature = None;
        int power = None;
        bool trackPointExtension = false;
        bool extensions = false;
    };

    bool ReadAndLearn(Waypoint& point);
    // Takes the shape of the point text [begin, end) that ReadPoint has just
    // read with these roles; a point of an odd shape leaves none.
    void Learn(const char* begin, const char* end, const Roles& roles);
    // Reads the point at the position when its text has the shape of the
    // last one, as ReadPoint would; false (the point in an unknown state,
    // the position unchanged) when it has not, or when a value does not read.
    bool ReadLikeTheLast(Waypoint& point);

    void SkipSpace();
    bool Take(std::string_view text);
    // "</name>" of the element just opened, after white space.
    bool Close(std::string_view name);
    // A start tag without attributes, "<name>", after white space.
    bool Open(std::string_view& name);
    // At an end tag after white space: true.
    bool AtEnd();
    // The text of the element opened as name and its end tag: the text the
    // tree reader gives, without the white space around it (empty for none).
    bool Value(std::string_view name, std::string_view& text);

    bool ReadPoint(Waypoint& point);
    // ReadGpxPosition, with the usual 'lat="..." lon="..."' taken apart in
    // place. The texts of the usual form go to roles (when given).
    static bool ReadCommonPosition(std::string_view attributes, double& lat, double& lon, Roles* roles);
    // The children of an extensions element and its end tag.
    bool ReadExtensions(Waypoint& point);
    bool ReadTrackPointExtension(std::string_view element, Waypoint& point);

    const char* p_;
    const char* end_;
    Iso8601Day day_;
    Shape shape_;
    Roles* roles_ = nullptr;  // where ReadPoint tells its values' texts, when set
};
