/*
 * Reads and writes a binary overlay format: a header followed by records that each begin with a
 * 16-bit type id. On import, ReadObjects turns the bytes into a list of objects and ToContent
 * makes tracks and waypoints of them; on export, WriteFile has FromContent build such a list and
 * puts it behind a fresh header. Each object's Read starts behind the type id, which ReadObjects
 * has already taken, while its Write puts the id out itself. Objects made for export need Init
 * before their own values are set.
 */
#include "filters/overlay/FilterTop50Ovl2.h"

#include "filters/core/DeviceTraits.h"
#include "filters/overlay/OverlayBytes.h"
#include "filters/overlay/OverlayColors.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/ProjectContent.h"

namespace {

constexpr std::uint16_t MapBlockSize = 96;

} // namespace

FilterTop50Ovl2::FilterTop50Ovl2(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterTop50Ovl2::GetFileFilter() const
{
    return L"Top50 binary 2.0(*.ovl)|*.ovl|";
}

std::unique_ptr<Filter> FilterTop50Ovl2::Clone() const
{
    // When memory runs out the caller gets an empty pointer, not an exception.
    return std::unique_ptr<Filter>(new (std::nothrow) FilterTop50Ovl2(GetDeviceTraits()));
}

bool FilterTop50Ovl2::Probe(const wchar_t* path)
{
    std::string start;
    return path && ReadOverlayFileStart(path, Signature.size(), start) && start == Signature;
}

// --- header -------------------------------------------------------------------

void FilterTop50Ovl2::Header::Init()
{
    signature.assign(Signature);
    mapBlockSize = MapBlockSize;
    mapBlock.clear();
    OverlayByteWriter out(mapBlock);
    // The fields must add up to MapBlockSize, since Read keeps only a block of that size:
    // 2+2+32+4+4+32+4+2+2+4+4+2+2 = 96.
    out.U16(2);
    out.U16(5);
    out.Field("Korvalinde Generic Map", 32);
    out.U32(100);
    out.U32(100);
    out.Zeros(32);
    out.U32(255);
    out.U16(50);
    out.U16(3);
    out.U32(0);
    out.U32(0);
    out.U16(480);
    out.U16(640);
}

bool FilterTop50Ovl2::Header::Read(OverlayByteReader& in)
{
    std::string_view bytes;
    if (!in.Bytes(Signature.size(), bytes) || !in.U16(mapBlockSize))
        return false;
    signature.assign(bytes);
    if (!in.Bytes(mapBlockSize, bytes))
        return false;
    // Only a block of the known size is kept; any other is skipped.
    mapBlock.assign(mapBlockSize == MapBlockSize ? bytes : std::string_view());
    return true;
}

bool FilterTop50Ovl2::Header::Write(OverlayByteWriter& out) const
{
    out.Field(signature, Signature.size());
    // The size comes from the block held, not from mapBlockSize, which after Read still has the
    // file's number even when the block was dropped. A header read with a block of 100 bytes is
    // thus written with size 0 and no block, which is consistent.
    out.U16(static_cast<std::uint16_t>(mapBlock.size()));
    out.Bytes(mapBlock);
    return true;
}

// --- objects ------------------------------------------------------------------

void FilterTop50Ovl2::GraphicObject::InitCommon()
{
    // With c at 1 a new object has no common text: ReadCommon and WriteCommon handle the length
    // and text only for other values of c.
    a = b = c = 1;
    commonText.clear();
}

bool FilterTop50Ovl2::GraphicObject::ReadCommon(OverlayByteReader& in)
{
    if (!in.U16(a) || !in.U16(b) || !in.U16(c))
        return false;
    commonText.clear();
    if (c != 1) {
        std::uint32_t n = 0;
        std::string_view text;
        if (!in.U32(n) || !in.Bytes(n, text))
            return false;
        // The view points into the input; assigning it copies the bytes, so the object can outlive
        // the buffer.
        commonText.assign(text);
    }
    return true;
}

void FilterTop50Ovl2::GraphicObject::WriteCommon(OverlayByteWriter& out) const
{
    out.U16(GetTypeId());
    out.U16(a);
    out.U16(b);
    out.U16(c);
    if (c != 1) {
        out.U32(static_cast<std::uint32_t>(commonText.size()));
        out.Bytes(commonText);
    }
}

void FilterTop50Ovl2::Line::Init()
{
    InitCommon();
    colourCode = 0;
    value2 = 4;
    value4 = 1;
    points.clear();
}

bool FilterTop50Ovl2::Line::Read(OverlayByteReader& in)
{
    std::uint16_t count = 0;
    if (!ReadCommon(in) || !in.U16(colourCode) || !in.U16(value2) || !in.U16(value4) || !in.U16(count))
        return false;
    // A point takes 16 bytes, two doubles. Checking the count against what is left comes before
    // the resize, so a false count allocates nothing, and the reads in the loop need no check of
    // their own. With 47 bytes left, 47 / 16 = 2, so a count of 3 is refused.
    if (in.Left() / 16 < count)
        return false;
    points.resize(count);
    for (auto& point : points) {
        in.Double(point.lon);
        in.Double(point.lat);
        // One position off the globe fails the whole line, and with it ReadObjects stops at this
        // record.
        if (!IsWorldPosition(point.lat, point.lon))
            return false;
    }
    return true;
}

bool FilterTop50Ovl2::Line::Write(OverlayByteWriter& out) const
{
    // Checked before the first byte goes out, so a refused line leaves nothing half written. The
    // count field below has only 16 bits.
    if (points.size() > OverlayMaxObjectPoints)
        return false;
    WriteCommon(out);
    out.U16(colourCode);
    out.U16(value2);
    out.U16(value4);
    out.U16(static_cast<std::uint16_t>(points.size()));
    for (const auto& point : points) {
        out.Double(point.lon);
        out.Double(point.lat);
    }
    return true;
}

void FilterTop50Ovl2::Rectangle::Init()
{
    InitCommon();
    colourCode = 0;
    values[0] = 10;
    values[1] = 10;
    values[2] = 1;
    values[3] = 4;
    values[4] = 0;
    lon = lat = 0.0;
}

bool FilterTop50Ovl2::Rectangle::Read(OverlayByteReader& in)
{
    if (!ReadCommon(in) || !in.U16(colourCode))
        return false;
    for (auto& value : values) {
        if (!in.U16(value))
            return false;
    }
    // The order matters: longitude is stored before latitude, and the position is tested only once
    // both were read.
    return in.Double(lon) && in.Double(lat) && IsWorldPosition(lat, lon);
}

bool FilterTop50Ovl2::Rectangle::Write(OverlayByteWriter& out) const
{
    WriteCommon(out);
    out.U16(colourCode);
    for (auto value : values)
        out.U16(value);
    out.Double(lon);
    out.Double(lat);
    return true;
}

void FilterTop50Ovl2::Text::Init()
{
    InitCommon();
    block.assign(28, '\0');
    text.clear();
}

bool FilterTop50Ovl2::Text::Read(OverlayByteReader& in)
{
    std::string_view bytes;
    if (!ReadCommon(in) || !in.Bytes(28, bytes))
        return false;
    block.assign(bytes);
    std::uint16_t length = 0;
    // The last two bytes of the 28-byte block, at offset 26, are the length of the text that
    // follows. Exactly two bytes are there, so this read needs no check.
    OverlayByteReader field(bytes.substr(26));
    field.U16(length);
    if (!in.Bytes(length, bytes))
        return false;
    text.assign(bytes);
    return true;
}

bool FilterTop50Ovl2::Text::Write(OverlayByteWriter& out) const
{
    if (text.size() > 0xFFFF)
        return false;
    WriteCommon(out);
    // The block goes out as it was read except for its length bytes, which are set anew from the
    // text, low byte first: 300 characters (0x012C) give 0x2C at 26 and 0x01 at 27. The resize
    // makes sure both positions exist.
    std::string head = block;
    head.resize(28, '\0');
    head[26] = static_cast<char>(text.size() & 0xFF);
    head[27] = static_cast<char>(text.size() >> 8);
    out.Bytes(head);
    out.Bytes(text);
    return true;
}

void FilterTop50Ovl2::Bitmap::Init()
{
    InitCommon();
    block.assign(28, '\0');
    name.clear();
}

bool FilterTop50Ovl2::Bitmap::Read(OverlayByteReader& in)
{
    std::string_view bytes;
    if (!ReadCommon(in) || !in.Bytes(28, bytes))
        return false;
    block.assign(bytes);
    std::uint32_t length = 0;
    // Unlike in Text, the length here has 32 bits and fills the block's last four bytes, 24 to 27.
    OverlayByteReader field(bytes.substr(24));
    field.U32(length);
    if (!in.Bytes(length, bytes))
        return false;
    name.assign(bytes);
    return true;
}

bool FilterTop50Ovl2::Bitmap::Write(OverlayByteWriter& out) const
{
    WriteCommon(out);
    std::string head = block;
    head.resize(28, '\0');
    std::string length;
    // The length is encoded apart and then laid over four bytes of the block, so the block keeps
    // its 28 bytes.
    OverlayByteWriter(length).U32(static_cast<std::uint32_t>(name.size()));
    head.replace(24, 4, length);
    out.Bytes(head);
    out.Bytes(name);
    return true;
}

std::unique_ptr<FilterTop50Ovl2::Object> FilterTop50Ovl2::MakeObject(std::uint16_t typeId)
{
    return MakeOverlayObject<FilterTop50Ovl2>(typeId);
}

// --- import -------------------------------------------------------------------

bool FilterTop50Ovl2::ReadObjects(std::string_view bytes, std::vector<std::unique_ptr<Object>>& objects,
                                  std::size_t* stop)
{
    objects.clear();
    OverlayByteReader in(bytes);
    auto stopAt = [&](std::size_t offset) {
        if (stop)
            *stop = offset;
        return false;
    };
    Header header;
    if (!header.Read(in))
        return stopAt(0);
    // A single byte after the last object is no record and is ignored.
    while (in.Left() >= 2) {
        // Taken before the type id is read, so that a stop points at the start of the record: with
        // 500 bytes in all and 380 left, it is 120.
        const std::size_t record = bytes.size() - in.Left();
        std::uint16_t typeId = 0;
        in.U16(typeId);
        std::unique_ptr<Object> object = MakeObject(typeId);
        // A record does not state its total size, so one of an unknown type cannot be skipped and
        // reading ends there. The objects read before it stay in the list.
        if (!object || !object->Read(in))
            return stopAt(record);
        objects.push_back(std::move(object));
    }
    return true;
}

bool FilterTop50Ovl2::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    OverlayObjects objects;
    std::wstring detail;
    // The objects go into a local list, and ToContent runs only after success.
    const int error = LoadOverlayObjects(path, *content, &ReadObjects, objects, &detail);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(detail));
        return false;
    }
    ToContent(objects, *content);
    return true;
}

void FilterTop50Ovl2::ToContent(const std::vector<std::unique_ptr<Object>>& objects, ProjectContent& content) const
{
    const DeviceTraits& traits = *GetDeviceTraits();
    // Numbering goes on from what the project already holds: with three tracks present, the first
    // new one gets number 3. Objects that are neither Line nor Rectangle add nothing and use up no
    // number.
    int tracks = static_cast<int>(content.tracks.size());
    int waypoints = static_cast<int>(content.waypoints.size());
    for (const auto& object : objects) {
        if (const auto* line = dynamic_cast<const Line*>(object.get())) {
            content.tracks.Append(MakeOverlayTrack(traits, tracks++, OverlayCodeToColor(line->colourCode),
                                                   line->points.data(), line->points.size()));
        } else if (const auto* shape = dynamic_cast<const Rectangle*>(object.get())) {
            content.waypoints.Append(MakeOverlayWaypoint(traits, waypoints++, shape->lon, shape->lat));
        }
    }
}

// --- export -------------------------------------------------------------------

void FilterTop50Ovl2::FromContent(const ProjectContent& content, std::vector<std::unique_ptr<Object>>& objects)
{
    for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
        auto circle = std::make_unique<Circle>();
        // Only the position of a waypoint is carried over; its name is not written.
        circle->Init();
        circle->colourCode = 1;
        circle->lon = content.waypoints[i]->lon;
        circle->lat = content.waypoints[i]->lat;
        circle->values[4] = 2; // a circle made from a waypoint
        objects.push_back(std::move(circle));
    }
    auto addLines = [&objects](const std::vector<OverlayPoint>& points, int code) {
        // One route or track can become several lines of the same colour code, one per piece, and
        // each comes back from ToContent as a track of its own. Pieces must stay within
        // OverlayMaxObjectPoints, or Line::Write refuses them.
        ForEachOverlayPiece(points, [&](const OverlayPoint* first, std::size_t count) {
            auto line = std::make_unique<Line>();
            // Init has to come first, as it resets the colour code and clears the points set
            // below.
            line->Init();
            line->colourCode = static_cast<std::uint16_t>(code);
            line->points.assign(first, first + count);
            objects.push_back(std::move(line));
        });
    };
    // Routes become Line objects just as tracks do, so reading the file again gives tracks for
    // both.
    for (std::size_t i = 0; i < content.routes.size(); ++i)
        addLines(CollectPoints(*content.routes[i]), ColorToOverlayCode(content.routes[i]->colour, 1));
    for (std::size_t i = 0; i < content.tracks.size(); ++i)
        addLines(CollectPoints(*content.tracks[i]), ColorToOverlayCode(content.tracks[i]->colour, 3));
}

std::string FilterTop50Ovl2::WriteFile(const ProjectContent& content)
{
    std::vector<std::unique_ptr<Object>> objects;
    FromContent(content, objects);
    std::string bytes;
    OverlayByteWriter out(bytes);
    Header header;
    // The header is always the generic one; nothing of an imported file's header is carried into
    // an export.
    header.Init();
    header.Write(out);
    // This version makes no groups (type id 0).
    WriteOverlayObjects(objects, out);
    return bytes;
}

bool FilterTop50Ovl2::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    // An empty path is reported as OpenFailed before any conversion starts.
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    std::wstring reason;
    const int error = SaveOverlayFile(path, *content, &WriteFile, &reason);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(reason));
        return false;
    }
    return true;
}
