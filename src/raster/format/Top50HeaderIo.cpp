/*
 * Converts sheet headers between bytes and Top50HeaderRecord. ReadTop50Header clears the record
 * and picks a parser: the binary one walks tagged records and decodes them through ByteSource, the
 * text one first indexes the input in IniText and then picks values out with Fields. Both parsers
 * fill the record in place and use refPointCount and colourCount as running indices or limits, so
 * they count on a record that starts zeroed. The writer goes the other way through ByteSink, with
 * the offsets and tag sizes the binary parser expects, so a layout change has to be made on both
 * sides.
 */
#include "raster/format/Top50HeaderIo.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Reads fixed-size values of one byte order from a bounded byte range.
class ByteSource {
public:
    // Holds no length: whoever calls the read methods must have checked that the offset and the
    // value's size lie inside the data.
    ByteSource(const std::uint8_t* data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    std::uint16_t U16(std::size_t at) const
    {
        const std::uint8_t* p = data_ + at;
        // The bytes 01 F4 give 500 in big-endian order, F4 01 give 500 in little-endian order.
        return bigEndian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32(std::size_t at) const
    {
        const std::uint8_t* p = data_ + at;
        // Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or
        // more shifted by 24 would run into the sign bit.
        if (bigEndian_)
            return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
        return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    double F64(std::size_t at) const
    {
        // Gathers the bits from the most significant byte down, which is byte 0 in big-endian data
        // and byte 7 in little-endian data. The memcpy then turns the integer into a double with
        // every bit kept, including the sign of a zero.
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t b = data_[at + (bigEndian_ ? i : 7 - i)];
            bits = bits << 8 | b;
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    bool bigEndian_;
};

// Appends one reference point from a 64-byte slot, of which the first 32 bytes are read. Points
// from several records add up in file order; once the table is full, further ones are dropped
// without an error.
void ReadRefPoint(Top50HeaderRecord& record, const ByteSource& src, std::size_t at)
{
    if (record.refPointCount >= static_cast<std::uint32_t>(Top50HeaderRecord::MaxRefPoints))
        return;
    Top50RefPoint& p = record.refPoints[record.refPointCount++];
    p.pixelX = src.I32(at);
    p.pixelY = src.I32(at + 4);
    p.kind = src.I32(at + 8);
    p.datum = src.I32(at + 12);
    p.first = src.F64(at + 16);
    p.second = src.F64(at + 24);
}

// Decodes the 512-byte block of tag 120. The same offsets mean different things by projection, so
// the projection word has to be read before anything from offset 16 on. Fields belonging to other
// projections are left as they were.
void ReadProjectionBlock(Top50HeaderRecord& record, const ByteSource& src)
{
    record.datum = src.U32(0);
    record.projectionWord2 = src.U32(4);
    record.projection = src.U32(8);
    switch (record.projection) {
    case Top50ProjUtm:
    case Top50ProjGaussKrueger:
    case Top50ProjBmn:
    case Top50ProjWebMercator:
        record.metresPerPixelEast = src.F64(16);
        record.metresPerPixelNorth = src.F64(24);
        // Offset 480 holds the meridian here but the coefficient count per row for a polynomial
        // sheet.
        record.meridian = src.I16(480);
        break;
    case Top50ProjLambert:
        record.lambertParallel1 = src.F64(16);
        record.lambertParallel2 = src.F64(24);
        record.lambertMeridian = src.F64(32);
        break;
    case Top50ProjPolynomial: {
        // The clamps bound both the table indices and the offsets. Rows lie 80 bytes apart (ten
        // doubles) even when fewer are used, so the last possible value, row 3 and column 9,
        // starts at 16 + 240 + 72 = 328, well before the counts at 480.
        const int perRow = std::clamp<int>(src.I16(480), 0, 10);
        const int rows = std::clamp<int>(src.I16(482), 0, 4);
        record.coefficientsPerRow = static_cast<std::int16_t>(perRow);
        record.coefficientRows = static_cast<std::int16_t>(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < perRow; ++c)
                record.coefficients[r][c] = src.F64(16 + 80 * static_cast<std::size_t>(r) + 8 * static_cast<std::size_t>(c));
        break;
    }
    default:
        break;
    }
}

// Clears the whole field first, so that a shorter name leaves no tail of an earlier one. Copying
// stops at the first zero byte or at MaxNameLength, whichever comes first.
void CopyName(Top50HeaderRecord& record, const char* text, std::size_t length)
{
    std::memset(record.name, 0, sizeof record.name);
    const std::size_t n = std::min<std::size_t>(length, Top50HeaderRecord::MaxNameLength);
    std::size_t i = 0;
    for (; i < n && text[i] != '\0'; ++i)
        record.name[i] = text[i];
}

// ---- the text form ----

std::string Lower(std::string_view text)
{
    // Changes ASCII letters alone, so the result doesn't depend on the locale and bytes of other
    // characters pass through untouched.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Counts '\r' as blank, which strips the end of CRLF lines. '\n' is left out because IniText has
// already split at it; Fields checks for it separately.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Sections by lower-case name; each a map of lower-case keys to values. The
// first occurrence of a section or key wins.
class IniText {
public:
    // Splits the text into lines and files each "key=value" under the section open at that point.
    // Lines without '=' and lines before the first section header are ignored.
    IniText(const std::uint8_t* data, const std::uint8_t* end)
    {
        std::string_view text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(end - data));
        std::unordered_map<std::string, std::string>* section = nullptr;
        while (!text.empty()) {
            const std::size_t eol = text.find('\n');
            std::string_view line = text.substr(0, eol);
            // The last line may lack a newline. Without the npos case, eol + 1 would wrap to 0,
            // nothing would be removed and the loop would never end.
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
            line = Trim(line);
            if (line.empty())
                continue;
            if (line.front() == '[') {
                const std::size_t close = line.find(']');
                // "[ Pixel ]" becomes "pixel". When the closing bracket is missing, the rest of
                // the line is taken as the name.
                const std::string name = Lower(Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
                // A repeated section sets the pointer to null, so its lines are skipped and not
                // merged into the first one. The pointer stays good as more sections are added,
                // because unordered_map doesn't move its elements when it rehashes.
                auto inserted = sections_.try_emplace(name);
                section = inserted.second ? &inserted.first->second : nullptr;
                continue;
            }
            const std::size_t eq = line.find('=');
            if (!section || eq == std::string_view::npos)
                continue;
            const std::string key = Lower(Trim(line.substr(0, eq)));
            std::string_view value = Trim(line.substr(eq + 1));
            // Values are cut to 255 bytes and trimmed again, since the cut may leave blanks at the
            // new end.
            if (value.size() > 255)
                value = Trim(value.substr(0, 255));
            // An empty value isn't stored, so a later line with the same key and a real value
            // still counts.
            if (!value.empty())
                section->try_emplace(key, value);
        }
    }

    // The value, or nullptr when the key is absent or empty.
    const std::string* Get(const char* section, const std::string& key) const
    {
        // The section name is compared as given and must be passed in lower case; the key is
        // lowered here. The returned pointer is valid as long as the IniText lives.
        const auto s = sections_.find(section);
        if (s == sections_.end())
            return nullptr;
        const auto k = s->second.find(Lower(key));
        return k == s->second.end() ? nullptr : &k->second;
    }
    bool HasSection(const char* section) const { return sections_.count(section) != 0; }

private:
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

// scanf-like number fields separated by blanks, in the C locale whatever
// the program's locale: each parsed field is stored, parsing stops at the
// first that does not parse. Returns how many were stored.
class Fields {
public:
    // Keeps pointers into the string, which must outlive this object.
    explicit Fields(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Parses in 64 bits and then checks the 32-bit range. On failure neither the value nor the
    // position changes. Parsing stops at the first character that doesn't belong to the number:
    // "12abc" yields 12 and leaves the position at "abc".
    bool Int(std::int32_t& value)
    {
        SkipBlanks();
        const char* p = p_;
        // from_chars doesn't accept a leading plus sign, so it is stepped over first.
        if (p != end_ && *p == '+')
            ++p;
        std::int64_t v = 0;
        const auto r = std::from_chars(p, end_, v);
        if (r.ec != std::errc() || v < INT32_MIN || v > INT32_MAX)
            return false;
        p_ = r.ptr;
        value = static_cast<std::int32_t>(v);
        return true;
    }
    // The decimal separator is a point in every locale. On failure from_chars leaves the value
    // alone, so the caller's earlier value stands.
    bool Double(double& value)
    {
        SkipBlanks();
        const char* p = p_;
        if (p != end_ && *p == '+')
            ++p;
        const auto r = std::from_chars(p, end_, value);
        if (r.ec != std::errc())
            return false;
        p_ = r.ptr;
        return true;
    }

private:
    void SkipBlanks()
    {
        while (p_ != end_ && (IsBlank(*p_) || *p_ == '\n'))
            ++p_;
    }
    const char* p_;
    const char* end_;
};

// Takes the first number of the value. The output is written on success alone, so a missing or
// unreadable key leaves the field's earlier content, which callers use as the default.
template <typename T>
bool GetInt(const IniText& ini, const char* section, const char* key, T& out)
{
    const std::string* value = ini.Get(section, key);
    std::int32_t v = 0;
    if (!value || !Fields(*value).Int(v))
        return false;
    out = static_cast<T>(v);
    return true;
}

bool GetDouble(const IniText& ini, const char* section, const char* key, double& out)
{
    const std::string* value = ini.Get(section, key);
    return value && Fields(*value).Double(out);
}

// Datum code of a name; 0 when unknown.
std::uint32_t DatumByName(const std::string& name)
{
    // Names must match exactly, including case, unlike section names and keys.
    if (name == "WGS84")
        return Top50DatumWgs84;
    if (name == "GER")
        return Top50DatumPotsdam;
    if (name == "MGI")
        return Top50DatumMgi;
    if (name == "ETRS89")
        return Top50DatumEtrs89;
    return 0;
}

// Builds a numbered key: "RefKoord%02i" with 1 gives "RefKoord01". The width is a minimum, so 100
// gives "RefKoord100". The format must hold exactly one int conversion.
std::string Numbered(const char* format, int i)
{
    char key[32];
    std::snprintf(key, sizeof key, format, i);
    return key;
}

// ---- the writer ----

class ByteSink {
public:
    // Appends to the caller's string through a reference. Bytes may also be appended to that
    // string directly in between, since positions are taken from its current size.
    ByteSink(std::string& out, bool bigEndian) : out_(out), bigEndian_(bigEndian) {}
    void U16(std::uint32_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void F64(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        Put(bits, 8);
    }
    void Zeros(std::size_t n) { out_.append(n, '\0'); }
    // Writes the 8-byte head in front of each record's data. The reader takes the tag and the
    // count from it and passes over the type.
    void Head(std::uint16_t tag, std::uint16_t type, std::uint32_t count)
    {
        U16(tag);
        U16(type);
        U32(count);
    }
    // Counts from the start of the string, including anything it held before the header, and so
    // matches the positions PutAt takes.
    std::size_t Size() const { return out_.size(); }
    // Overwrites at an absolute position (the projection block's fields).
    void PutU16At(std::size_t at, std::uint32_t v) { PutAt(at, v, 2); }
    void PutF64At(std::size_t at, double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        PutAt(at, bits, 8);
    }

private:
    // Grows the string first, because PutAt overwrites existing bytes and never extends it.
    void Put(std::uint64_t v, std::size_t bytes)
    {
        out_.append(bytes, '\0');
        PutAt(out_.size() - bytes, v, bytes);
    }
    // Walks from the least significant byte up. With two bytes, 0x0031 becomes 31 00 in
    // little-endian and 00 31 in big-endian order.
    void PutAt(std::size_t at, std::uint64_t v, std::size_t bytes)
    {
        for (std::size_t i = 0; i < bytes; ++i)
            out_[at + (bigEndian_ ? bytes - 1 - i : i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    }

    std::string& out_;
    bool bigEndian_;
};

} // namespace

bool ReadTop50Header(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end)
{
    // Done before the checks, so that rejected input also leaves a zeroed record. It clears any
    // padding as well, which Top50RecordCrc includes in its sum.
    std::memset(&record, 0, sizeof record);
    if (!data || !end || end - data < 4)
        return false;
    // Both letters must agree. The text form is recognised by its very first byte, so a blank or a
    // byte order mark before the '[' makes the input unknown.
    if ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))
        return ParseTop50BinaryHeader(record, data, end);
    if (data[0] == '[')
        return ParseTop50IniHeader(record, data, end);
    return false;
}

// Walks the records with two switches over the tag: the first gives the data size and the second
// stores the fields. The size must be known and checked against the buffer before any field is
// read.
bool ParseTop50BinaryHeader(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end)
{
    if (end - data < 4)
        return false;
    const bool big = data[0] == 'M';
    record.bigEndian = big ? 1 : 0;
    // The binary form has no record for the text form's sheet-information
    // flag; the writer keeps it in the third byte, which readers pass over.
    record.sheetInfo = data[2] == 1 && data[3] == 0 ? 1 : 0;
    const std::uint8_t* p = data + 4;
    bool ended = false;
    while (p != end) {
        // Reset for each record, so a 199 record followed by another record doesn't count as the
        // end. A buffer holding just the 4 opening bytes never sets it and fails.
        ended = false;
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left < 8)
            return false;
        const ByteSource head(p, big);
        const std::uint16_t tag = head.U16(0);
        const std::uint32_t count = head.U32(4);
        // Held in 64 bits because the size for tag 141 is 64 times a 32-bit count from the file,
        // which could wrap in 32 bits and slip past the check below.
        std::uint64_t size = 0;
        // Sizes are fixed by tag; the count in the head matters for 141 alone.
        switch (tag) {
        case 100: size = 20; break;
        case 110: case 111: case 112: case 130: case 133: size = 4; break;
        case 120: size = 512; break;
        case 121: size = 256; break;
        case 131: size = 8; break;
        case 132: size = 12; break;
        case 141: size = 64ull * count; break;
        case 142: size = 256; break;
        case 150: size = 2; break;
        case 151: size = 1536; break;
        case 160: size = 48; break;
        case 199: size = 1; break;
        default: return false;
        }
        // At least 8 bytes are left here, so the subtraction can't wrap. Comparing lengths also
        // avoids forming a pointer past the end of the buffer.
        if (size > left - 8)
            return false;
        const ByteSource src(p + 8, big);
        switch (tag) {
        case 100:
            record.tileWidth = src.I32(0);
            record.tileHeight = src.I32(4);
            record.tilesAcross = src.U32(8);
            record.tilesDown = src.U32(12);
            record.bitsPerPixel = src.U32(16);
            DeriveTop50Sizes(record);
            break;
        case 110: record.mapKind = src.U32(0); break;
        case 111: record.compression = src.U32(0); break;
        // The stored sense is inverted: 0 means georeferenced and 7 means not. Other values leave
        // the flag as it was.
        case 112: {
            const std::uint32_t v = src.U32(0);
            if (v == 0)
                record.geoReferenced = 1;
            else if (v == 7)
                record.geoReferenced = 0;
            break;
        }
        case 120: ReadProjectionBlock(record, src); break;
        case 121: CopyName(record, reinterpret_cast<const char*>(p + 8), 256); break;
        case 130: record.scale = src.I32(0); break;
        case 131: record.pixelsPerMm = src.F64(0); break;
        case 132:
            record.gridEast = src.I32(0);
            record.gridNorth = src.I32(4);
            break;
        // Entries beyond the table's capacity are passed over by ReadRefPoint, but the step at the
        // end of the loop still covers them all.
        case 141:
            for (std::uint64_t i = 0; i < count; ++i)
                ReadRefPoint(record, src, static_cast<std::size_t>(64 * i));
            break;
        // This form has four fixed 64-byte slots (256 bytes) and no count of its own. All four are
        // appended, even those that hold zeros.
        case 142:
            for (std::size_t i = 0; i < 4; ++i)
                ReadRefPoint(record, src, 64 * i);
            break;
        case 150:
            record.colourCount = static_cast<std::int16_t>(std::clamp<int>(src.I16(0), 0, Top50HeaderRecord::MaxColours));
            break;
        // Uses the colour count from tag 150, which therefore has to come first; with a count of 0
        // nothing is stored. The file has red, green and blue as 16-bit words, of which the low
        // byte is kept, and the record holds them blue first.
        case 151:
            for (int i = 0; i < record.colourCount; ++i) {
                const std::size_t at = 6 * static_cast<std::size_t>(i);
                record.palette[i][2] = static_cast<std::uint8_t>(src.U16(at) & 0xFF);
                record.palette[i][1] = static_cast<std::uint8_t>(src.U16(at + 2) & 0xFF);
                record.palette[i][0] = static_cast<std::uint8_t>(src.U16(at + 4) & 0xFF);
                record.palette[i][3] = 0;
            }
            break;
        case 199: ended = true; break;
        // Tag 160 ends up here: its 48 bytes are checked for length and skipped.
        default: break;
        }
        p += 8 + size;
    }
    return ended;
}

// Fills in what the text names and leaves everything else alone, so absent keys read as zero once
// ReadTop50Header has cleared the record. Malformed numbers count as absent and don't fail the
// parse.
bool ParseTop50IniHeader(Top50HeaderRecord& record, const std::uint8_t* data, const std::uint8_t* end)
{
    const IniText ini(data, end);

    if (const std::string* v = ini.Get("general", "Endian"))
        record.bigEndian = *v == "MM" ? 1 : 0;
    // Other mode names leave the compression at its earlier value.
    if (const std::string* v = ini.Get("general", "KompMode")) {
        if (*v == "KOMP_LZW2")
            record.compression = 2;
        else if (*v == "KOMP_LZW3")
            record.compression = 3;
    }

    std::int32_t refCount = 0;
    GetInt(ini, "referenz", "AnzRefPunkte", refCount);
    // The count in the text decides how many slots are taken, up to the table's size. A slot is
    // used even when none of its numbered keys exist, so point 03 lands at index 2 whatever is
    // missing before it.
    for (int i = 1; i <= refCount && record.refPointCount < static_cast<std::uint32_t>(Top50HeaderRecord::MaxRefPoints); ++i) {
        Top50RefPoint& p = record.refPoints[record.refPointCount++];
        if (const std::string* v = ini.Get("referenz", Numbered("RefKoord%02i", i))) {
            Fields f(*v);
            // The second coordinate is tried after the first has parsed, so a lone second number
            // can't end up in the wrong place. The pixel pair below works the same way.
            if (f.Double(p.first))
                f.Double(p.second);
        }
        // A type name not listed here counts as latitude and longitude; a missing key leaves the
        // kind at 0.
        if (const std::string* v = ini.Get("referenz", Numbered("KoordTyp%02i", i)))
            p.kind = *v == "GK" ? Top50CoordGk : *v == "UTM" ? Top50CoordUtm : *v == "BMN" ? Top50CoordBmn : Top50CoordLatLon;
        if (const std::string* v = ini.Get("referenz", Numbered("GeoDatum%02i", i)))
            p.datum = static_cast<std::int32_t>(DatumByName(*v));
        if (const std::string* v = ini.Get("referenz", Numbered("RefPixXY%02i", i))) {
            Fields f(*v);
            if (f.Int(p.pixelX))
                f.Int(p.pixelY);
        }
    }

    if (ini.HasSection("pixel")) {
        if (const std::string* v = ini.Get("pixel", "Klen_XY")) {
            Fields f(*v);
            if (f.Int(record.tileWidth))
                f.Int(record.tileHeight);
        }
        if (const std::string* v = ini.Get("pixel", "Kacheln_XY")) {
            Fields f(*v);
            std::int32_t across = 0;
            std::int32_t down = 0;
            if (f.Int(across)) {
                record.tilesAcross = static_cast<std::uint32_t>(across);
                if (f.Int(down))
                    record.tilesDown = static_cast<std::uint32_t>(down);
            }
        }
        GetInt(ini, "pixel", "BitsProPixel", record.bitsPerPixel);
        // Must follow the tile size, tile count and bit depth keys, as it computes from all of
        // them. Without a [pixel] section the derived sizes aren't touched.
        DeriveTop50Sizes(record);
    }

    GetInt(ini, "projparameter", "Scale", record.scale);
    GetDouble(ini, "projparameter", "ResLpmm", record.pixelsPerMm);
    if (const std::string* v = ini.Get("projparameter", "GeoDatum")) {
        // An unknown name gives code 0 and leaves the datum unchanged.
        if (const std::uint32_t code = DatumByName(*v))
            record.datum = code;
    }
    // The metres per pixel and the meridian are read for this one projection name; with another
    // name the projection stays as it was.
    if (const std::string* v = ini.Get("projparameter", "Projektion"); v && *v == "GAUKRU") {
        record.projection = Top50ProjGaussKrueger;
        GetDouble(ini, "projparameter", "MeterPixRechts", record.metresPerPixelEast);
        GetDouble(ini, "projparameter", "MeterPixHoch", record.metresPerPixelNorth);
        GetInt(ini, "projparameter", "Merid", record.meridian);
    }

    GetInt(ini, "option", "Kartentyp", record.mapKind);
    // Any value other than exactly "FALSE" turns the flag on; a missing key leaves it.
    if (const std::string* v = ini.Get("option", "BlattInfo"))
        record.sheetInfo = *v == "FALSE" ? 0 : 1;
    if (const std::string* v = ini.Get("option", "Name"))
        CopyName(record, v->data(), v->size());

    std::int32_t colours = 0;
    GetInt(ini, "colorrgb", "AnzahlFarben", colours);
    // Keys past RGB65535 cannot be written in the form read; a count beyond
    // that is no reason to search on.
    colours = std::min(colours, 65536);
    // Missing or incomplete entries are skipped and the following ones close up, so with RGB000
    // and RGB002 alone the palette has entries 0 and 1. The colour count is thus the number of
    // entries that were read, not the number announced.
    for (int i = 0; i < colours && record.colourCount < Top50HeaderRecord::MaxColours; ++i) {
        const std::string* v = ini.Get("colorrgb", Numbered("RGB%03i", i));
        if (!v)
            continue;
        Fields f(*v);
        std::int32_t r = 0, g = 0, b = 0;
        if (!f.Int(r) || !f.Int(g) || !f.Int(b))
            continue;
        std::uint8_t* entry = record.palette[record.colourCount++];
        // Stored blue first, the same order as the binary reader uses for tag 151.
        entry[0] = static_cast<std::uint8_t>(b);
        entry[1] = static_cast<std::uint8_t>(g);
        entry[2] = static_cast<std::uint8_t>(r);
        entry[3] = 0;
    }
    return true;
}

bool ReadTop50HeaderFile(Top50HeaderRecord& record, const std::wstring& path)
{
    std::string bytes;
    if (ReadRegularFile(WideToPath(path), MaxTop50HeaderFileBytes, bytes) != RegularFileRead::Ok) {
        // An unreadable file leaves the record in the same zeroed state as unknown content does.
        std::memset(&record, 0, sizeof record);
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return ReadTop50Header(record, data, data + bytes.size());
}

// Writes records in an order the reader can use: the colour count (150) before the palette (151),
// and 199 last. Optional records are left out when their fields are zero, because the reader
// starts from a zeroed record and gets the same values back.
void WriteTop50Header(const Top50HeaderRecord& record, std::string& out)
{
    // A sheet keeps its byte order: the tile index is read in the header's.
    const bool big = record.bigEndian != 0;
    ByteSink sink(out, big);
    out.append(big ? "MM" : "II", 2);
    // Appended as a single byte and not through the sink, so it sits in the third position in both
    // byte orders.
    out.push_back(record.sheetInfo ? '\1' : '\0');
    sink.Zeros(1);

    sink.Head(100, 300, 1);
    sink.U32(static_cast<std::uint32_t>(record.tileWidth));
    sink.U32(static_cast<std::uint32_t>(record.tileHeight));
    sink.U32(record.tilesAcross);
    sink.U32(record.tilesDown);
    sink.U32(record.bitsPerPixel);
    sink.Head(110, 4, 1);
    sink.U32(record.mapKind);
    sink.Head(111, 4, 1);
    sink.U32(record.compression);
    sink.Head(112, 4, 1);
    sink.U32(record.geoReferenced ? 0 : 7);

    sink.Head(120, 200, 1);
    // Remembers where the projection block starts, as the string may already hold other bytes.
    // With an empty string this is 76: 4 opening bytes, 28 for tag 100, 36 for tags 110 to 112 and
    // the 8-byte head.
    const std::size_t block = sink.Size();
    sink.U32(record.datum);
    sink.U32(record.projectionWord2);
    sink.U32(record.projection);
    // Fills the block up to 512 bytes with zeros; the switch then overwrites the places its
    // projection uses, and the rest stays zero.
    sink.Zeros(512 - 12);
    switch (record.projection) {
    case Top50ProjUtm:
    case Top50ProjGaussKrueger:
    case Top50ProjBmn:
    case Top50ProjWebMercator:
        sink.PutF64At(block + 16, record.metresPerPixelEast);
        sink.PutF64At(block + 24, record.metresPerPixelNorth);
        sink.PutU16At(block + 480, static_cast<std::uint16_t>(record.meridian));
        break;
    case Top50ProjLambert:
        sink.PutF64At(block + 16, record.lambertParallel1);
        sink.PutF64At(block + 24, record.lambertParallel2);
        sink.PutF64At(block + 32, record.lambertMeridian);
        break;
    case Top50ProjPolynomial: {
        // Bounds the table access for a record that wasn't filled by the parser, whose counts are
        // already in this range.
        const int perRow = std::clamp<int>(record.coefficientsPerRow, 0, 10);
        const int rows = std::clamp<int>(record.coefficientRows, 0, 4);
        sink.PutU16At(block + 480, static_cast<std::uint16_t>(record.coefficientsPerRow));
        sink.PutU16At(block + 482, static_cast<std::uint16_t>(record.coefficientRows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < perRow; ++c)
                sink.PutF64At(block + 16 + 80 * static_cast<std::size_t>(r) + 8 * static_cast<std::size_t>(c), record.coefficients[r][c]);
        break;
    }
    default:
        break;
    }

    sink.Head(121, 2, 1);
    // The data of tag 121 is always 256 bytes, so the name is padded with zeros.
    char name[256] = {};
    std::memcpy(name, record.name, Top50HeaderRecord::MaxNameLength);
    out.append(name, sizeof name);

    if (record.scale != 0) {
        sink.Head(130, 4, 1);
        sink.U32(static_cast<std::uint32_t>(record.scale));
    }
    // A negative zero is written too, so that it reads back bit for bit.
    if (record.pixelsPerMm != 0 || std::signbit(record.pixelsPerMm)) {
        sink.Head(131, 5, 1);
        sink.F64(record.pixelsPerMm);
    }
    // Both values are written if either is set. A third word brings the data to the 12 bytes the
    // reader expects, though it doesn't use that word.
    if (record.gridEast != 0 || record.gridNorth != 0) {
        sink.Head(132, 800, 1);
        sink.U32(static_cast<std::uint32_t>(record.gridEast));
        sink.U32(static_cast<std::uint32_t>(record.gridNorth));
        sink.U32(0);
    }
    const std::uint32_t points = std::min<std::uint32_t>(record.refPointCount, Top50HeaderRecord::MaxRefPoints);
    if (points != 0) {
        // Points are written in the counted form even if they were read from the four slots of tag
        // 142. Their number goes into the head, from which the reader works out the size.
        sink.Head(141, 101, points);
        for (std::uint32_t i = 0; i < points; ++i) {
            const Top50RefPoint& p = record.refPoints[i];
            sink.U32(static_cast<std::uint32_t>(p.pixelX));
            sink.U32(static_cast<std::uint32_t>(p.pixelY));
            sink.U32(static_cast<std::uint32_t>(p.kind));
            sink.U32(static_cast<std::uint32_t>(p.datum));
            sink.F64(p.first);
            sink.F64(p.second);
            // The six fields take 32 bytes; this pads the entry to the 64-byte step of the reader.
            sink.Zeros(32);
        }
    }
    sink.Head(150, 3, 1);
    sink.U16(static_cast<std::uint16_t>(record.colourCount));
    if (record.colourCount != 0) {
        sink.Head(151, 400, 1);
        const int colours = std::clamp<int>(record.colourCount, 0, Top50HeaderRecord::MaxColours);
        // The reader wants 1536 bytes for this tag whatever the colour count, that is 256 entries
        // of 6 bytes, so unused entries are written as zeros.
        for (int i = 0; i < Top50HeaderRecord::MaxColours; ++i) {
            const bool used = i < colours;
            sink.U16(used ? record.palette[i][2] : 0);
            sink.U16(used ? record.palette[i][1] : 0);
            sink.U16(used ? record.palette[i][0] : 0);
        }
    }
    sink.Head(160, 700, 1);
    sink.U16(0x0031);
    sink.Zeros(6);
    out.append("Single-Layer", 12);
    // 2 + 6 + 12 bytes are out by now; 28 more make up the 48 the reader skips for this tag.
    sink.Zeros(48 - 8 - 12);
    // Has one data byte and must stay the last record, or the parser reports failure.
    sink.Head(199, 1, 1);
    sink.Zeros(1);
}

// The header is built in memory before the file is opened, and the result of Commit decides
// whether the write counts as done.
bool WriteTop50HeaderFile(const Top50HeaderRecord& record, const std::wstring& path)
{
    std::string bytes;
    WriteTop50Header(record, bytes);
    AtomicFile file;
    if (!file.Open(WideToPath(path)))
        return false;
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.Commit();
}
