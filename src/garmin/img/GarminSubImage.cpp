/*
 * Collects the subfiles of one tile and finds the bytes of map objects in them. Both AttachMapped
 * forms go through AttachRead, which checks the extent, reads the start of the subfile from the
 * file and passes it to Attach; Attach applies the checks, parses the header and records the view.
 * For object ranges the TRE tells where a subdivision's objects begin, and the parsed RGN header
 * bounds them. Those methods return false or 0 while either subfile is absent.
 */
#include "garmin/img/GarminSubImage.h"

#include "garmin/img/LabelText.h"
#include "garmin/img/RgnObject.h"
#include "platform/memory/MemMapFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// At least 21 bytes means the header length at 0 and the lock flag at 13 can be read without
// another size test.
constexpr std::size_t MinSubfileSize = 21;
constexpr std::uint32_t LockFlagOffset = 0x0D;

} // namespace

GarminSubImage::GarminSubImage(std::uint64_t tileName) : tileName_(tileName) {}

GarminSubImage::~GarminSubImage()
{
    // The views and the TRE first, then the mappings they point into.
    tre_.reset();
    views_ = {};
    for (auto& mapping : mappings_)
        mapping.reset();
}

std::string GarminSubImage::GetTileName() const
{
    std::string name(8, '\0');
    for (unsigned i = 0; i < 8; ++i)
        name[i] = static_cast<char>((tileName_ >> (8 * i)) & 0xFF);
    return name;
}

// A refused subfile leaves the tile as it was, and a mapping passed with it is released on return,
// so data must not be used through it afterwards.
bool GarminSubImage::Attach(GarminSubfileType type, const std::uint8_t* data, std::size_t size,
    std::unique_ptr<CMemMapFile> mapping, GarminSubfileView head)
{
    if (type >= GarminSubfileTypeCount || !data || size < MinSubfileSize)
        return false;
    // A TRE is held as a parsed object and has no entry in views_, hence the separate test for a
    // duplicate.
    if (type == GarminTre ? tre_ != nullptr : views_[type].data != nullptr)
        return false;
    // The header parses read fields below HeadSize only, within the header
    // length, which is within the subfile.
    if (!head.data || head.size < std::min(size, HeadSize))
        head = GarminSubfileView{data, size};
    const std::uint8_t* header = head.data;
    if (type != GarminMps) {
        const std::uint32_t headerLength = ReadU16(header);
        if (headerLength > size)
            return false;
        if (headerLength > LockFlagOffset && header[LockFlagOffset] != 0)
            return false;
    }
    if (type == GarminTre) {
        tre_ = std::make_unique<TreFile>(data, size, head.data, std::min(head.size, size));
    } else {
        views_[type] = GarminSubfileView{data, size};
        if (type == GarminLbl)
            lblFile_.ParseHeader(header, size);
        else if (type == GarminNet)
            netRoads_.Parse(header, size);
        else if (type == GarminRgn)
            rgn_.Parse(header, size);
    }
    // head may be a buffer on the caller's stack, as in AttachRead, so the bytes are copied.
    if (type == GarminNod || type == GarminMdr)
        heads_[type].assign(head.data, head.data + std::min(head.size, KeptHeadSize));
    mappings_[type] = std::move(mapping);
    return true;
}

bool GarminSubImage::AttachMapped(GarminSubfileType type, const CMemMapFile& file, std::size_t pos, std::size_t size)
{
    return AttachRead(type, file, pos, size, nullptr);
}

bool GarminSubImage::AttachMapped(GarminSubfileType type, std::unique_ptr<CMemMapFile> window)
{
    if (!window)
        return false;
    const CMemMapFile& file = *window;
    return AttachRead(type, file, 0, file.GetSize(), std::move(window));
}

bool GarminSubImage::AttachRead(GarminSubfileType type, const CMemMapFile& file, std::size_t pos, std::size_t size,
    std::unique_ptr<CMemMapFile> window)
{
    const auto* view = reinterpret_cast<const std::uint8_t*>(file.GetData());
    if (!view || pos > file.GetSize() || size > file.GetSize() - pos || size < MinSubfileSize)
        return false;
    if (type == GarminMps && size <= KeptMpsSize) {
        if (views_[type].data)
            return false;
        // The vector's buffer stays where it is when the vector moves.
        std::vector<std::uint8_t> whole(size);
        if (!file.Read(pos, whole.data(), size) ||
            !Attach(type, whole.data(), size, std::move(window), GarminSubfileView{whole.data(), size}))
            return false;
        // Until Attach accepts the copy it stays local, so a refusal leaves mps_ untouched;
        // afterwards the view in views_ points into this buffer.
        mps_ = std::move(whole);
        return true;
    }
    std::uint8_t head[HeadSize];
    const std::size_t headSize = std::min(size, HeadSize);
    if (!file.Read(pos, head, headSize))
        return false;
    return Attach(type, view + pos, size, std::move(window), GarminSubfileView{head, headSize});
}

GarminSubfileView GarminSubImage::GetHead(GarminSubfileType type) const
{
    if (type >= GarminSubfileTypeCount)
        return {};
    return GarminSubfileView{heads_[type].data(), heads_[type].size()};
}

const GarminSubfileView* GarminSubImage::GetSubfile(GarminSubfileType type) const
{
    if (type >= GarminSubfileTypeCount || type == GarminTre || !views_[type].data)
        return nullptr;
    return &views_[type];
}

bool GarminSubImage::GetTyp(const std::uint8_t*& data, std::size_t& size) const
{
    const GarminSubfileView* typ = GetSubfile(GarminTypSubfile);
    if (!typ)
        return false;
    data = typ->data;
    size = typ->size;
    return true;
}

// The size is the distance to the next subdivision's start: 100 and 260 give 160 bytes. The last
// subdivision of a level looks to the first of the next level, and without one the object data's
// end is used. Starts that do not increase give 0.
std::uint64_t GarminSubImage::GetSubdivisionRgnSize(unsigned level, unsigned index) const
{
    const TreFile* tre = GetTre();
    const std::uint8_t* sub = tre ? tre->GetSubdivision(level, index) : nullptr;
    if (!sub || !GetRgn())
        return 0;
    const std::uint64_t begin = ReadU24(sub);
    const std::uint64_t dataSize = rgn_.data.Size();
    // The objects run up to those of the next subdivision in table order.
    const std::uint8_t* next = tre->GetSubdivision(level, index + 1);
    if (!next) {
        const int nextLevel = tre->GetNextLevel(level);
        if (nextLevel >= 0)
            next = tre->GetSubdivision(static_cast<unsigned>(nextLevel), 0);
    }
    std::uint64_t end = next ? ReadU24(next) : dataSize;
    end = std::min(end, dataSize);
    return end > begin ? end - begin : 0;
}

// An area begins with a table of 16-bit starts for the kinds present except the first. With flags
// 0xD0 these are points, polylines and polygons, so the table has 4 bytes: points begin at 4,
// polylines at the value stored at 0, polygons at the value stored at 2 and run to the area's end.
bool GarminSubImage::GetSubdivisionRgnRange(const std::uint8_t*& start, const std::uint8_t*& end, unsigned level,
    unsigned index, RgnKind kind, const std::uint8_t* subdivision) const
{
    start = end = nullptr;
    const GarminSubfileView* rgn = GetRgn();
    const TreFile* tre = GetTre();
    if (!rgn || !tre || kind > RgnPolygons)
        return false;
    // A caller that passes the record saves this lookup, but level and index still decide the size
    // and must belong to it.
    if (!subdivision)
        subdivision = tre->GetSubdivision(level, index);
    if (!subdivision || rgn_.data.Empty())
        return false;
    const unsigned flags = subdivision[3];
    // Past this test at least one kind is present, so n - 1 below cannot wrap and the search for
    // kind ends.
    if (!(flags & (0x10u << kind)))
        return false;
    // The subdivision's area, inside the object data.
    const std::uint64_t offset = ReadU24(subdivision);
    const std::uint64_t dataSize = rgn_.data.Size();
    const std::uint64_t areaBegin = std::min(offset, dataSize);
    const std::uint64_t areaEnd = std::min(dataSize, areaBegin + GetSubdivisionRgnSize(level, index));
    // The kinds present, a table of the starts of all but the first.
    unsigned present[4];
    unsigned n = 0;
    for (unsigned k = 0; k < 4; ++k) {
        if (flags & (0x10u << k))
            present[n++] = k;
    }
    const std::uint64_t table = 2 * static_cast<std::uint64_t>(n - 1);
    const std::uint8_t* area = rgn->data + rgn_.data.begin + areaBegin;
    const std::uint64_t areaSize = areaEnd - areaBegin;
    auto kindStart = [&](unsigned i) -> std::uint64_t {
        if (i == 0)
            return table;
        // Entry i - 1 ends at byte 2 * i; with 3 bytes of area the second entry would need 4 and
        // is not read.
        if (2 * static_cast<std::uint64_t>(i) > areaSize)
            return areaSize;  // the table itself is cut
        return ReadU16(area + 2 * (i - 1));
    };
    unsigned position = 0;
    while (present[position] != kind)
        ++position;
    std::uint64_t first = kindStart(position);
    std::uint64_t last = position + 1 < n ? kindStart(position + 1) : areaSize;
    // Starts outside the area are pulled in: with a table of 4 bytes and an area of 100, a stored
    // 2 becomes 4 and a stored 300 becomes 100. last is held at or above first, so the range may
    // be empty but not reversed.
    first = std::clamp(first, std::min(table, areaSize), areaSize);
    last = std::clamp(last, first, areaSize);
    start = area + first;
    end = area + last;
    return true;
}

bool GarminSubImage::GetExtendedRange(const std::uint8_t*& start, const std::uint8_t*& end, unsigned level,
    unsigned index, ExtendedKind kind) const
{
    start = end = nullptr;
    const GarminSubfileView* rgn = GetRgn();
    const TreFile* tre = GetTre();
    if (!rgn || !tre || !rgn_.hasExtended || kind > ExtendedPoints)
        return false;
    const std::uint8_t* record = tre->GetExtendedRecord(level, index);
    // Three 32-bit starts fill bytes 0 to 11 of the record, one for each kind; a zero in byte 12
    // counts as having no extended objects.
    if (!record || record[12] == 0)
        return false;
    const ByteArea& section = kind == ExtendedPolygons ? rgn_.extendedPolygons
        : kind == ExtendedPolylines                    ? rgn_.extendedPolylines
                                                       : rgn_.extendedPoints;
    const std::uint64_t size = section.Size();
    const std::uint64_t first = ReadU32(record + 4 * kind);
    if (first > size)
        return false;
    // The range ends where the next subdivision's begins; the last one's at
    // the end of the section.
    const std::uint8_t* next =
        tre->GetExtendedRecordAt(static_cast<std::uint64_t>(tre->GetSubdivisionsBefore(level)) + index + 1);
    // The following record is sought in the whole table, so with 5 subdivisions before the level,
    // index 2 looks at record 8, even if that lies in the next level.
    std::uint64_t last = next ? ReadU32(next + 4 * kind) : size;
    last = std::clamp<std::uint64_t>(last, first, size);
    start = rgn->data + section.begin + first;
    end = rgn->data + section.begin + last;
    return true;
}

// Records have 8 or 9 bytes, so the point is reached by stepping over those before it: after
// records of 8 and 9 bytes, point 3 starts at byte 17 of the range.
bool GarminSubImage::FindIndexedPoint(RgnObject& object, unsigned subdivisionNumber, unsigned pointIndex) const
{
    const TreFile* tre = GetTre();
    if (!tre || subdivisionNumber == 0 || pointIndex == 0)
        return false;
    unsigned level = 0, index = 0;
    if (!tre->FindSubdivision(subdivisionNumber - 1, level, index))
        return false;
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    if (!GetSubdivisionRgnRange(start, end, level, index, RgnIndexedPoints))
        return false;
    const std::uint8_t* p = start;
    for (unsigned i = 1; p < end; ++i) {
        // The high bit of byte 3 decides the record size, so four bytes must exist before it is
        // read.
        if (end - p < 4)
            return false;
        const std::size_t size = (p[3] & 0x80) ? 9 : 8;
        if (static_cast<std::size_t>(end - p) < size)
            return false;
        if (i == pointIndex) {
            object.Set(this, level, tre->GetSubdivision(level, index), p, end);
            return true;
        }
        p += size;
    }
    return false;
}
