#include "filters/gpx/FilterGPX.h"

#include "devices/tables/GarminTables.h"
#include "filters/core/FilterTime.h"
#include "filters/core/PointOffGlobe.h"
#include "geo/base/NumberText.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "filters/core/WriteFailure.h"
#include "platform/memory/AnonymousPages.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char* Gpx11Namespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* GpxStyleNamespace = "http://www.topografix.com/GPX/gpx_style/0/2";

struct Declaration {
    const char* prefix;  // empty for the default namespace
    const char* uri;
};

constexpr Declaration Namespaces[] = {
    {"", Gpx11Namespace},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"gpxx", "http://www.garmin.com/xmlschemas/GpxExtensions/v3"},
    {"gpxtpx", "http://www.garmin.com/xmlschemas/TrackPointExtension/v2"},
    {"gpxpx", "http://www.garmin.com/xmlschemas/PowerExtension/v1"},
    {"gpxkv", GpxOwnNamespace},
};

// Pairs of namespace and schema document.
constexpr const char* SchemaLocations[] = {
    Gpx11Namespace,
    "http://www.topografix.com/GPX/1/1/gpx.xsd",
    GpxStyleNamespace,
    "http://www.topografix.com/GPX/gpx_style/0/2/gpx_style.xsd",
    "http://www.garmin.com/xmlschemas/GpxExtensions/v3",
    "http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd",
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v2",
    "http://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd",
    "http://www.garmin.com/xmlschemas/PowerExtension/v1",
    "http://www8.garmin.com/xmlschemas/PowerExtensionv1.xsd",
    GpxOwnNamespace,
    "http://www.korvalinde.org/Korvalinde/xmlschemas/gpx/v1/KorvalindeGpxExtensionsV1.xsd",
};

constexpr std::uint16_t NoneMarker16 = 0xFFFF;

const char* FindColorName(COLORREF colour)
{
    for (const auto& row : GpxDisplayColors) {
        if (row.value == colour)
            return row.name;
    }
    return nullptr;
}

const char* FindName(const std::array<GpxNamedValue, 2>& table, int value)
{
    for (const auto& row : table) {
        if (static_cast<int>(row.value) == value)
            return row.name;
    }
    return nullptr;
}

} // namespace

// Builds the lines of the document and hands them to the stream in blocks.
// Every line is the current indentation, its text and CR LF. Most pieces are
// a few bytes, so the text is put into a plain buffer through a cursor.
class FilterGPX::Output {
public:
    // The indentation goes on from the level it has; it is left at the level
    // the writing ended at. With offGlobe, points off the globe are refused
    // (TakesPosition).
    Output(std::ostream& stream, XmlIndent& indent, const Waypoint** offGlobe)
        : stream_(stream), indent_(indent), offGlobe_(offGlobe), base_(indent.GetLevel()), level_(base_),
          unit_(indent.GetWidth() == 0 ? 1 : indent.GetWidth()), fill_(indent.GetWidth() == 0 ? '\t' : ' '),
          buffer_(new char[FirstFlushSize + Spare]), begin_(buffer_.get()), limit_(begin_ + FirstFlushSize + Spare),
          cursor_(begin_)
    {
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { indent_.SetLevel(level_); }

    // Whether the point's position may be written; a point refused is kept
    // as the one off the globe.
    bool TakesPosition(const Waypoint& point)
    {
        if (!offGlobe_ || IsWorldPosition(point.lat, point.lon))
            return true;
        *offGlobe_ = &point;
        return false;
    }

    // Sets the indentation relative to the level the document started at.
    void SetLevel(unsigned level) { level_ = base_ + level; }
    unsigned GetLevel() const { return level_ - base_; }

    // One line with a literal text.
    void Line(std::string_view text)
    {
        Indent();
        Put(text);
        Put("\r\n");
    }
    // "<name>" and one level deeper.
    void Open(std::string_view name)
    {
        Indent();
        Put('<');
        Put(name);
        Put(">\r\n");
        ++level_;
    }
    // One level back and "</name>".
    void Close(std::string_view name)
    {
        --level_;
        Indent();
        Put("</");
        Put(name);
        Put(">\r\n");
    }

    // A simple element whose value is already XML text; BeginSimple and
    // EndSimple enclose a value appended in between.
    void Simple(std::string_view name, std::string_view value)
    {
        BeginSimple(name);
        Put(value);
        EndSimple(name);
    }
    void BeginSimple(std::string_view name)
    {
        Indent();
        Put('<');
        Put(name);
        Put('>');
    }
    void EndSimple(std::string_view name)
    {
        Put("</");
        Put(name);
        Put(">\r\n");
    }
    // A simple element with a text of the project, converted and encoded;
    // characters XML does not allow are left out, as they would make the
    // whole document unreadable to other programs.
    void SimpleText(std::string_view name, const std::wstring& text)
    {
        if (HasNonXmlChars(text)) {
            Simple(name, codec_.Encode(WideToUtf8(WithoutNonXmlChars(text))));
            return;
        }
        Simple(name, codec_.Encode(WideToUtf8(text)));
    }

    // Parts of a line.
    void Indent()
    {
        // The text of the deepest level so far; each level is a prefix of it.
        // It is copied in pieces of a fixed size, which need no call.
        const std::size_t size = static_cast<std::size_t>(level_) * unit_;
        if (size + PadPiece > pad_.size())
            pad_.assign(size + PadPiece, fill_);
        Reserve(size + PadPiece);
        for (std::size_t done = 0; done < size; done += PadPiece)
            std::memcpy(cursor_ + done, pad_.data(), PadPiece);
        cursor_ += size;
    }
    void Append(std::string_view text) { Put(text); }
    void AppendFixed(double value, int decimals)
    {
        Reserve(MaxFixedLength(decimals));
        cursor_ = WriteFixed(cursor_, value, decimals);
    }
    void AppendGeneral(double value)
    {
        Reserve(MaxGeneralLength);
        cursor_ = WriteGeneral(cursor_, value);
    }
    void AppendUnsigned(unsigned value)
    {
        Reserve(16);
        cursor_ = std::to_chars(cursor_, cursor_ + 16, value).ptr;
    }
    void AppendHex2(unsigned value)
    {
        static constexpr char Hex[] = "0123456789abcdef";
        Put(Hex[(value >> 4) & 0xF]);
        Put(Hex[value & 0xF]);
    }
    void EndLine() { Put("\r\n"); }
    // The time element, or no line at all when the time has no text.
    void AppendTimeElement(std::int64_t time)
    {
        unsigned clock = 0;
        if (!TakeDay(time, clock))
            return;
        BeginSimple("time");
        Reserve(TimeTextSize);
        PutTimeText(clock);
        EndSimple("time");
    }

    // The fields of a common track point (see WriteCommonTrackPoint) that
    // it has; PointPieces below.
    enum PointFields : unsigned {
        HasElevation = 1, HasTime = 2, HasHeartRate = 4, HasCadence = 8, HasPower = 16, HasTemperature = 32
    };

    // A common track point at the current level, written as the elements
    // one by one write it: the text between its values is that of the last
    // point of the same fields, kept from then. False, having written
    // nothing, when its time has no text.
    bool CommonTrackPoint(const Waypoint& point, unsigned fields, unsigned heartRate, unsigned cadence,
                          unsigned power)
    {
        unsigned clock = 0;
        if ((fields & HasTime) != 0 && !TakeDay(point.time, clock))
            return false;
        if (!pieces_.known || pieces_.level != level_ || pieces_.fields != fields)
            MakePointPieces(fields);
        Reserve(pieces_.room);
        const char* text = pieces_.text.data();
        std::size_t piece = 0;
        auto putPiece = [&] {
            // In steps of a fixed size, which need no call: the text and
            // the room reserved go on past each piece.
            const std::size_t begin = piece == 0 ? 0 : pieces_.ends[piece - 1];
            const std::size_t size = pieces_.ends[piece] - begin;
            for (std::size_t done = 0; done < size; done += PieceStep)
                std::memcpy(cursor_ + done, text + begin + done, PieceStep);
            cursor_ += size;
            ++piece;
        };
        putPiece();
        cursor_ = WriteFixed(cursor_, point.lat, 8);
        putPiece();
        cursor_ = WriteFixed(cursor_, point.lon, 8);
        putPiece();
        if ((fields & HasElevation) != 0) {
            cursor_ = WriteFixed(cursor_, point.elevation, 8);
            putPiece();
        }
        if ((fields & HasTime) != 0) {
            PutTimeText(clock);
            putPiece();
        }
        for (const auto& [field, value] : {std::pair{HasHeartRate, heartRate}, std::pair{HasCadence, cadence},
                                           std::pair{HasPower, power}}) {
            if ((fields & field) != 0) {
                cursor_ = std::to_chars(cursor_, cursor_ + 16, value).ptr;
                putPiece();
            }
        }
        if ((fields & HasTemperature) != 0) {
            cursor_ = WriteGeneral(cursor_, point.temperature);
            putPiece();
        }
        return true;
    }

    // Called after each element: passes full blocks on and answers whether
    // the stream is still good.
    bool Check()
    {
        if (Used() >= flushSize_)
            PassBlock();
        return stream_.good();
    }
    bool Finish()
    {
        Flush();
        return stream_.good();
    }

private:
    // Blocks of 1 MiB: each write to a file costs a good deal besides its
    // bytes (a large track is written in 30 calls instead of 500). Each
    // block ends where a whole MiB of the file does: the system then keeps
    // the file in pieces of 1 MiB instead of smaller ones at every place a
    // write began, which costs less to fill, write out and drop, and a
    // save (AtomicFile) writes such blocks, on whole pages of the long
    // blocks' buffer, to the disk directly.
    static constexpr std::size_t FlushSize = 1 << 20;
    // The first block is of 64 KiB, in a buffer of the heap that is never
    // cleared: a small file touches (and faults in) only the bytes it
    // writes. A file that goes on past it gets the buffer of the long
    // blocks on pages of its own, which the system backs with one huge page
    // where it can: filling 1 MiB of small pages the first time costs some
    // 260 faults.
    static constexpr std::size_t FirstFlushSize = 1 << 16;
    // Room for the element that passes a block's end.
    static constexpr std::size_t Spare = 1 << 16;
    // The pages asked for the long blocks: enough to lie on whole huge pages
    // (AnonymousPages), of which a block and its spare room touch one.
    static constexpr std::size_t LongBlockPages = std::size_t{4} << 20;
    static_assert(FlushSize + Spare <= LongBlockPages / 2);

    static constexpr std::size_t PadPiece = 16;
    static constexpr std::int64_t SecondsPerDay = 86400;

    std::size_t Used() const { return static_cast<std::size_t>(cursor_ - begin_); }

    // Passes the block of flushSize_ bytes at the start of the buffer on
    // and keeps what follows it (the end of the last element) for the next
    // block, which ends at the next whole MiB of the file.
    void PassBlock()
    {
        const std::size_t block = flushSize_;
        if (stream_.good())
            stream_.write(begin_, static_cast<std::streamsize>(block));
        written_ += block;
        flushSize_ = FlushSize - written_ % FlushSize;
        const std::size_t rest = Used() - block;
        const bool first = !longBlocks_;
        longBlocks_ = true;
        // After the first block the rest goes on in the buffer of the long
        // blocks; else (or when that cannot be had) it stays where it is.
        AnonymousPages pages;
        if (first && rest <= Spare)
            pages = AnonymousPages(LongBlockPages);
        if (pages.Empty()) {
            std::memmove(begin_, begin_ + block, rest);
            cursor_ = begin_ + rest;
            return;
        }
        char* longBegin = reinterpret_cast<char*>(pages.Data());
        std::memcpy(longBegin, begin_ + block, rest);
        pages_ = std::move(pages);
        buffer_.reset();
        begin_ = longBegin;
        limit_ = begin_ + FlushSize + Spare;
        cursor_ = begin_ + rest;
    }

    // "yyyy-mm-ddThh:mm:ssZ"
    static constexpr std::size_t TimeTextSize = sizeof(char[11]) + 9;

    // Makes the day of the time the one of date_ and gives its second of the
    // day; false when the time has no text. Points of a track mostly share
    // their day: its text is made once and the time of day is put after
    // it. A day holds whole seconds from 00:00:00 to 23:59:59, so a day once
    // written is a day the text form holds.
    bool TakeDay(std::int64_t time, unsigned& clock)
    {
        std::int64_t day = time / SecondsPerDay;
        std::int64_t second = time % SecondsPerDay;
        if (second < 0) {
            second += SecondsPerDay;
            --day;
        }
        if (!hasDay_ || day != day_) {
            scratch_.clear();
            if (!AppendIso8601Time(scratch_, time))
                return false;
            std::memcpy(date_, scratch_.data(), sizeof date_);
            day_ = day;
            hasDay_ = true;
        }
        clock = static_cast<unsigned>(second);
        return true;
    }
    // The text of the time of TakeDay, with room made before.
    void PutTimeText(unsigned clock)
    {
        std::memcpy(cursor_, date_, sizeof date_);
        cursor_ += sizeof date_;
        PutTwoDigits(clock / 3600);
        *cursor_++ = ':';
        PutTwoDigits(clock / 60 % 60);
        *cursor_++ = ':';
        PutTwoDigits(clock % 60);
        *cursor_++ = 'Z';
    }

    // The text of a common track point between its values (lat, lon, then
    // those of fields in the order of PointFields), one piece after each,
    // with PieceStep spare bytes at the end.
    static constexpr std::size_t PieceStep = 16;
    struct PointPieces {
        bool known = false;
        unsigned level = 0;
        unsigned fields = 0;
        std::string text;
        std::size_t ends[9] = {};  // of each piece in text
        std::size_t room = 0;      // the most a point of these pieces takes, spare bytes included
    };
    void MakePointPieces(unsigned fields)
    {
        PointPieces& pieces = pieces_;
        std::string& text = pieces.text;
        std::size_t count = 0;
        text.clear();
        auto indent = [&](unsigned deeper) { text.append(static_cast<std::size_t>(level_ + deeper) * unit_, fill_); };
        auto cut = [&] { pieces.ends[count++] = text.size(); };
        // A simple element, levels deeper, whose value is cut out.
        auto simple = [&](unsigned deeper, std::string_view name) {
            indent(deeper);
            text.append("<").append(name).append(">");
            cut();
            text.append("</").append(name).append(">\r\n");
        };
        indent(0);
        text += "<trkpt lat=\"";
        cut();
        text += "\" lon=\"";
        cut();
        text += "\">\r\n";
        if ((fields & HasElevation) != 0)
            simple(1, "ele");
        if ((fields & HasTime) != 0)
            simple(1, "time");
        if ((fields & (HasHeartRate | HasCadence | HasPower | HasTemperature)) != 0) {
            indent(1);
            text += "<extensions>\r\n";
            if ((fields & (HasHeartRate | HasCadence)) != 0) {
                indent(2);
                text += "<gpxtpx:TrackPointExtension>\r\n";
                if ((fields & HasHeartRate) != 0)
                    simple(3, "gpxtpx:hr");
                if ((fields & HasCadence) != 0)
                    simple(3, "gpxtpx:cad");
                indent(2);
                text += "</gpxtpx:TrackPointExtension>\r\n";
            }
            if ((fields & HasPower) != 0)
                simple(2, "gpxpx:PowerInWatts");
            if ((fields & HasTemperature) != 0) {
                indent(2);
                text += "<gpxx:TrackPointExtension>\r\n";
                simple(3, "gpxx:Temperature");
                indent(2);
                text += "</gpxx:TrackPointExtension>\r\n";
            }
            indent(1);
            text += "</extensions>\r\n";
        }
        indent(0);
        text += "</trkpt>\r\n";
        cut();
        pieces.room = text.size() + count * PieceStep + 3 * MaxFixedLength(8) + TimeTextSize + 3 * 16 +
                      MaxGeneralLength;
        text.append(PieceStep, ' ');
        pieces.level = level_;
        pieces.fields = fields;
        pieces.known = true;
    }

    // Two digits of a value below 100, with room made before.
    void PutTwoDigits(unsigned value)
    {
        cursor_[0] = static_cast<char>('0' + value / 10);
        cursor_[1] = static_cast<char>('0' + value % 10);
        cursor_ += 2;
    }

    // Room for that many more bytes at the cursor.
    void Reserve(std::size_t size)
    {
        if (size > static_cast<std::size_t>(limit_ - cursor_))
            Grow(size);
    }
    [[gnu::noinline]] void Grow(std::size_t more);

    [[gnu::always_inline]] void Put(std::string_view text)
    {
        if (text.empty())
            return;
        Reserve(text.size());
        std::memcpy(cursor_, text.data(), text.size());
        cursor_ += text.size();
    }
    [[gnu::always_inline]] void Put(char c)
    {
        Reserve(1);
        *cursor_++ = c;
    }

    void Flush()
    {
        if (Used() > 0 && stream_.good())
            stream_.write(begin_, static_cast<std::streamsize>(Used()));
        cursor_ = begin_;
    }

    std::ostream& stream_;
    XmlIndent& indent_;
    const Waypoint** offGlobe_;  // where a refused point goes; null: none is refused
    unsigned base_;
    unsigned level_;    // of the indentation, as the XmlIndent counts it
    unsigned unit_;     // characters per level
    char fill_;         // ' ' or '\t'
    std::string pad_;   // indentation text
    std::unique_ptr<char[]> buffer_;  // not cleared: only what is written is touched
    AnonymousPages pages_;            // the buffer of the long blocks, once made
    char* begin_;                     // of the buffer in use, one of the two
    char* limit_;                     // its end
    char* cursor_;                    // end of the text in it
    std::size_t flushSize_ = FirstFlushSize;  // bytes of the next block
    std::size_t written_ = 0;                 // bytes passed on in blocks
    bool longBlocks_ = false;                 // the first block was passed on
    std::string scratch_;  // times on their way into the buffer
    char date_[11] = {};   // "yyyy-mm-ddT" of day_
    std::int64_t day_ = 0; // days since 1970-01-01 of the last time written
    bool hasDay_ = false;
    PointPieces pieces_;   // of the last common track point
    XmlTextCodec codec_;
};

// Makes room for more bytes than are left: an element longer than the spare
// room makes the buffer larger.
void FilterGPX::Output::Grow(std::size_t more)
{
    const std::size_t used = Used();
    const std::size_t size = std::max(static_cast<std::size_t>(limit_ - begin_) * 2, used + more);
    std::unique_ptr<char[]> larger(new char[size]);
    std::memcpy(larger.get(), begin_, used);
    buffer_ = std::move(larger);
    pages_ = AnonymousPages();
    begin_ = buffer_.get();
    limit_ = begin_ + size;
    cursor_ = begin_ + used;
}

bool FilterGPX::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    XmlIndent indent(0, 2);
    AtomicFile file;
    if (!file.Open(WideToPath(path))) {
        SetLastError(FilterError::OpenFailed, WriteFailureReason(file));
        return false;
    }
    const Waypoint* offGlobe = nullptr;
    if (!WriteGpx(content, file.Stream(), indent, &offGlobe) || !file.Commit()) {
        file.Discard();
        SetLastError(FilterError::WriteFailed,
                     offGlobe ? DescribePointOffGlobe(*content, *offGlobe) : WriteFailureReason(file));
        return false;
    }
    return true;
}

bool FilterGPX::WriteGpx(const ProjectContent* content, std::ostream& stream, XmlIndent& indent,
                         const Waypoint** offGlobe)
{
    if (!content)
        return false;
    if (offGlobe)
        *offGlobe = nullptr;
    Output out(stream, indent, offGlobe);

    out.SetLevel(0);
    out.Line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    out.Line("<gpx version=\"1.1\" creator=\"Korvalinde\"");
    out.SetLevel(1);
    for (const auto& ns : Namespaces) {
        out.Indent();
        out.Append(*ns.prefix ? "xmlns:" : "xmlns");
        out.Append(ns.prefix);
        out.Append("=\"");
        out.Append(ns.uri);
        out.Append("\"");
        out.EndLine();
    }
    out.Line("xsi:schemaLocation=\"");
    out.SetLevel(2);
    for (const char* location : SchemaLocations)
        out.Line(location);
    out.Line("\">");
    out.SetLevel(1);
    if (!out.Check() || !WriteMetadata(out, *content))
        return false;

    for (const Waypoint* point : content->waypoints) {
        if (!WritePoint(out, *point, "wpt"))
            return false;
    }
    for (const Route* route : content->routes) {
        if (!WriteRoute(out, *route))
            return false;
    }
    for (const Track* track : content->tracks) {
        if (!WriteTrack(out, *track))
            return false;
    }
    if (!WriteProjectExtension(out, *content))
        return false;

    out.SetLevel(0);
    out.Line("</gpx>");
    return out.Finish();
}

bool FilterGPX::WriteMetadata(Output& out, const ProjectContent& content)
{
    if (content.name.empty() && content.description.empty())
        return out.Check();
    out.Open("metadata");
    if (!content.name.empty())
        out.SimpleText("name", content.name);
    if (!content.description.empty())
        out.SimpleText("desc", content.description);
    out.Close("metadata");
    return out.Check();
}

bool FilterGPX::WriteProjectExtension(Output& out, const ProjectContent& content)
{
    if (content.waypoints.visible != 0)
        return out.Check();
    out.SetLevel(1);
    out.Open("extensions");
    out.Open("gpxkv:ProjectExtension");
    out.Simple("gpxkv:WaypointsVisible", "0");
    out.Close("gpxkv:ProjectExtension");
    out.Close("extensions");
    return out.Check();
}

namespace {

constexpr std::uint16_t NoneMarker = 0xFFFF;

} // namespace

// A track point without name and comment, the bulk of a long track, as
// WritePoint writes it, in one straight run without levels set and checked
// element by element. False, having written nothing, for a time without
// text (WritePoint then writes the point element by element).
bool FilterGPX::WriteCommonTrackPoint(Output& out, const Waypoint& point)
{
    const auto heartRate = static_cast<std::uint16_t>(point.heartRate);
    const auto cadence = static_cast<std::uint16_t>(point.cadence);
    const auto power = static_cast<std::uint16_t>(point.power);
    const unsigned fields = (point.HasElevation() ? Output::HasElevation : 0u) |
                            (point.HasTime() ? Output::HasTime : 0u) |
                            (heartRate != 0 ? Output::HasHeartRate : 0u) |
                            (cadence != NoneMarker ? Output::HasCadence : 0u) |
                            (power != NoneMarker ? Output::HasPower : 0u) |
                            (point.HasTemperature() ? Output::HasTemperature : 0u);
    return out.CommonTrackPoint(point, fields, heartRate, cadence, power);
}

bool FilterGPX::WritePoint(Output& out, const Waypoint& point, const char* tag)
{
    const std::string_view name(tag);
    const bool isWaypoint = name == "wpt";
    const bool isTrackPoint = name == "trkpt";
    if (!out.TakesPosition(point))
        return false;
    if (isTrackPoint && point.name.empty() && point.comment.empty() && WriteCommonTrackPoint(out, point))
        return out.Check();

    out.Indent();
    out.Append("<");
    out.Append(name);
    out.Append(" lat=\"");
    out.AppendFixed(point.lat, 8);
    out.Append("\" lon=\"");
    out.AppendFixed(point.lon, 8);
    out.Append("\">");
    out.EndLine();
    out.SetLevel(out.GetLevel() + 1);

    if (point.HasElevation()) {
        out.BeginSimple("ele");
        out.AppendFixed(point.elevation, 8);
        out.EndSimple("ele");
    }
    if (point.HasTime()) {
        // Times before 1970 are written like any other; a time no four-digit
        // year can hold is left out rather than written empty.
        out.AppendTimeElement(point.time);
    }
    if (!point.name.empty())
        out.SimpleText("name", point.name);
    if (!point.comment.empty())
        out.SimpleText("cmt", point.comment);
    if (!isTrackPoint && point.symbol != -1) {
        if (const char* symbol = GarminSymbolTable::GetName(point.symbol))
            out.Simple("sym", symbol);
    }
    bool ok = true;
    if (isWaypoint)
        ok = WriteWaypointExtensions(out, point);
    else if (isTrackPoint)
        ok = WriteTrackPointExtensions(out, point);

    out.SetLevel(out.GetLevel() - 1);
    out.Indent();
    out.Append("</");
    out.Append(name);
    out.Append(">");
    out.EndLine();
    return out.Check() && ok;
}

bool FilterGPX::WriteWaypointExtensions(Output& out, const Waypoint& point)
{
    if (point.displayMode == -1)
        return out.Check();
    out.Open("extensions");
    out.Open("gpxx:WaypointExtension");
    if (const char* mode = FindName(GpxDisplayModes, point.displayMode))
        out.Simple("gpxx:DisplayMode", mode);
    out.Close("gpxx:WaypointExtension");
    out.Close("extensions");
    return out.Check();
}

bool FilterGPX::WriteTrackPointExtensions(Output& out, const Waypoint& point)
{
    // Heart rate, cadence and power are 16-bit values without sign in the file.
    const auto heartRate = static_cast<std::uint16_t>(point.heartRate);
    const auto cadence = static_cast<std::uint16_t>(point.cadence);
    const auto power = static_cast<std::uint16_t>(point.power);
    const bool hasHeartRate = heartRate != 0;
    const bool hasCadence = cadence != NoneMarker16;
    const bool hasPower = power != NoneMarker16;
    if (!hasHeartRate && !hasCadence && !hasPower && !point.HasTemperature())
        return out.Check();

    out.Open("extensions");
    if (hasHeartRate || hasCadence) {
        out.Open("gpxtpx:TrackPointExtension");
        if (hasHeartRate) {
            out.BeginSimple("gpxtpx:hr");
            out.AppendUnsigned(heartRate);
            out.EndSimple("gpxtpx:hr");
        }
        if (hasCadence) {
            out.BeginSimple("gpxtpx:cad");
            out.AppendUnsigned(cadence);
            out.EndSimple("gpxtpx:cad");
        }
        out.Close("gpxtpx:TrackPointExtension");
    }
    if (hasPower) {
        out.BeginSimple("gpxpx:PowerInWatts");
        out.AppendUnsigned(power);
        out.EndSimple("gpxpx:PowerInWatts");
    }
    if (point.HasTemperature()) {
        out.Open("gpxx:TrackPointExtension");
        out.BeginSimple("gpxx:Temperature");
        out.AppendGeneral(point.temperature);
        out.EndSimple("gpxx:Temperature");
        out.Close("gpxx:TrackPointExtension");
    }
    out.Close("extensions");
    return out.Check();
}

bool FilterGPX::WriteRoute(Output& out, const Route& route)
{
    out.Open("rte");
    if (!route.name.empty())
        out.SimpleText("name", route.name);
    if (!route.comment.empty())
        out.SimpleText("cmt", route.comment);
    if (!WriteRouteExtensions(out, route))
        return false;
    for (const Waypoint* point : route) {
        if (!WritePoint(out, *point, "rtept"))
            return false;
    }
    out.Close("rte");
    return out.Check();
}

namespace {

// The gpx_style line element with the colour as "rrggbb".
template <class Out>
void WriteLineColour(Out& out, COLORREF colour)
{
    out.Indent();
    out.Append("<line xmlns=\"");
    out.Append(GpxStyleNamespace);
    out.Append("\">");
    out.EndLine();
    out.SetLevel(out.GetLevel() + 1);
    out.BeginSimple("color");
    out.AppendHex2(RedOf(colour));
    out.AppendHex2(GreenOf(colour));
    out.AppendHex2(BlueOf(colour));
    out.EndSimple("color");
    out.Close("line");
}

} // namespace

bool FilterGPX::WriteRouteExtensions(Output& out, const Route& route)
{
    const bool hasColour = route.colour != DefaultItemColour;
    if (!hasColour && route.visible != 0)
        return out.Check();
    out.Open("extensions");
    if (hasColour) {
        WriteLineColour(out, route.colour);
        if (const char* name = FindColorName(route.colour)) {
            out.Open("gpxx:RouteExtension");
            out.Simple("gpxx:IsAutoNamed", "false");
            out.Simple("gpxx:DisplayColor", name);
            out.Close("gpxx:RouteExtension");
        }
    }
    if (route.visible == 0) {
        out.Open("gpxkv:RouteExtension");
        out.Simple("gpxkv:Visible", "0");
        out.Close("gpxkv:RouteExtension");
    }
    out.Close("extensions");
    return out.Check();
}

bool FilterGPX::WriteTrack(Output& out, const Track& track)
{
    out.Open("trk");
    if (!track.name.empty())
        out.SimpleText("name", track.name);
    if (!track.comment.empty())
        out.SimpleText("cmt", track.comment);
    if (!WriteTrackExtensions(out, track))
        return false;
    for (const TrkSeg* segment : track) {
        if (!segment->empty() && !WriteTrackSegment(out, *segment))
            return false;
    }
    out.Close("trk");
    return out.Check();
}

bool FilterGPX::WriteTrackExtensions(Output& out, const Track& track)
{
    const bool hasColour = track.colour != DefaultItemColour;
    if (!hasColour && track.lineType == 0 && track.visible != 0)
        return out.Check();
    out.Open("extensions");
    if (hasColour) {
        WriteLineColour(out, track.colour);
        if (const char* name = FindColorName(track.colour)) {
            out.Open("gpxx:TrackExtension");
            out.Simple("gpxx:DisplayColor", name);
            out.Close("gpxx:TrackExtension");
        }
    }
    if (track.lineType != 0 || track.visible == 0) {
        out.Open("gpxkv:TrackExtension");
        if (const char* lineType = FindName(GpxLineTypes, track.lineType))
            out.Simple("gpxkv:LineType", lineType);
        if (track.visible == 0)
            out.Simple("gpxkv:Visible", "0");
        out.Close("gpxkv:TrackExtension");
    }
    out.Close("extensions");
    return out.Check();
}

bool FilterGPX::WriteTrackSegment(Output& out, const TrkSeg& segment)
{
    out.Open("trkseg");
    for (const Waypoint* point : segment) {
        if (!WritePoint(out, *point, "trkpt"))
            return false;
    }
    out.Close("trkseg");
    return out.Check();
}
