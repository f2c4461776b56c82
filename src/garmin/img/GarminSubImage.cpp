#include "garmin/img/GarminSubImage.h"

#include "garmin/img/LabelText.h"
#include "platform/core/MemMapFile.h"

#include <algorithm>

namespace {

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

bool GarminSubImage::Attach(GarminSubfileType type, const std::uint8_t* data, std::size_t size,
    std::unique_ptr<CMemMapFile> mapping)
{
    if (type >= GarminSubfileTypeCount || !data || size < MinSubfileSize)
        return false;
    if (type == GarminTre ? tre_ != nullptr : views_[type].data != nullptr)
        return false;
    if (type != GarminMps) {
        const std::uint32_t headerLength = ReadU16(data);
        if (headerLength > size)
            return false;
        if (headerLength > LockFlagOffset && data[LockFlagOffset] != 0)
            return false;
    }
    if (type == GarminTre) {
        tre_ = std::make_unique<TreFile>(data, size);
    } else {
        views_[type] = GarminSubfileView{data, size};
        if (type == GarminLbl)
            lbl_.Parse(data, size);
        else if (type == GarminNet)
            netRoads_.Parse(data, size);
    }
    mappings_[type] = std::move(mapping);
    return true;
}

const GarminSubfileView* GarminSubImage::GetSubfile(GarminSubfileType type) const
{
    if (type >= GarminSubfileTypeCount || type == GarminTre || !views_[type].data)
        return nullptr;
    return &views_[type];
}

bool GarminSubImage::DecodeText(GarminLabel& label, std::uint64_t offset) const
{
    const GarminSubfileView* lbl = GetLbl();
    if (!lbl || offset > lbl_.labels.Size())
        return false;
    std::uint64_t start = 0;
    if (!ShiftedPosition(lbl_.labels.begin, lbl_.labels.end, offset, lbl_.labelShift, start))
        return false;
    const std::uint8_t* first = lbl->data + start;
    const std::uint8_t* end = lbl->data + lbl_.labels.end;
    bool ok = false;
    if (lbl_.encoding == 6)
        ok = DecodeLabel6Bit(label.text, first, end, lbl_.codePage);
    else if (lbl_.encoding == 9 || lbl_.encoding == 10)
        ok = DecodeLabel8Bit(label.text, first, end, lbl_.codePage);
    if (!ok)
        return false;
    label.raw = first;
    return true;
}

bool GarminSubImage::GetLabel(GarminLabel& label, std::uint64_t offset, int kind) const
{
    label.Clear();
    const std::uint8_t* record = nullptr;
    if (kind == LabelText)
        return DecodeText(label, offset);
    if (kind == LabelPoi) {
        const GarminSubfileView* lbl = GetLbl();
        std::uint64_t pos = 0;
        if (!lbl || offset > lbl_.pois.Size() ||
            !ShiftedPosition(lbl_.pois.begin, lbl_.pois.end, offset, lbl_.poiShift, pos) || lbl_.pois.end - pos < 3)
            return false;
        record = lbl->data + pos;
    } else if (kind == LabelRoad) {
        const GarminSubfileView* net = GetNet();
        const ByteArea& roads = netRoads_.roads;
        std::uint64_t pos = 0;
        if (!net || !ShiftedPosition(roads.begin, roads.end, offset, netRoads_.shift, pos) || roads.end - pos < 3)
            return false;
        record = net->data + pos;
    } else {
        return false;
    }
    if (!DecodeText(label, ReadU24(record) & 0x3FFFFF)) {
        label.Clear();
        return false;
    }
    label.raw = record;
    return true;
}

const std::uint8_t* GarminSubImage::TableRecord(const ByteArea& table, unsigned recordSize, std::uint64_t index) const
{
    const GarminSubfileView* lbl = GetLbl();
    if (!lbl || index == 0 || recordSize == 0)
        return nullptr;
    const std::uint64_t count = table.Size() / recordSize;
    if (index > count)
        return nullptr;
    return lbl->data + table.begin + (index - 1) * recordSize;
}

bool GarminSubImage::GetCountry(std::wstring& country, std::uint64_t index) const
{
    country.clear();
    const std::uint8_t* record = TableRecord(lbl_.countries, lbl_.countryRecordSize, index);
    if (!record)
        return false;
    const std::uint8_t* cursor = record;
    GarminLabel label;
    if (!GetLabel(label, ReadUIntLE(cursor, std::min(lbl_.countryRecordSize, 4u)), LabelText))
        return false;
    country = std::move(label.text);
    return true;
}

bool GarminSubImage::GetRegion(std::wstring& region, std::wstring& country, std::uint64_t index) const
{
    region.clear();
    country.clear();
    if (lbl_.regionRecordSize != 5)
        return false;
    const std::uint8_t* record = TableRecord(lbl_.regions, 5, index);
    if (!record)
        return false;
    GarminLabel label;
    if (!GetLabel(label, ReadU24(record + 2), LabelText))
        return false;
    region = std::move(label.text);
    GetCountry(country, ReadU16(record));
    return true;
}

bool GarminSubImage::GetZipCode(std::wstring& text, std::uint64_t index) const
{
    text.clear();
    const std::uint8_t* record = TableRecord(lbl_.zips, lbl_.zipRecordSize, index);
    if (!record)
        return false;
    const std::uint8_t* cursor = record;
    GarminLabel label;
    if (!GetLabel(label, ReadUIntLE(cursor, std::min(lbl_.zipRecordSize, 4u)), LabelText))
        return false;
    text = std::move(label.text);
    ToUpperCase(text);
    return true;
}

bool GarminSubImage::GetTyp(const std::uint8_t*& data, std::size_t& size) const
{
    const GarminSubfileView* typ = GetSubfile(GarminTyp);
    if (!typ)
        return false;
    data = typ->data;
    size = typ->size;
    return true;
}
