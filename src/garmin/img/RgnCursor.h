#pragma once

#include "garmin/img/RgnObject.h"

#include <cstdint>

class GarminSubImage;

// Walks the objects of one kind in one subdivision: the points (indexed
// points, then points, then extended points), the polygons (standard, then
// extended) or the polylines (standard, then extended unless asked for the
// standard ones only). Each object is handed out only when its whole record
// lies inside its section; a record that does not, or whose size cannot be
// told, ends its section. Nothing is allocated.
//
//     RgnCursor cursor;
//     for (bool more = cursor.BeginPolylines(tile, level, index); more; more = cursor.Next())
//         use(cursor.Object());
class RgnCursor {
public:
    // Each positions the cursor on the first object; false when there is none.
    bool BeginPoints(const GarminSubImage& tile, unsigned level, unsigned index);
    bool BeginPolygons(const GarminSubImage& tile, unsigned level, unsigned index);
    bool BeginPolylines(const GarminSubImage& tile, unsigned level, unsigned index, bool standardOnly = false);
    // Moves to the next object; false at the end.
    bool Next();

    const RgnObject& Object() const { return object_; }
    // The current object is an indexed point.
    bool IsIndexedPoint() const { return valid_ && sections_[section_] == IndexedPoints; }
    // The current object's section: [position, end) holds the rest.
    const std::uint8_t* GetPosition() const { return position_; }
    const std::uint8_t* GetEnd() const { return end_; }

private:
    enum Section : std::uint8_t {
        IndexedPoints,
        Points,
        ExtendedPoints,
        Polylines,
        ExtendedPolylines,
        Polygons,
        ExtendedPolygons,
        NoSection,
    };

    bool Begin(const GarminSubImage& tile, unsigned level, unsigned index, Section a, Section b, Section c);
    // Opens sections from section_ on until one has an object.
    bool EnterSection();
    // Makes the view describe the object at the position; false when its
    // record does not fit.
    bool Describe();

    const GarminSubImage* tile_ = nullptr;
    unsigned level_ = 0;
    unsigned index_ = 0;
    Section sections_[3] = {NoSection, NoSection, NoSection};
    unsigned section_ = 0;
    const std::uint8_t* position_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::size_t size_ = 0;  // of the current object
    bool valid_ = false;
    RgnObject object_;
};
