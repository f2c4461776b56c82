/*
 * Reads a run of GPX track points straight from the text, without building a tree, and gives up at
 * markup it does not handle. The first point is read tag by tag while the places of its values are
 * noted; from these a shape is learned: the fixed text pieces and the slots between them. Each
 * later point is first matched against that shape, which costs little more than comparing memory,
 * and is read tag by tag again when it differs. Both ways must give the same values, so a change
 * to one needs its counterpart in the other. The shape's pieces are views of the text, which must
 * therefore outlive the reading.
 */
#include "filters/gpx/CommonPoints.h"

#include "filters/core/FilterNumber.h"
#include "filters/gpx/GpxPointValues.h"
#include "geo/base/WorldPosition.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlScanner.h"
#include "geo/model/Waypoint.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// An attribute value of a shape holds none of these: they would change
// how ReadPoint finds the tag's end or takes the position apart.
bool IsPlainAttributeChar(char c)
{
    return c != '"' && c != '&' && c != '<' && c != '>';
}

// The position of the first match is taken from the lowest set bit, which is the first character
// only in this byte order; other machines use the plain loops.
constexpr bool Little = std::endian::native == std::endian::little;

// Eight characters at a time: the bit 7 of each byte of the result is
// set where the byte of chunk is c, exactly up to the first such byte
// (little-endian: the first character is the lowest byte).
std::uint64_t BytesEqual(std::uint64_t chunk, char c)
{
    constexpr std::uint64_t Ones = 0x0101010101010101;
    // A matching byte becomes 0 in x, and subtracting 1 turns it into 0xFF, whose bit 7 survives
    // the mask. The borrow can mark a later byte wrongly: in the text "# the '#' (0x23) after the
    // matched '"' (0x22) is marked as well. Callers may therefore use the lowest mark only.
    const std::uint64_t x = chunk ^ (Ones * static_cast<unsigned char>(c));
    return (x - Ones) & ~x & (Ones << 7);
}

// The '"' that ends an attribute value starting at p (end when none
// does); null at a character no plain value holds.
const char* FindAttributeEnd(const char* p, const char* end)
{
    if constexpr (Little) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, p, 8);
            // A wrong mark lies above a true one of the same character, so the lowest bit of the
            // four results together is still exact.
            const std::uint64_t found = BytesEqual(chunk, '"') | BytesEqual(chunk, '&') |
                                        BytesEqual(chunk, '<') | BytesEqual(chunk, '>');
            if (found != 0) {
                // A match in the third byte sets bit 23, and 23 / 8 = 2 is its offset.
                p += std::countr_zero(found) / 8;
                return *p == '"' ? p : nullptr;
            }
        }
    }
    // Takes the last bytes, fewer than eight, or the whole value where the block above is left
    // out.
    for (; p < end && *p != '"'; ++p) {
        if (!IsPlainAttributeChar(*p))
            return nullptr;
    }
    return p;
}

// The first '<' from p on, or end.
const char* FindTagStart(const char* p, const char* end)
{
    if constexpr (Little) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, p, 8);
            if (const std::uint64_t found = BytesEqual(chunk, '<'))
                return p + std::countr_zero(found) / 8;
        }
    }
    while (p < end && *p != '<')
        ++p;
    return p;
}

// The characters of the names read here: 1 may start a name, 2 follow.
constexpr auto NameChars = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '.';
        // Letters and '_' get both bits (3), since they may also follow. Bytes from 0x80 up get 0,
        // so a name that holds one is not read here.
        table[static_cast<std::size_t>(c)] = letter ? 3 : other ? 2 : 0;
    }
    return table;
}();

bool IsNameStart(char c)
{
    return (NameChars[static_cast<unsigned char>(c)] & 1) != 0;
}
bool IsNameChar(char c)
{
    return NameChars[static_cast<unsigned char>(c)] != 0;
}

} // namespace

CommonPoints::CommonPoints(const char* begin, const char* end) : p_(begin), end_(end) {}

// True when the text is used up, false at the first point that cannot be read; the points before
// it stay in the list.
bool CommonPoints::Read(std::vector<std::unique_ptr<Waypoint>>& points)
{
    for (;;) {
        SkipSpace();
        if (p_ == end_)
            return true;
        auto point = std::make_unique<Waypoint>();
        // A failed ReadLikeTheLast leaves p_ where it was but may have set some fields, so the
        // point is made new before the slower reading starts at the same place.
        if (!shape_.known || !ReadLikeTheLast(*point)) {
            *point = Waypoint();
            if (!ReadAndLearn(*point))
                return false;
        }
        points.push_back(std::move(point));
    }
}

// Reads one point tag by tag and learns its shape. A failure forgets the shape.
bool CommonPoints::ReadAndLearn(Waypoint& point)
{
    const char* begin = p_;
    Roles roles;
    roles_ = &roles;
    const bool read = ReadPoint(point);
    // roles_ points to a local variable and must not outlast this call.
    roles_ = nullptr;
    if (read)
        Learn(begin, p_, roles);
    else
        shape_.known = false;
    return read;
}

// Cuts the text of a point just read into pieces and slots. In <trkpt lat="47.5" lon="9.6"> the
// slots are 47.5 and 9.6, and the pieces <trkpt lat=" then " lon=" and then all from the last
// quote to the next slot. An early return leaves known false, so the next point is read tag by
// tag.
void CommonPoints::Learn(const char* begin, const char* end, const Roles& roles)
{
    Shape& shape = shape_;
    shape.known = false;
    shape.slots = 0;
    // A null view means the position was not in the common form. Values of repeated extensions
    // overwrite each other in roles, and one set of slots could not repeat that reading.
    if (!roles.lat.data() || !roles.lon.data() || roles.trackPointExtensions > 1 || roles.extensions > 1)
        return;
    const char* pieceBegin = begin;
    auto addSlot = [&](const char* first, const char* last, bool attribute) {
        if (shape.slots == Shape::MaxSlots)
            return false;
        // Remembers whether the text was white space only. An empty <extensions> also looks like a
        // slot, and text put there later must be refused, as ReadExtensions does.
        bool blank = true;
        for (const char* c = first; c < last; ++c) {
            if (attribute ? !IsPlainAttributeChar(*c) : *c == '<')
                return false;
            blank = blank && IsXmlSpace(*c);
        }
        shape.pieces[shape.slots] = std::string_view(pieceBegin, static_cast<std::size_t>(first - pieceBegin));
        shape.attribute[shape.slots] = attribute;
        shape.blank[shape.slots] = !attribute && blank;
        ++shape.slots;
        // The next piece starts where this slot ends, so pieces and slots cover the point without
        // a gap.
        pieceBegin = last;
        return true;
    };
    const char* latEnd = roles.lat.data() + roles.lat.size();
    const char* lonEnd = roles.lon.data() + roles.lon.size();
    // The position must come first and in this order, since its values are to be slots 0 and 1.
    if (roles.lat.data() < begin || latEnd > roles.lon.data() || lonEnd > end ||
        !addSlot(roles.lat.data(), latEnd, true) || !addSlot(roles.lon.data(), lonEnd, true))
        return;
    // The children: the text of an element that holds no element is a slot.
    const char* p = XmlScanner::FindByte(lonEnd, end, '>');
    while (p < end) {
        const char* lt = XmlScanner::FindByte(p, end, '<');
        if (end - lt < 2)
            break;
        const char* gt = XmlScanner::FindByte(lt, end, '>');
        if (gt == end)
            return;
        // An end tag holds no value and stays part of the current piece.
        if (lt[1] == '/') {
            p = gt + 1;
            continue;
        }
        const char* next = XmlScanner::FindByte(gt + 1, end, '<');
        // In <ele>12</ele> an end tag follows the text, so 12 becomes a slot; after <extensions>
        // another element opens, and the space between them stays in the piece.
        if (end - next >= 2 && next[1] == '/') {
            if (!addSlot(gt + 1, next, false))
                return;
            p = next;
        } else {
            p = gt + 1;
        }
    }
    shape.pieces[shape.slots] = std::string_view(pieceBegin, static_cast<std::size_t>(end - pieceBegin));

    // Each value's slot; a value that lies in none leaves no shape.
    bool placed = true;
    auto slotOf = [&](std::string_view value) {
        // A null view is an element that did not occur. An empty element has a view with an
        // address and gets its slot.
        if (!value.data())
            return Shape::None;
        for (std::size_t i = 0; i < shape.slots; ++i) {
            // Slot i has no stored bounds: it runs from the end of piece i to the start of piece i
            // + 1.
            const char* first = shape.pieces[i].data() + shape.pieces[i].size();
            const char* last = shape.pieces[i + 1].data();
            if (first <= value.data() && value.data() + value.size() <= last)
                return static_cast<int>(i);
        }
        placed = false;
        return Shape::None;
    };
    shape.lat = slotOf(roles.lat);
    shape.lon = slotOf(roles.lon);
    shape.elevation = slotOf(roles.elevation);
    shape.time = slotOf(roles.time);
    shape.heartRate = slotOf(roles.heartRate);
    shape.cadence = slotOf(roles.cadence);
    shape.temperature = slotOf(roles.temperature);
    shape.power = slotOf(roles.power);
    shape.trackPointExtension = roles.trackPointExtensions == 1;
    shape.extensions = roles.extensions == 1;
    // ReadLikeTheLast takes the latitude from slot 0 and the longitude from slot 1 without asking
    // the shape.
    shape.known = placed && shape.lat == 0 && shape.lon == 1;
    shape.kind.fill(Shape::Text);
    for (const int slot : {shape.lat, shape.lon, shape.elevation}) {
        if (slot != Shape::None)
            shape.kind[static_cast<std::size_t>(slot)] = Shape::Decimal;
    }
    for (const int slot : {shape.heartRate, shape.cadence, shape.power}) {
        if (slot != Shape::None)
            shape.kind[static_cast<std::size_t>(slot)] = Shape::Integer;
    }
}

// Reads a point that differs from the learned one in its slots only. False for any other text; p_
// moves only on success, so the caller can read the same point again.
bool CommonPoints::ReadLikeTheLast(Waypoint& point)
{
    const Shape& shape = shape_;
    const char* p = p_;
    const char* const end = end_;
    // Only the slots of the shape are set and read.
    struct Value {
        const char* first;
        std::size_t size;
    };
    Value values[Shape::MaxSlots];
    // The numbers read on the way: a plain number right before the end
    // of its value reads as ScanGpxNumber (or XmlTextToInt) reads the value.
    double numbers[Shape::MaxSlots];
    int integers[Shape::MaxSlots];
    std::array<bool, Shape::MaxSlots> read{};
    // There is one piece more than slots; the last one closes the point and has no slot after it.
    for (std::size_t i = 0; i <= shape.slots; ++i) {
        const std::string_view piece = shape.pieces[i];
        if (static_cast<std::size_t>(end - p) < piece.size() || std::memcmp(p, piece.data(), piece.size()) != 0)
            return false;
        p += piece.size();
        if (i == shape.slots)
            break;
        const char* first = p;
        if (shape.kind[i] == Shape::Decimal && !shape.blank[i]) {
            const bool negative = p < end && *p == '-';
            const char* stop = ScanShortDecimalEnd(p + (negative ? 1 : 0), end, numbers[i]);
            // The number counts only when the value ends right behind it. Otherwise p has not
            // moved, and the slot is taken as text below.
            if (stop && stop < end && *stop == (shape.attribute[i] ? '"' : '<')) {
                if (negative)
                    numbers[i] = -numbers[i];
                read[i] = true;
                values[i] = {first, static_cast<std::size_t>(stop - first)};
                p = stop;
                continue;
            }
        } else if (shape.kind[i] == Shape::Integer && !shape.blank[i]) {
            // Up to nine digits: no int overflows.
            const char* stop = p;
            int integer = 0;
            // 999999999 still fits an int. With a tenth digit the loop stops before a digit
            // instead of '<', and the value goes the slower way as text.
            while (stop < end && stop - p < 9 && *stop >= '0' && *stop <= '9')
                integer = integer * 10 + (*stop++ - '0');
            if (stop != p && stop < end && *stop == '<') {
                integers[i] = integer;
                read[i] = true;
                values[i] = {first, static_cast<std::size_t>(stop - first)};
                p = stop;
                continue;
            }
        }
        if (shape.attribute[i]) {
            p = FindAttributeEnd(p, end);
            if (!p)
                return false;
            values[i] = {first, static_cast<std::size_t>(p - first)};
            continue;
        }
        // As Value takes it: without the white space around it.
        p = FindTagStart(p, end);
        const char* last = p;
        while (first < last && IsXmlSpace(*first))
            ++first;
        while (last > first && IsXmlSpace(last[-1]))
            --last;
        if (shape.blank[i] && first != last)
            return false;
        values[i] = {first, static_cast<std::size_t>(last - first)};
    }
    auto value = [&values](int slot) {
        if (slot == Shape::None)
            return std::string_view();
        const Value& taken = values[static_cast<std::size_t>(slot)];
        return std::string_view(taken.first, taken.size);
    };
    // As ScanGpxNumber reads a value that is not empty.
    auto number = [&values, &numbers, &read](int slot, double& number) {
        const auto i = static_cast<std::size_t>(slot);
        // numbers[i] is set only where read[i] is true; elsewhere the text of the slot is scanned
        // now.
        if (read[i]) {
            number = numbers[i];
            return true;
        }
        return values[i].size != 0 && ScanGpxNumber(std::string_view(values[i].first, values[i].size), number);
    };
    // A position missing, unreadable or off the globe fails here, and ReadPoint then decides about
    // the point.
    if (!number(1, point.lon) || !number(0, point.lat) || !IsWorldPosition(point.lat, point.lon))
        return false;
    // As XmlTextToInt reads the value; def for none.
    auto integer = [&](int slot, int def) {
        if (slot != Shape::None && read[static_cast<std::size_t>(slot)])
            return integers[static_cast<std::size_t>(slot)];
        return XmlTextToInt(value(slot), def);
    };
    // Called only when the learned point had the element, because ReadTrackPointExtension sets the
    // values only when it meets one.
    if (shape.trackPointExtension)
        SetGpxTrackPointValues(integer(shape.heartRate, 0), integer(shape.cadence, -1), value(shape.temperature),
                            point);
    if (shape.extensions)
        SetGpxPower(integer(shape.power, -1), point);
    if (value(shape.elevation).empty())
        point.elevation = NoValue;
    else if (!number(shape.elevation, point.elevation))
        return false;
    // Without a time slot the text is empty and the time becomes 0. day_ spares working out the
    // date again for points of the same day.
    point.time = ParseIso8601Time(value(shape.time), day_);
    p_ = p;
    return true;
}

void CommonPoints::SkipSpace()
{
    const char* p = p_;  // kept in a register, not stored back each step
    while (p < end_ && IsXmlSpace(*p))
        ++p;
    p_ = p;
}

bool CommonPoints::Take(std::string_view text)
{
    if (!XmlScanner::StartsWith(p_, end_, text))
        return false;
    p_ += text.size();
    return true;
}

// Passes "</name>" after white space: for "ele" that is 3 + 3 = 6 characters. White space inside
// the tag is not accepted, and a failure leaves p_ at the tag.
bool CommonPoints::Close(std::string_view name)
{
    SkipSpace();
    if (end_ - p_ < static_cast<std::ptrdiff_t>(name.size() + 3) || p_[0] != '<' || p_[1] != '/' ||
        std::memcmp(p_ + 2, name.data(), name.size()) != 0 || p_[2 + name.size()] != '>')
        return false;
    p_ += name.size() + 3;
    return true;
}

// Passes a start tag without attributes and gives its name. Attributes, <ele/>, comments and CDATA
// sections make it fail, because '>' must follow the name at once.
bool CommonPoints::Open(std::string_view& name)
{
    SkipSpace();
    if (end_ - p_ < 3 || p_[0] != '<' || !IsNameStart(p_[1]))
        return false;
    const char* first = p_ + 1;
    const char* last = first + 1;
    const char* const end = end_;
    while (last < end && IsNameChar(*last))
        ++last;
    if (last == end_ || *last != '>')
        return false;
    name = std::string_view(first, static_cast<std::size_t>(last - first));
    p_ = last + 1;
    return true;
}

// Only looks for an end tag and does not pass it; the Close that follows checks that it is the
// right one.
bool CommonPoints::AtEnd()
{
    SkipSpace();
    return end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/';
}

// Takes the text up to the end tag of name, without the white space around it. A child element
// stops the text early, and Close then fails. An empty element gives an empty view that is not
// null, which Learn tells from a missing element.
bool CommonPoints::Value(std::string_view name, std::string_view& text)
{
    SkipSpace();
    const char* first = p_;
    const char* lt = first;  // values are short: no library call
    const char* const end = end_;
    while (lt < end && *lt != '<')
        ++lt;
    const char* last = lt;
    while (last > first && IsXmlSpace(last[-1]))
        --last;
    p_ = lt;
    if (!Close(name))
        return false;
    text = std::string_view(first, static_cast<std::size_t>(last - first));
    return true;
}

bool CommonPoints::ReadPoint(Waypoint& point)
{
    static constexpr std::string_view Tag = "<trkpt";
    // The white space keeps longer names that begin with "trkpt" out.
    if (!Take(Tag) || p_ == end_ || !IsXmlSpace(*p_))
        return false;
    const char* gt = XmlScanner::FindByte(p_, end_, '>');
    // A point closed in its own tag has no children to read and is not handled here.
    if (gt == end_ || gt[-1] == '/')
        return false;
    SkipSpace();
    const std::string_view attributes(p_, static_cast<std::size_t>(gt - p_));
    p_ = gt + 1;
    if (!ReadCommonPosition(attributes, point.lat, point.lon, roles_))
        return false;

    bool elevationSeen = false;
    bool timeSeen = false;
    std::string_view elevation;
    std::string_view time;
    while (!AtEnd()) {
        std::string_view name;
        if (!Open(name))
            return false;
        if (name == "extensions") {
            if (!ReadExtensions(point))
                return false;
            continue;
        }
        // A name is text to decode: left to the tree reader.
        if (name == "name")
            return false;
        std::string_view value;
        if (!Value(name, value))
            return false;
        // The first of repeated elements counts, even when it is empty. Children with other names
        // must have the simple form too, but their values are dropped.
        if (name == "ele" && !elevationSeen) {
            elevationSeen = true;
            elevation = value;
        } else if (name == "time" && !timeSeen) {
            timeSeen = true;
            time = value;
        }
    }
    if (!Close("trkpt"))
        return false;
    // The views are handed on as found, null where the element did not occur, so that Learn can
    // place them.
    if (roles_) {
        roles_->elevation = elevation;
        roles_->time = time;
    }
    // No elevation is allowed and gives NoValue; one that is no number fails the point.
    if (elevation.empty())
        point.elevation = NoValue;
    else if (!ScanGpxNumber(elevation, point.elevation))
        return false;
    point.time = ParseIso8601Time(time, day_);
    return true;
}

// Takes lat="..." lon="..." apart by position and leaves every other form to ReadGpxPosition. Only
// the common form fills roles, so other forms are read but teach no shape.
bool CommonPoints::ReadCommonPosition(std::string_view attributes, double& lat, double& lon, Roles* roles)
{
    static constexpr std::string_view Lat = "lat=\"";
    static constexpr std::string_view Lon = "\" lon=\"";
    // The shortest text of this form has 5 + 7 + 1 = 13 characters. The closing quote also makes
    // sure that the find below succeeds.
    if (attributes.size() < Lat.size() + Lon.size() + 1 || attributes.substr(0, Lat.size()) != Lat ||
        attributes.back() != '"')
        return ReadGpxPosition(attributes, lat, lon);
    const std::size_t latEnd = attributes.find('"', Lat.size());
    if (attributes.compare(latEnd, Lon.size(), Lon) != 0)
        return ReadGpxPosition(attributes, lat, lon);
    // For lat="47.5" lon="9.6" latEnd is 9 and lonBegin 16; the length 20 - 1 - 16 = 3 gives 9.6.
    const std::size_t lonBegin = latEnd + Lon.size();
    const std::string_view latText = attributes.substr(Lat.size(), latEnd - Lat.size());
    const std::string_view lonText = attributes.substr(lonBegin, attributes.size() - 1 - lonBegin);
    // A quote inside the longitude means that more attributes follow, and '&' starts a reference
    // to decode.
    if (lonText.find_first_of("\"&") != std::string_view::npos || latText.find('&') != std::string_view::npos)
        return ReadGpxPosition(attributes, lat, lon);
    if (roles) {
        roles->lat = latText;
        roles->lon = lonText;
    }
    return !lonText.empty() && ScanGpxNumber(lonText, lon) && !latText.empty() && ScanGpxNumber(latText, lat) &&
           IsWorldPosition(lat, lon);
}

bool CommonPoints::ReadExtensions(Waypoint& point)
{
    bool powerSeen = false;
    std::string_view power;
    while (!AtEnd()) {
        std::string_view name;
        if (!Open(name))
            return false;
        const std::string_view localName = XmlLocalName(name);
        // The local name chooses the element, while its end tag is matched with the full name,
        // prefix included.
        if (localName == "TrackPointExtension") {
            if (!ReadTrackPointExtension(name, point))
                return false;
            continue;
        }
        std::string_view value;
        if (!Value(name, value))
            return false;
        if (localName == "PowerInWatts" && !powerSeen) {
            powerSeen = true;
            power = value;
        }
    }
    if (!Close("extensions"))
        return false;
    // Counted at the end of each element; Learn refuses a count above 1.
    if (roles_) {
        ++roles_->extensions;
        roles_->power = power;
    }
    SetGpxPower(power, point);
    return true;
}

// Reads children that hold text only; a nested element makes Value fail and with it the whole
// point. As elsewhere, the first of repeated children counts.
bool CommonPoints::ReadTrackPointExtension(std::string_view element, Waypoint& point)
{
    bool heartRateSeen = false;
    bool cadenceSeen = false;
    bool temperatureSeen = false;
    std::string_view heartRate;
    std::string_view cadence;
    std::string_view temperature;
    while (!AtEnd()) {
        std::string_view name;
        std::string_view value;
        if (!Open(name) || !Value(name, value))
            return false;
        const std::string_view localName = XmlLocalName(name);
        auto firstOf = [&value](bool& seen, std::string_view& text) {
            if (!seen) {
                seen = true;
                text = value;
            }
        };
        if (localName == "hr")
            firstOf(heartRateSeen, heartRate);
        else if (localName == "cad")
            firstOf(cadenceSeen, cadence);
        else if (localName == "Temperature")
            firstOf(temperatureSeen, temperature);
    }
    if (!Close(element))
        return false;
    if (roles_) {
        ++roles_->trackPointExtensions;
        roles_->heartRate = heartRate;
        roles_->cadence = cadence;
        roles_->temperature = temperature;
    }
    // Runs even when none of the three children occurred; the views are then empty.
    SetGpxTrackPointValues(heartRate, cadence, temperature, point);
    return true;
}
