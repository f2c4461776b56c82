/*
 * Resolves label offsets and table indexes of a map tile to text. GetLabel takes offsets, and for
 * points of interest and roads it first follows a record to the offset stored there; DecodeText
 * then picks the decoder by the header's encoding. The table lookups go through TableRecord and
 * back into GetLabel, with GetCity building on GetRegion and GetCountry. When a table lookup
 * fails, it returns false and its strings are empty.
 */
#include "garmin/img/LblFile.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/LabelText.h"
#include "garmin/img/RgnObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool LblFile::DecodeText(GarminLabel& label, std::uint64_t offset) const
{
    // Offset 0 is the empty label the label area begins with, an object's
    // "no label": its zero bytes have no end code in the 6-bit code, which
    // would read them as spaces and run on into the next label.
    const GarminSubfileView* lbl = tile_.GetLbl();
    if (!lbl || offset == 0 || offset > header_.labels.Size())
        return false;
    std::uint64_t start = 0;
    // Offsets count units of 1 << labelShift bytes: with a shift of 1, offset 0x10 is byte 0x20 of
    // the area.
    if (!ShiftedPosition(header_.labels.begin, header_.labels.end, offset, header_.labelShift, start))
        return false;
    const std::uint8_t* first = lbl->data + start;
    // This is the end of the whole label area, as a label's own length is not known beforehand;
    // the decoder stops at the label's end code or here.
    const std::uint8_t* end = lbl->data + header_.labels.end;
    bool ok = false;
    if (header_.encoding == 6)
        ok = DecodeLabel6Bit(label.text, first, end, header_.codePage);
    else if (header_.encoding == 9 || header_.encoding == 10)
        ok = DecodeLabel8Bit(label.text, first, end, header_.codePage);
    if (!ok)
        return false;
    label.raw = first;
    return true;
}

bool LblFile::GetLabel(GarminLabel& label, std::uint64_t offset, LabelKind kind) const
{
    label.Clear();
    const std::uint8_t* record = nullptr;
    if (kind == LabelKind::Text)
        return DecodeText(label, offset);
    if (kind == LabelKind::Poi) {
        const GarminSubfileView* lbl = tile_.GetLbl();
        std::uint64_t pos = 0;
        // The record must have three bytes left in its area, since the label offset is read from
        // them below.
        if (!lbl || offset > header_.pois.Size() ||
            !ShiftedPosition(header_.pois.begin, header_.pois.end, offset, header_.poiShift, pos) || header_.pois.end - pos < 3)
            return false;
        record = lbl->data + pos;
    } else if (kind == LabelKind::Road) {
        const GarminSubfileView* net = tile_.GetNet();
        const ByteArea& roads = tile_.GetNetRoadArea().roads;
        std::uint64_t pos = 0;
        if (!net || !ShiftedPosition(roads.begin, roads.end, offset, tile_.GetNetRoadArea().shift, pos) || roads.end - pos < 3)
            return false;
        record = net->data + pos;
    } else {
        return false;
    }
    // Only the low 22 bits are the label offset: 0x812345 leads to label 0x012345.
    if (!DecodeText(label, ReadU24(record) & 0x3FFFFF)) {
        label.Clear();
        return false;
    }
    // This replaces the text pointer set by DecodeText, so for these two kinds raw points to the
    // record and not to the label's bytes.
    label.raw = record;
    return true;
}

const std::uint8_t* LblFile::TableRecord(const ByteArea& table, unsigned recordSize, std::uint64_t index) const
{
    const GarminSubfileView* lbl = tile_.GetLbl();
    if (!lbl || index == 0 || recordSize == 0)
        return nullptr;
    // Indexes are 1-based and only whole records count: 15 bytes of 5-byte records give index 3 at
    // byte 10 and null for index 4. The zero size is ruled out above, before this division.
    const std::uint64_t count = table.Size() / recordSize;
    if (index > count)
        return nullptr;
    return lbl->data + table.begin + (index - 1) * recordSize;
}

bool LblFile::GetCountry(std::wstring& country, std::uint64_t index) const
{
    country.clear();
    const std::uint8_t* record = TableRecord(header_.countries, header_.countryRecordSize, index);
    if (!record)
        return false;
    const std::uint8_t* cursor = record;
    GarminLabel label;
    // The label offset starts the record and takes at most four bytes; whatever a longer record
    // holds after them is not read.
    if (!GetLabel(label, ReadUIntLE(cursor, std::min(header_.countryRecordSize, 4u)), LabelKind::Text))
        return false;
    country = std::move(label.text);
    return true;
}

bool LblFile::GetRegion(std::wstring& region, std::wstring& country, std::uint64_t index) const
{
    region.clear();
    country.clear();
    // The fields sit at fixed places, a 2-byte country index and then a 3-byte label offset, so
    // any other record size is refused.
    if (header_.regionRecordSize != 5)
        return false;
    const std::uint8_t* record = TableRecord(header_.regions, 5, index);
    if (!record)
        return false;
    GarminLabel label;
    if (!GetLabel(label, ReadU24(record + 2), LabelKind::Text))
        return false;
    region = std::move(label.text);
    // The result is ignored on purpose of the return value: a region whose country is not found
    // still counts as found, with an empty country.
    GetCountry(country, ReadU16(record));
    return true;
}

bool LblFile::GetZipCode(std::wstring& text, std::uint64_t index) const
{
    text.clear();
    const std::uint8_t* record = TableRecord(header_.zips, header_.zipRecordSize, index);
    if (!record)
        return false;
    const std::uint8_t* cursor = record;
    GarminLabel label;
    if (!GetLabel(label, ReadUIntLE(cursor, std::min(header_.zipRecordSize, 4u)), LabelKind::Text))
        return false;
    text = std::move(label.text);
    // Decoding capitalises word by word, which turns "SW1A" into "Sw1A"; a code needs its capitals
    // back.
    ToUpperCase(text);
    return true;
}

bool LblFile::GetCity(std::wstring& name, std::wstring& region, std::wstring& country, std::uint64_t index,
    GarminPosition* position) const
{
    name.clear();
    region.clear();
    country.clear();
    // NaN stays in place for a city named by a plain label, so a caller can tell that it has no
    // position.
    if (position)
        *position = GarminPosition{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    if (!tile_.GetLbl() || header_.cityRecordSize != 5)
        return false;
    const std::uint8_t* record = TableRecord(header_.cities, 5, index);
    if (!record)
        return false;
    // Bit 15 tells that the name comes from an indexed point, bit 14 that the low 14 bits index a
    // country and not a region. 0x4005 is a city with its own label in country 5.
    const std::uint32_t info = ReadU16(record + 3);
    if (info & 0x8000) {
        RgnObject point;
        if (!tile_.FindIndexedPoint(point, ReadU16(record + 1), record[0]))
            return false;
        GarminPosition where;
        GarminLabel label;
        // The name can only come from the point here, so a point without text fails the whole
        // lookup.
        if (!point.GetPoint(where, &label) || label.text.empty())
            return false;
        name = std::move(label.text);
        if (position)
            *position = where;
    } else {
        GarminLabel label;
        if (!GetLabel(label, ReadU24(record), LabelKind::Text))
            return false;
        name = std::move(label.text);
    }
    // A country index leaves the region empty. A region that cannot be read does not fail the
    // city, whose name is already known.
    if (info & 0x4000) {
        GetCountry(country, info & 0x3FFF);
    } else if (!GetRegion(region, country, info & 0x3FFF)) {
        region.clear();
        country.clear();
    }
    return true;
}
