/*
 * Steps through the variable-length objects of one subdivision, section by section. A Begin method
 * lists up to three sections in the order to visit, and EnterSection opens the next one that
 * yields an object. Describe points the shared RgnObject at the current record and measures it,
 * and Next moves on by that size. Object() is a view that changes with each step, so what is
 * needed later must be taken from it before Next is called.
 */
#include "garmin/img/RgnCursor.h"

#include "garmin/img/GarminSubImage.h"

bool RgnCursor::BeginPoints(const GarminSubImage& tile, unsigned level, unsigned index)
{
    return Begin(tile, level, index, IndexedPoints, Points, ExtendedPoints);
}

bool RgnCursor::BeginPolygons(const GarminSubImage& tile, unsigned level, unsigned index)
{
    return Begin(tile, level, index, Polygons, ExtendedPolygons, NoSection);
}

bool RgnCursor::BeginPolylines(const GarminSubImage& tile, unsigned level, unsigned index, bool standardOnly)
{
    return Begin(tile, level, index, Polylines, standardOnly ? NoSection : ExtendedPolylines, NoSection);
}

// Clears the state of an earlier walk first, so a cursor can be reused. When the tile or
// subdivision is not there, section_ is set past the last slot and valid_ stays false, which makes
// Next answer false.
bool RgnCursor::Begin(const GarminSubImage& tile, unsigned level, unsigned index, Section a, Section b, Section c)
{
    valid_ = false;
    object_.Reset();
    tile_ = &tile;
    level_ = level;
    index_ = index;
    sections_[0] = a;
    sections_[1] = b;
    sections_[2] = c;
    section_ = 0;
    const TreFile* tre = tile.GetTre();
    if (!tre || !tile.GetRgn() || !tre->GetSubdivision(level, index)) {
        section_ = 3;
        return false;
    }
    return EnterSection();
}

bool RgnCursor::EnterSection()
{
    const TreFile* tre = tile_->GetTre();
    for (; section_ < 3; ++section_) {
        const Section s = sections_[section_];
        if (s == NoSection)
            continue;
        const std::uint8_t* start = nullptr;
        const std::uint8_t* end = nullptr;
        bool ok = false;
        switch (s) {
        case IndexedPoints:
            ok = tile_->GetSubdivisionRgnRange(start, end, level_, index_, GarminSubImage::RgnIndexedPoints);
            break;
        case Points:
            ok = tile_->GetSubdivisionRgnRange(start, end, level_, index_, GarminSubImage::RgnPoints);
            break;
        case Polylines:
            ok = tile_->GetSubdivisionRgnRange(start, end, level_, index_, GarminSubImage::RgnPolylines);
            break;
        case Polygons:
            ok = tile_->GetSubdivisionRgnRange(start, end, level_, index_, GarminSubImage::RgnPolygons);
            break;
        case ExtendedPoints:
            ok = tile_->GetExtendedRange(start, end, level_, index_, GarminSubImage::ExtendedPoints);
            break;
        case ExtendedPolylines:
            ok = tile_->GetExtendedRange(start, end, level_, index_, GarminSubImage::ExtendedPolylines);
            break;
        case ExtendedPolygons:
            ok = tile_->GetExtendedRange(start, end, level_, index_, GarminSubImage::ExtendedPolygons);
            break;
        case NoSection:
            break;
        }
        // A missing or empty section is no error; the search goes on with the next slot.
        if (!ok || start >= end)
            continue;
        position_ = start;
        end_ = end;
        // Gives the view its tile, level and subdivision with no record yet; Describe then adds
        // the record and whether it is extended.
        object_.Set(tile_, level_, tre->GetSubdivision(level_, index_), nullptr, nullptr);
        if (Describe())
            return valid_ = true;
    }
    valid_ = false;
    return false;
}

bool RgnCursor::Describe()
{
    const Section s = sections_[section_];
    const bool extended = s == ExtendedPoints || s == ExtendedPolylines || s == ExtendedPolygons;
    if (extended)
        object_.SetExtended(position_, end_);
    else
        object_.SetStandard(position_, end_);
    switch (s) {
    case IndexedPoints:
    case Points:
    case ExtendedPoints:
        size_ = object_.GetPointRecordSize();
        break;
    case Polylines:
    case ExtendedPolylines:
        size_ = object_.GetPolylineRecordSize();
        break;
    default:
        size_ = object_.GetPolygonRecordSize();
        break;
    }
    // A size of 0 means the record does not fit. Refusing it also ensures that Next moves forward
    // each time.
    return size_ > 0;
}

bool RgnCursor::Next()
{
    if (!valid_)
        return false;
    position_ += size_;
    if (position_ < end_ && Describe())
        return true;
    // Reached at the end of a section and also after a record that does not fit: without its size
    // the start of the following record is unknown, so the rest of the section is given up.
    ++section_;
    return EnterSection();
}
