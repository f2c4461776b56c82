/*
 * Reads and writes Top50 overlay files of versions 3 and 4. An import parses the header and all
 * its records into objects before ToContent turns lines and shapes into tracks and waypoints, so a
 * fault part way leaves nothing half added. An export runs the other way: FromContent builds
 * objects, WriteFile counts them into the header and appends them. Records keep their fixed blocks
 * as raw bytes, and the few fields the program uses are copied out on reading and patched back in
 * on writing. The type id stands before each record and is consumed by ReadObjects, while the
 * Write methods put it out themselves.
 */
#include "filters/overlay/FilterTop50Ovl34.h"

#include "filters/core/DeviceTraits.h"
#include "filters/overlay/OverlayBytes.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/ProjectContent.h"

namespace {

// Every fixed offset used below lies inside a block of one of these sizes, so a changed size means
// checking the offsets too.
constexpr std::size_t HeaderStartSize = 68;
constexpr std::size_t HeaderTrailerSize = 64;
constexpr std::size_t CommonBlockSize = 22;
constexpr std::size_t ShapeBodySize = 54;
constexpr std::size_t TextHeadSize = 48;
constexpr std::size_t BitmapHeadSize = 52;
// Set in each colour the export writes. The import masks track colours to their low 24 bits, so
// the bit does not reach the content.
constexpr std::uint32_t WrittenColourBit = 0x80000000;

// The map name field's size by version.
std::size_t MapNameSize(int version)
{
    // Only Init needs this size; a header read from a file takes the length of its name field from
    // the size at offset 58.
    return version == 3 ? 283 : 507;
}

// The offset must lie within the bytes, as substr throws beyond their end. Callers pass blocks
// that were already read at full size.
std::uint16_t GetU16(const std::string& bytes, std::size_t offset)
{
    std::uint16_t value = 0;
    OverlayByteReader(std::string_view(bytes).substr(offset)).U16(value);
    return value;
}

std::uint32_t GetU32(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    OverlayByteReader(std::string_view(bytes).substr(offset)).U32(value);
    return value;
}

// Stores the low byte first: 0x1234 becomes 34 12. The string must already reach past the offset,
// because indexing does not grow it; hence the resize before each patch of a block that may be
// short.
void SetU16(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void SetU32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Fixed bytes built field by field.
class Fields {
public:
    Fields& U16(std::uint16_t value)
    {
        out_.U16(value);
        return *this;
    }
    Fields& U32(std::uint32_t value)
    {
        out_.U32(value);
        return *this;
    }
    Fields& Zeros(std::size_t n)
    {
        out_.Zeros(n);
        return *this;
    }
    Fields& Text(std::string_view text)
    {
        out_.Bytes(text);
        return *this;
    }
    // Moves the bytes out, so it ends the chain and a Fields object serves for one block.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
    // Built from bytes_, which therefore has to be declared before it.
    OverlayByteWriter out_{bytes_};
};

bool ReadBlock(OverlayByteReader& in, std::size_t size, std::string& block)
{
    std::string_view bytes;
    if (!in.Bytes(size, bytes))
        return false;
    // Copies the bytes, so that an object does not depend on the file buffer the reader looks
    // into. When too few bytes are left the block keeps its old value.
    block.assign(bytes);
    return true;
}

} // namespace

// Narrowing the version here means the other methods need only compare it with 3.
FilterTop50Ovl34::FilterTop50Ovl34(DeviceTraits* traits, int version) : version_(version == 3 ? 3 : 4)
{
    SetDeviceTraits(traits);
}

std::string_view FilterTop50Ovl34::SignatureOf(int version)
{
    // The explicit length keeps the closing NUL in the view; built from the literal alone it would
    // stop at 22 characters.
    static constexpr std::string_view V3{"DOMGVCRD Ovlfile V3.0:\0", 23};
    static constexpr std::string_view V4{"DOMGVCRD Ovlfile V4.0:\0", 23};
    return version == 3 ? V3 : V4;
}

std::wstring FilterTop50Ovl34::GetFileFilter() const
{
    return version_ == 3 ? L"Top50 binary 3.0(*.ovl)|*.ovl|" : L"Top50 binary 4.0(*.ovl)|*.ovl|";
}

std::unique_ptr<Filter> FilterTop50Ovl34::Clone() const
{
    // The clone shares the traits pointer and keeps the version; the result is null when memory
    // runs out.
    return std::unique_ptr<Filter>(new (std::nothrow) FilterTop50Ovl34(GetDeviceTraits(), version_));
}

bool FilterTop50Ovl34::Probe(const wchar_t* path)
{
    const std::string_view signature = SignatureOf(version_);
    std::string start;
    // All 23 bytes must match, version digit included, so a 3.0 file is not taken by a version 4
    // filter.
    return path && ReadOverlayFileStart(path, signature.size(), start) && start == signature;
}

// --- header -------------------------------------------------------------------

void FilterTop50Ovl34::Header::Init(int version)
{
    const std::size_t nameSize = MapNameSize(version);
    groups = 0;
    objects = 0;
    // The order and widths here fix the offsets used by Read and Write: the two zero counts fall
    // at 31 and 35 and the size at 58. The 11 before the name is its length, so a longer name
    // would move the size field away from 58.
    start = Fields()
                .Text(SignatureOf(version))
                .U16(23)
                .U32(8)
                .U16(30)
                .U32(0)
                .U32(0)
                .U16(11)
                .Text("Arbeitslage")
                .U16(1)
                .U16(1)
                .U16(0)
                .U32(static_cast<std::uint32_t>(HeaderStartSize + nameSize))
                .U16(30)
                .U16(3)
                .U16(2)
                .Take();
    mapName.assign("Korvalinde Generic Map");
    // Pads with NULs to the full field, whose length is part of the size written at offset 58.
    mapName.resize(nameSize, '\0');
    trailer = Fields()
                  .U32(0)
                  .U32(100)
                  .U32(100)
                  .Zeros(32)
                  .U32(255)
                  .U16(50)
                  .U16(3)
                  .U16(0)
                  .U16(5)
                  .U32(0)
                  .U16(480)
                  .U16(640)
                  .Take();
}

bool FilterTop50Ovl34::Header::Read(OverlayByteReader& in)
{
    if (!ReadBlock(in, HeaderStartSize, start))
        return false;
    groups = GetU32(start, 31);
    objects = GetU32(start, 35);
    const std::uint32_t size = GetU32(start, 58);
    // The size covers the start block and the name field but not the trailer: 351 leaves 351 - 68
    // = 283 bytes of name. A smaller value than 68 would wrap round in the subtraction below;
    // exactly 68 gives an empty name.
    if (size < HeaderStartSize)
        return false;
    return ReadBlock(in, size - HeaderStartSize, mapName) && ReadBlock(in, HeaderTrailerSize, trailer);
}

bool FilterTop50Ovl34::Header::Write(OverlayByteWriter& out) const
{
    // Checked before any byte goes out, so a refusal leaves the output untouched. The limit on the
    // name keeps the sum at offset 58 within 32 bits.
    if (start.size() != HeaderStartSize || trailer.size() != HeaderTrailerSize ||
        mapName.size() > UINT32_MAX - HeaderStartSize)
        return false;
    // The counts and the size are patched into a copy; the members, not the bytes kept in start,
    // decide what is written.
    std::string head = start;
    SetU32(head, 31, groups);
    SetU32(head, 35, objects);
    SetU32(head, 58, static_cast<std::uint32_t>(HeaderStartSize + mapName.size()));
    out.Bytes(head);
    out.Bytes(mapName);
    out.Bytes(trailer);
    return true;
}

// --- group --------------------------------------------------------------------

void FilterTop50Ovl34::Group::Init()
{
    typeId = 0;
    block.assign(28, '\0');
    name.clear();
    value = 0;
}

bool FilterTop50Ovl34::Group::Read(OverlayByteReader& in)
{
    // The name length is taken from the block just read, so the order of the two calls matters.
    if (!ReadBlock(in, 28, block) || !ReadBlock(in, GetU16(block, 26), name))
        return false;
    return in.U32(value);
}

bool FilterTop50Ovl34::Group::Write(OverlayByteWriter& out) const
{
    if (name.size() > 0xFFFF)
        return false;
    std::string head = block;
    head.resize(28, '\0');
    SetU16(head, 26, static_cast<std::uint16_t>(name.size()));
    // Writes the id as it was read, not the 0 of GetTypeId, which only marks the object as a group
    // for WriteFile.
    out.U16(typeId);
    out.Bytes(head);
    out.Bytes(name);
    out.U32(value);
    return true;
}

// --- common part --------------------------------------------------------------

void FilterTop50Ovl34::GraphicObject::InitCommon()
{
    // The 2 lands at offset 16, the style flags, and leaves ClosedFlag clear; the last two zero
    // bytes are the title length at 20.
    block = Fields().U16(1).Zeros(14).U16(2).Zeros(4).Take();
    title.clear();
    flag = 1;
    secondText.clear();
}

std::uint16_t FilterTop50Ovl34::GraphicObject::StyleFlags() const
{
    // A block that was neither initialised nor read counts as having no flags.
    return block.size() == CommonBlockSize ? GetU16(block, 16) : 0;
}

bool FilterTop50Ovl34::GraphicObject::ReadCommon(OverlayByteReader& in)
{
    // Starts after the type id, which the caller has consumed. The title length at offset 20 is
    // valid only once the block has been read.
    if (!ReadBlock(in, CommonBlockSize, block) || !ReadBlock(in, GetU16(block, 20), title) || !in.U16(flag))
        return false;
    // Without this an object read twice would keep the second text of the earlier record when the
    // flag is 1.
    secondText.clear();
    if (flag != 1) {
        std::uint32_t n = 0;
        if (!in.U32(n) || !ReadBlock(in, n, secondText))
            return false;
    }
    return true;
}

void FilterTop50Ovl34::GraphicObject::WriteCommon(OverlayByteWriter& out) const
{
    std::string head = block;
    head.resize(CommonBlockSize, '\0');
    // A title has a 16-bit length and is cut to 65,535 bytes, whereas an overlong text or group
    // name is refused.
    const std::string shownTitle = title.substr(0, 0xFFFF);
    SetU16(head, 20, static_cast<std::uint16_t>(shownTitle.size()));
    out.U16(GetTypeId());
    out.Bytes(head);
    out.Bytes(shownTitle);
    // The flag follows from the second text, not from the member read: a record read with another
    // flag and a text goes out with 7, and one whose text is empty goes out with 1 and no length.
    if (secondText.empty()) {
        out.U16(1);
    } else {
        out.U16(7);
        out.U32(static_cast<std::uint32_t>(secondText.size()));
        out.Bytes(secondText);
    }
}

// --- ways ---------------------------------------------------------------------

void FilterTop50Ovl34::Line::Init()
{
    InitCommon();
    // Comes to 20 bytes, with the colour at offset 10 and the point count at 18; Write fills in
    // both.
    head = Fields().U16(1).U16(1).U32(58).U16(30).U32(0).U16(104).U16(1).U16(0).Take();
    colour = 0;
    points.clear();
}

void FilterTop50Ovl34::Polygon::Init()
{
    InitCommon();
    // The same offsets as a line up to the count, then one more 16-bit number, which makes the 22
    // bytes the constructor sets in headSize_.
    head = Fields().U16(1).U16(0).U32(180).U16(30).U32(0).U16(104).U16(1).U16(0).U16(1).Take();
    colour = 0;
    points.clear();
}

bool FilterTop50Ovl34::Line::Read(OverlayByteReader& in)
{
    // headSize_ is all that differs between lines and polygons here, as colour and count stand at
    // the same offsets in both.
    if (!ReadCommon(in) || !ReadBlock(in, headSize_, head))
        return false;
    colour = GetU32(head, 10);
    const std::uint16_t count = GetU16(head, 18);
    // Tested before the resize, so a false count cannot claim memory for absent points: 100 bytes
    // left hold 100 / 24 = 4 points, and a count of 5 is refused. It also means the reads in the
    // loop cannot run short, so their results are not tested.
    if (in.Left() / 24 < count)
        return false;
    points.resize(count);
    for (auto& point : points) {
        in.Double(point.lon);
        in.Double(point.lat);
        in.Skip(8);
        // The file stores longitude first, but the check takes latitude first. A single point off
        // the globe fails the record and with it the whole file.
        if (!IsWorldPosition(point.lat, point.lon))
            return false;
    }
    return true;
}

bool FilterTop50Ovl34::Line::Write(OverlayByteWriter& out) const
{
    // The count field has 16 bits. FromContent splits longer ways beforehand, so this guards lines
    // built elsewhere.
    if (points.size() > OverlayMaxObjectPoints)
        return false;
    WriteCommon(out);
    std::string fixed = head;
    // Gives the head its full size even if Init was not called, so the two patches stay in range.
    fixed.resize(headSize_, '\0');
    SetU32(fixed, 10, colour);
    SetU16(fixed, 18, static_cast<std::uint16_t>(points.size()));
    out.Bytes(fixed);
    for (const auto& point : points) {
        out.Double(point.lon);
        out.Double(point.lat);
        out.Zeros(8);
    }
    return true;
}

// --- shapes -------------------------------------------------------------------

void FilterTop50Ovl34::Rectangle::Init()
{
    InitCommon();
    body = Fields()
               .U16(1)
               .U16(27280)
               .U32(44)
               .U16(30)
               .U32(0)
               .U32(10)
               .U32(10)
               .U32(1)
               .U16(104)
               .U16(1)
               .Zeros(24)
               .Take();
    colour = 0;
    lon = lat = 0.0;
}

bool FilterTop50Ovl34::Rectangle::Read(OverlayByteReader& in)
{
    if (!ReadCommon(in) || !ReadBlock(in, ShapeBodySize, body))
        return false;
    colour = GetU32(body, 10);
    // The two doubles take bytes 30 to 45 of the 54 already read, so these reads cannot run short.
    OverlayByteReader position(std::string_view(body).substr(30));
    position.Double(lon);
    position.Double(lat);
    return IsWorldPosition(lat, lon);
}

bool FilterTop50Ovl34::Rectangle::Write(OverlayByteWriter& out) const
{
    WriteCommon(out);
    std::string fixed = body;
    fixed.resize(ShapeBodySize, '\0');
    SetU32(fixed, 10, colour);
    std::string position;
    OverlayByteWriter writer(position);
    writer.Double(lon);
    writer.Double(lat);
    // Replaces 16 bytes by 16, so the block keeps its size and the 8 bytes after the position stay
    // as they were.
    fixed.replace(30, 16, position);
    out.Bytes(fixed);
    return true;
}

// --- texts and bitmaps ----------------------------------------------------------

void FilterTop50Ovl34::Text::Init()
{
    InitCommon();
    head.assign(TextHeadSize, '\0');
    text.clear();
}

bool FilterTop50Ovl34::Text::Read(OverlayByteReader& in)
{
    // Each step relies on the one before: the text length comes from the head that was just read.
    return ReadCommon(in) && ReadBlock(in, TextHeadSize, head) && ReadBlock(in, GetU16(head, 46), text);
}

bool FilterTop50Ovl34::Text::Write(OverlayByteWriter& out) const
{
    if (text.size() > 0xFFFF)
        return false;
    WriteCommon(out);
    std::string fixed = head;
    fixed.resize(TextHeadSize, '\0');
    SetU16(fixed, 46, static_cast<std::uint16_t>(text.size()));
    out.Bytes(fixed);
    out.Bytes(text);
    return true;
}

void FilterTop50Ovl34::Bitmap::Init()
{
    InitCommon();
    head.assign(BitmapHeadSize, '\0');
    name.clear();
}

bool FilterTop50Ovl34::Bitmap::Read(OverlayByteReader& in)
{
    // Unlike a text, the name has a 32-bit length; the last two bytes of the head follow it.
    return ReadCommon(in) && ReadBlock(in, BitmapHeadSize, head) && ReadBlock(in, GetU32(head, 46), name);
}

bool FilterTop50Ovl34::Bitmap::Write(OverlayByteWriter& out) const
{
    WriteCommon(out);
    std::string fixed = head;
    fixed.resize(BitmapHeadSize, '\0');
    SetU32(fixed, 46, static_cast<std::uint32_t>(name.size()));
    out.Bytes(fixed);
    out.Bytes(name);
    return true;
}

std::unique_ptr<FilterTop50Ovl34::Object> FilterTop50Ovl34::MakeObject(std::uint16_t typeId)
{
    // The shared template picks this filter's own nested class for the id.
    return MakeOverlayObject<FilterTop50Ovl34>(typeId);
}

// --- import -------------------------------------------------------------------

bool FilterTop50Ovl34::ReadObjects(std::string_view bytes, std::vector<std::unique_ptr<Object>>& objects,
                                   std::size_t* stop)
{
    objects.clear();
    OverlayByteReader in(bytes);
    // Returns false, so that each failure can report its offset and leave in one statement.
    auto stopAt = [&](std::size_t offset) {
        if (stop)
            *stop = offset;
        return false;
    };
    Header header;
    if (!header.Read(in))
        return stopAt(0);
    // Every record takes bytes, so the counts cannot make the loops run
    // longer than the file: the first record that does not fit ends them.
    const std::uint64_t records = std::uint64_t{header.groups} + header.objects;
    for (std::uint64_t i = 0; i < records; ++i) {
        // Taken before the type id is read, so a fault points at the start of its record. In a
        // version 3 file with the usual name field the first record is at 351 + 64 = 415.
        const std::size_t record = bytes.size() - in.Left();
        std::uint16_t typeId = 0;
        if (!in.U16(typeId))
            return stopAt(record);
        std::unique_ptr<Object> object;
        // The position decides what is a group, not the id: the first header.groups records are
        // read as groups whatever their id.
        if (i < header.groups) {
            auto group = std::make_unique<Group>();
            group->typeId = typeId;
            object = std::move(group);
        } else {
            object = MakeObject(typeId);
        }
        // An unknown id ends the reading, because a record carries no overall length by which it
        // could be skipped. Objects read so far stay in the vector, so the caller must go by the
        // result.
        if (!object || !object->Read(in))
            return stopAt(record);
        objects.push_back(std::move(object));
    }
    return true;
}

bool FilterTop50Ovl34::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    OverlayObjects objects;
    std::wstring detail;
    const int error = LoadOverlayObjects(path, *content, &ReadObjects, objects, &detail);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(detail));
        return false;
    }
    // Reached only when every record was read.
    ToContent(objects, *content);
    return true;
}

void FilterTop50Ovl34::ToContent(const std::vector<std::unique_ptr<Object>>& objects, ProjectContent& content) const
{
    const DeviceTraits& traits = *GetDeviceTraits();
    // Numbering goes on from the items already in the content.
    int tracks = static_cast<int>(content.tracks.size());
    int waypoints = static_cast<int>(content.waypoints.size());
    for (const auto& object : objects) {
        // Also catches borders and polygons, which derive from Line, as the Rectangle test below
        // catches circles and triangles. Groups, texts and bitmaps match neither and are dropped.
        if (const auto* line = dynamic_cast<const Line*>(object.get())) {
            std::unique_ptr<Track> track = MakeOverlayTrack(traits, tracks++, line->colour & 0xFFFFFF,
                                                            line->points.data(), line->points.size());
            // A closed polygon ends where it began.
            if (dynamic_cast<const Polygon*>(line) && (line->StyleFlags() & GraphicObject::ClosedFlag) &&
                line->points.size() > 2) {
                TrkSeg& segment = *(*track)[0];
                // Appends a copy of the first point, since the segment owns its points: a closed
                // triangle of 3 points becomes a track of 4. Polygons of fewer than 3 points stay
                // open.
                segment.Append(std::make_unique<Waypoint>(*segment[0]));
            }
            content.tracks.Append(std::move(track));
        } else if (const auto* shape = dynamic_cast<const Rectangle*>(object.get())) {
            content.waypoints.Append(MakeOverlayWaypoint(traits, waypoints++, shape->lon, shape->lat));
        }
    }
}

// --- export -------------------------------------------------------------------

void FilterTop50Ovl34::FromContent(const ProjectContent& content, std::vector<std::unique_ptr<Object>>& objects)
{
    for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
        auto circle = std::make_unique<Circle>();
        circle->Init();
        // Gives 0x800000FF, red with the top bit set. The value goes into the body only when the
        // circle is written.
        circle->colour = WrittenColourBit | 0x0000FF;
        circle->lon = content.waypoints[i]->lon;
        circle->lat = content.waypoints[i]->lat;
        SetU16(circle->body, 28, 2); // a circle made from a waypoint
        objects.push_back(std::move(circle));
    }
    auto addLines = [&objects](const std::vector<OverlayPoint>& points, COLORREF colour) {
        // Each piece becomes a complete line object with its own header fields and the colour of
        // the whole way.
        ForEachOverlayPiece(points, [&](const OverlayPoint* first, std::size_t count) {
            auto line = std::make_unique<Line>();
            line->Init();
            line->colour = (colour & 0xFFFFFF) | WrittenColourBit;
            line->points.assign(first, first + count);
            objects.push_back(std::move(line));
        });
    };
    for (std::size_t i = 0; i < content.routes.size(); ++i)
        addLines(CollectPoints(*content.routes[i]), content.routes[i]->colour);
    for (std::size_t i = 0; i < content.tracks.size(); ++i)
        addLines(CollectPoints(*content.tracks[i]), content.tracks[i]->colour);
}

std::string FilterTop50Ovl34::WriteFile(const ProjectContent& content, int version)
{
    std::vector<std::unique_ptr<Object>> objects;
    FromContent(content, objects);
    Header header;
    header.Init(version == 3 ? 3 : 4);
    for (const auto& object : objects) {
        // FromContent makes no groups, so the group count written is 0 and the object count covers
        // all records.
        if (object->GetTypeId() == 0)
            ++header.groups;
    }
    header.objects = static_cast<std::uint32_t>(objects.size());
    std::string bytes;
    OverlayByteWriter out(bytes);
    // The header stands first in the file and holds the counts, so the objects have to exist
    // before it is written.
    header.Write(out);
    WriteOverlayObjects(objects, out);
    return bytes;
}

bool FilterTop50Ovl34::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    // An empty path is reported as a file that cannot be opened; a null argument above returns
    // false without setting an error.
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    std::wstring reason;
    const int error = SaveOverlayFile(
        path, *content, [this](const ProjectContent& written) { return WriteFile(written, version_); }, &reason);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(reason));
        return false;
    }
    return true;
}
