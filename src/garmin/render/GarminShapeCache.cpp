/*
 * Looks shapes up by record address and kind in a hash table whose entries are offsets into one
 * block of memory. On a miss the object is decoded into buffer_, converted into positions_ and
 * plane_, and copied behind a Head at the block's fill mark used_. The table, used_ and shapes_
 * describe the same block contents, so they are reset together. Find doesn't compare planes
 * itself: UsePlane has to come first when the plane changes.
 */
#include "garmin/render/GarminShapeCache.h"

#include "mapview/core/IMapServer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t Align = 8;

// Rounds up to a multiple of Align: 41 becomes 48, and 48 stays 48.
std::size_t Rounded(std::size_t bytes) { return (bytes + Align - 1) / Align * Align; }

} // namespace

void GarminShapeCache::Clear()
{
    // The table keeps its length, so it needn't grow again; the block's old bytes stay until they
    // are overwritten.
    slots_.assign(slots_.size(), 0);
    used_ = 0;
    shapes_ = 0;
}

void GarminShapeCache::UsePlane(std::uint64_t planeId)
{
    if (planeId == planeId_)
        return;
    Clear();
    planeId_ = planeId;
}

void GarminShapeCache::SetBlockBytes(std::size_t bytes)
{
    blockBytes_ = bytes;
    ownBlock_ = AnonymousPages();
    block_ = nullptr;
    blockSize_ = 0;
    slots_.clear();
    used_ = 0;
    shapes_ = 0;
}

void GarminShapeCache::UseBlock(std::uint8_t* pages, std::size_t bytes)
{
    // Leaves blockBytes_ at 0, so with null pages Find maps no block of its own and keeps nothing.
    SetBlockBytes(0);
    if (pages != nullptr) {
        block_ = pages;
        blockSize_ = bytes;
    }
}

std::uint32_t GarminShapeCache::Kind(const RgnObject& object, bool polygon)
{
    // The flags stay apart from the level only while it is below 16: level 3 of an extended
    // polygon gives 3 + 16 + 32 = 51.
    return object.GetLevel() | (polygon ? 16u : 0u) | (object.IsExtended() ? 32u : 0u);
}

const GarminShapeCache::Head& GarminShapeCache::HeadAt(std::uint32_t slot) const
{
    return *reinterpret_cast<const Head*>(block_ + (static_cast<std::size_t>(slot) - 1) * Align);
}

std::uint32_t& GarminShapeCache::Slot(const std::uint8_t* record, std::uint32_t kind)
{
    // The mask needs a table length that is a power of two, which Grow provides; Find grows an
    // empty table before coming here. Free slots always remain, so the probing ends.
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record)) ^ kind;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    for (;;) {
        std::uint32_t& slot = slots_[at];
        if (slot == 0)
            return slot;
        const Head& head = HeadAt(slot);
        if (head.record == record && head.kind == kind)
            return slot;
        at = (at + 1) & mask;
    }
}

void GarminShapeCache::Grow()
{
    std::vector<std::uint32_t> old(slots_.size() * 2 > 1024 ? slots_.size() * 2 : 1024, 0);
    // Swapped first, so that Slot probes the new table; only slot numbers move, the heads stay
    // where they are on the block.
    old.swap(slots_);
    for (const std::uint32_t slot : old) {
        if (slot != 0) {
            const Head& head = HeadAt(slot);
            Slot(head.record, head.kind) = slot;
        }
    }
}

std::size_t GarminShapeCache::Decode(const RgnObject& object, bool polygon, GarminLabel* label)
{
    if (buffer_.empty())
        buffer_.resize(1000);
    for (;;) {
        const std::size_t n = polygon ? object.GetPolygonPoints(buffer_.data(), buffer_.size(), label)
                                      : object.GetPolylinePoints(buffer_.data(), buffer_.size(), label);
        // A count above the buffer's size means the points did not fit: 1200 points against 1000
        // enlarge it to 1800 and decode again.
        if (n <= buffer_.size())
            return n;
        buffer_.assign(n * 3 / 2, GarminPosition{});
    }
}

void GarminShapeCache::Convert(std::size_t n, const IMapServer& server)
{
    positions_.resize(n);
    plane_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const GarminPosition& p = buffer_[i];
        positions_[i] = {p.lat, p.lon};
        // As ViewPixels converts, with NaN where it refuses.
        double x = 0.0, y = 0.0;
        // The failed point keeps its place, so plane_[i] still belongs to positions_[i].
        if (!(std::isfinite(p.lon) && std::isfinite(p.lat) && server.GeoToPlane(p.lon, p.lat, &x, &y)))
            x = y = std::numeric_limits<double>::quiet_NaN();
        plane_[i] = {x, y};
    }
}

GarminShapeCache::Shape GarminShapeCache::ShapeOf(const Head& head)
{
    const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(&head) + sizeof(Head);
    Shape shape;
    shape.count = head.count;
    shape.positions = reinterpret_cast<const TypPosition*>(at);
    shape.plane = reinterpret_cast<const TypPlanePoint*>(at + head.count * sizeof(TypPosition));
    if (head.labelled) {
        const auto* text = reinterpret_cast<const wchar_t*>(at + head.count * (sizeof(TypPosition) + sizeof(TypPlanePoint)));
        // Copied into the one label_ all shapes share, which is why the next call may change an
        // earlier shape's label.
        label_.text.assign(text, head.textLength);
        label_.raw = head.raw;
        shape.label = &label_;
    }
    return shape;
}

GarminShapeCache::Shape GarminShapeCache::Find(const RgnObject& object, bool polygon, bool withLabel,
                                                const IMapServer& server)
{
    const std::uint8_t* record = object.GetRecord();
    const std::uint32_t kind = Kind(object, polygon);
    // Mapped only when a shape is first wanted; while block_ stays null, shapes come from the
    // scratch lists and mapping is tried again on each call.
    if (block_ == nullptr && blockBytes_ >= sizeof(Head)) {
        ownBlock_ = AnonymousPages(blockBytes_);
        block_ = ownBlock_.Data();
        blockSize_ = ownBlock_.Size();
    }
    if (block_ != nullptr) {
        // Makes room for one more shape before probing: 1024 slots take 512 shapes, and with those
        // kept the next call doubles the table.
        if (2 * (shapes_ + 1) > slots_.size())
            Grow();
        if (const std::uint32_t slot = Slot(record, kind); slot != 0) {
            const Head& head = HeadAt(slot);
            // A shape kept without its label is kept anew with it.
            if (head.labelled || !withLabel)
                return ShapeOf(head);
        }
    }
    label_.Clear();
    const std::size_t n = Decode(object, polygon, withLabel ? &label_ : nullptr);
    Convert(n, server);
    const std::size_t textLength = withLabel ? label_.text.size() : 0;
    const std::size_t bytes =
        sizeof(Head) + Rounded(n * (sizeof(TypPosition) + sizeof(TypPlanePoint)) + textLength * sizeof(wchar_t));
    if (block_ == nullptr || bytes > blockSize_) {
        // Not kept: answered from the scratch lists.
        Shape shape;
        shape.positions = positions_.data();
        shape.plane = plane_.data();
        shape.count = n;
        shape.label = withLabel ? &label_ : nullptr;
        return shape;
    }
    // Must come before the write address and the slot are taken, since it sets used_ to 0 and
    // empties the table. The shape then fits, as larger ones have returned above.
    if (used_ + bytes > blockSize_)
        Clear();
    std::uint8_t* at = block_ + used_;
    Head head{record, label_.raw, kind, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(textLength),
              withLabel ? 1u : 0u};
    std::memcpy(at, &head, sizeof(Head));
    std::uint8_t* data = at + sizeof(Head);
    std::memcpy(data, positions_.data(), n * sizeof(TypPosition));
    std::memcpy(data + n * sizeof(TypPosition), plane_.data(), n * sizeof(TypPlanePoint));
    std::memcpy(data + n * (sizeof(TypPosition) + sizeof(TypPlanePoint)), label_.text.data(), textLength * sizeof(wchar_t));
    std::uint32_t& slot = Slot(record, kind);
    // A slot already filled here is the same shape kept without its label: it is pointed at the
    // new copy and not counted twice, and the old copy's bytes stay taken until Clear.
    if (slot == 0)
        ++shapes_;
    // The 1 added keeps 0 for free slots: a head at offset 64 gets slot 9, which HeadAt turns back
    // into 64.
    slot = static_cast<std::uint32_t>(used_ / Align + 1);
    used_ += bytes;
    return ShapeOf(*reinterpret_cast<const Head*>(at));
}
