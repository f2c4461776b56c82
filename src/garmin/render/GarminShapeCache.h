#pragma once

#include "garmin/img/GarminLabel.h"
#include "garmin/img/RgnObject.h"
#include "garmin/render/TypPrimitives.h"
#include "platform/memory/AnonymousPages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IMapServer;

// The shapes of polygons and polylines as a render draws them, kept from
// render to render: the decoded positions, the same on the view's plane (see
// MapPlaneTransform) and the label. A plane point does not depend on where
// the view looks or on its scale, only on the plane, so a view moved or
// zoomed finds what it showed before already decoded and converted.
//
// The shapes are those of one plane: another plane forgets them. They point
// into the maps' bytes, so the owner forgets them (Clear) when the maps
// close. They are laid one after the other on a block of pages of its own,
// marked for huge pages: fresh memory costs a fault per page touched, which
// on small pages costs more than the shapes save. When the block is full
// every shape is forgotten and the block is filled anew, which bounds the
// memory. Not safe for two threads at once.
class GarminShapeCache {
public:
    struct Shape {
        const TypPosition* positions = nullptr;
        const TypPlanePoint* plane = nullptr; // as many as positions
        std::size_t count = 0;
        const GarminLabel* label = nullptr; // when asked for
    };

    void Clear();
    // The plane the shapes found from now on are converted to; another one
    // than before forgets the kept shapes.
    void UsePlane(std::uint64_t planeId);
    // The object's shape (a polygon's or a polyline's), with its label when
    // asked; decoded and converted through the server, whose plane is the
    // one in use, when not kept. What it points to holds until the next call.
    Shape Find(const RgnObject& object, bool polygon, bool withLabel, const IMapServer& server);

    std::size_t GetShapeCount() const { return shapes_; }
    std::size_t GetUsedBytes() const { return used_; }
    // The size of the block (a smaller one for tests); the shapes are forgotten.
    void SetBlockBytes(std::size_t bytes);
    // Lays the shapes from now on on pages of the owner's, from their start
    // (aligned to 8) up, instead of on a block of the cache's own; the owner
    // keeps them mapped while the cache lives. The shapes are forgotten.
    void UseBlock(std::uint8_t* pages, std::size_t bytes);
    // Some 40 bytes a point: a few views of a dense town.
    static constexpr std::size_t DefaultBlockBytes = std::size_t{16} << 20;

private:
    // A kept shape on the block: this head, its positions, its plane points,
    // then its label's characters.
    struct Head {
        const std::uint8_t* record;
        const std::uint8_t* raw; // the label's
        std::uint32_t kind;      // level, 16 for a polygon, 32 when extended
        std::uint32_t count;
        std::uint32_t textLength;
        std::uint32_t labelled; // 1 when the label was decoded
    };
    static std::uint32_t Kind(const RgnObject& object, bool polygon);
    // The shape's slot in slots_ (its head's offset / 8 + 1), or the free
    // slot where it belongs.
    std::uint32_t& Slot(const std::uint8_t* record, std::uint32_t kind);
    void Grow();
    // Decodes the object into buffer_; the number of positions.
    std::size_t Decode(const RgnObject& object, bool polygon, GarminLabel* label);
    const Head& HeadAt(std::uint32_t slot) const;
    Shape ShapeOf(const Head& head);
    // Converts buffer_'s first n positions into the scratch lists.
    void Convert(std::size_t n, const IMapServer& server);

    std::uint64_t planeId_ = 0;
    std::size_t blockBytes_ = DefaultBlockBytes;
    AnonymousPages ownBlock_; // mapped at the first shape, unless the owner's are used
    std::uint8_t* block_ = nullptr;
    std::size_t blockSize_ = 0;
    std::size_t used_ = 0;
    std::size_t shapes_ = 0;
    // Open addressing, never more than half full.
    std::vector<std::uint32_t> slots_;
    std::vector<GarminPosition> buffer_;
    // A shape that is not kept (larger than the block, or no block).
    std::vector<TypPosition> positions_;
    std::vector<TypPlanePoint> plane_;
    GarminLabel label_;
};
