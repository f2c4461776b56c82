/*
 * Turns the packed house-number data of a road into ranges, then gives their sides city and ZIP
 * indexes. NetNumberDecoder reads two field definitions and an initial number, then obeys one
 * command after another; each side keeps a running number, and a range is coded as a delta from it
 * plus a length. NetIndexRunDecoder reads a separate byte stream whose runs cover consecutive
 * intervals. It has to work on a list that already holds the ranges, because it matches them by
 * interval and looks at the style of each side.
 */
#include "garmin/img/HouseNumbers.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// House numbers wrap rather than overflow on hostile streams.
std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Subtracting from 0u is defined for the lowest value too: -2147483648 negates to itself.
std::int32_t Negate(std::int32_t a) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)); }

} // namespace

void NetNumberDecoder::NumberField::Define(BitReader& reader)
{
    // baseWidth is left alone, so a redefinition changes only the sign handling and the four bits
    // of extra width.
    negate = reader.ReadBitLsb() != 0;
    isSigned = reader.ReadBitLsb() != 0;
    reader.ReadBitsLsb8(extraWidth, 4);  // keeps the earlier width when the stream ends
}

std::int32_t NetNumberDecoder::NumberField::Read(BitReader& reader) const
{
    // Four bits of extra width give 5 to 20 bits for a start delta and 2 to 17 for a length; a
    // signed field takes one bit more.
    const unsigned width = baseWidth + extraWidth;
    std::uint64_t bits = 0;
    std::int32_t value = 0;
    if (isSigned) {
        reader.ReadBitsLsb(bits, width + 1);
        std::uint64_t magnitude = bits;
        // With width 5, the six bits 111110 are 62; bit 5 is set, so 62 - 64 wraps and its low 32
        // bits are -2.
        if (bits & (std::uint64_t{1} << width))
            magnitude = bits - (std::uint64_t{1} << (width + 1));  // two's complement of width + 1 bits
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    } else {
        reader.ReadBitsLsb(bits, width);
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    return negate ? Negate(value) : value;
}

// A null pointer is passed on with length 0, whatever length the caller gave.
NetNumberDecoder::NetNumberDecoder(const std::uint8_t* data, std::size_t length, std::uint64_t intervalLimit,
                                   bool parityFlag)
    : reader_(data, data ? length : 0), limit_(intervalLimit)
{
    start_.baseWidth = 5;
    length_.baseWidth = 2;
    savedStart_ = start_;
    savedLength_ = length_;
    leftStyle_ = parityFlag ? HouseNumberRange::Even : HouseNumberRange::Odd;
    rightStyle_ = parityFlag ? HouseNumberRange::Odd : HouseNumberRange::Even;
}

// The definitions must be read before the initial number, as they come first in the stream. A skip
// can carry interval_ past the limit, so the limit is tested before each command, not only after a
// range.
std::size_t NetNumberDecoder::DecodeAll(HouseNumberList& list)
{
    const std::size_t before = list.ranges.size();
    ReadFields();
    ReadInitialNumber();
    while (interval_ < limit_ && reader_.GetBitsLeft() > 0)
        Step(list);
    return list.ranges.size() - before;
}

void NetNumberDecoder::ReadFields()
{
    start_.Define(reader_);
    length_.Define(reader_);
}

void NetNumberDecoder::ReadInitialNumber()
{
    // A set bit means a plain 5-bit number; a clear one is followed by four bits of extra width,
    // for up to 20 bits. Both sides start from the same number.
    std::uint8_t width = 0;
    if (reader_.ReadBitLsb() == 0)
        reader_.ReadBitsLsb8(width, 4);
    std::uint64_t value = 0;
    reader_.ReadBitsLsb(value, 5u + width);
    leftRunning_ = rightRunning_ = static_cast<std::int32_t>(value);
}

void NetNumberDecoder::Step(HouseNumberList& list)
{
    // The commands have a prefix code: 1 is a range, 00 new styles, 010 a new field definition and
    // 011 a skip.
    if (reader_.ReadBitLsb()) {
        ReadRange(list);
    } else if (reader_.ReadBitLsb() == 0) {
        ReadStyles();
    } else if (reader_.ReadBitLsb() == 0) {
        RedefineField();
    } else {
        Skip();
    }
}

void NetNumberDecoder::ReadStyles()
{
    // Two bits per side, left first, give the values 0 to 3 of HouseNumberRange::Style. They hold
    // until the next such command.
    std::uint64_t style = 0;
    reader_.ReadBitsLsb(style, 2);
    leftStyle_ = static_cast<std::int32_t>(style);
    reader_.ReadBitsLsb(style, 2);
    rightStyle_ = static_cast<std::int32_t>(style);
}

void NetNumberDecoder::RedefineField()
{
    // Only the first redefinition before a range saves the fields; saving again would store an
    // already changed field, and RestoreFields could not bring back the lasting one after the
    // range.
    if (!saved_) {
        savedStart_ = start_;
        savedLength_ = length_;
        saved_ = true;
    }
    if (reader_.ReadBitLsb())
        length_.Define(reader_);
    else
        start_.Define(reader_);
}

void NetNumberDecoder::Skip()
{
    const unsigned width = reader_.ReadBitLsb() ? 10 : 5;
    std::uint64_t v = 0;
    reader_.ReadBitsLsb(v, width);
    // The count is stored less one: 0 skips one interval, 31 in the short form skips 32.
    interval_ += v + 1;
}

void NetNumberDecoder::RestoreFields()
{
    if (!saved_)
        return;
    start_ = savedStart_;
    length_ = savedLength_;
    saved_ = false;
}

// Bits P and Q, the start delta and the length of the left side.
void NetNumberDecoder::ReadLeft(bool& startZero, bool& keepLength, std::int32_t& startDelta)
{
    // With a running number of 10, a delta of 2 and a length of 8 the side runs from 12 to 20, and
    // 20 is the next running number. A kept length is that of the range before.
    startZero = reader_.ReadBitLsb() != 0;
    keepLength = reader_.ReadBitLsb() != 0;
    startDelta = startZero ? 0 : start_.Read(reader_);
    if (!keepLength)
        leftLength_ = length_.Read(reader_);
    leftFirst_ = Add(leftRunning_, startDelta);
    leftLast_ = Add(leftFirst_, leftLength_);
    leftRunning_ = leftLast_;
}

void NetNumberDecoder::ReadRange(HouseNumberList& list)
{
    // With a style missing, the stream holds the values of one side only. They are always decoded
    // through the left fields, so when the left side is the missing one it first takes over the
    // right side's running number.
    if (leftStyle_ == HouseNumberRange::None || rightStyle_ == HouseNumberRange::None) {
        if (leftStyle_ == HouseNumberRange::None)
            leftRunning_ = rightRunning_;
        bool startZero = false, keepLength = false;
        std::int32_t delta = 0;
        ReadLeft(startZero, keepLength, delta);
        AddOneSidedRange(list);
        RestoreFields();
        return;
    }
    const bool sameStart = reader_.ReadBitLsb() != 0;  // S
    // S makes both sides start from one running number; T then tells whose, 1 for the left and 0
    // for the right.
    if (sameStart) {
        if (reader_.ReadBitLsb())  // T
            rightRunning_ = leftRunning_;
        else
            leftRunning_ = rightRunning_;
    }
    const bool rightOwnLength = reader_.ReadBitLsb() == 0;  // E = 0
    bool startZero = false, keepLength = false;
    std::int32_t leftDelta = 0;
    const std::int32_t previousLeftLength = leftLength_;
    // P and Q come before the left values, E before P.
    startZero = reader_.ReadBitLsb() != 0;
    keepLength = reader_.ReadBitLsb() != 0;
    leftDelta = startZero ? 0 : start_.Read(reader_);
    std::int32_t newLeftLength = previousLeftLength;
    if (!keepLength)
        newLeftLength = leftLength_ = length_.Read(reader_);
    leftFirst_ = Add(leftRunning_, leftDelta);
    leftLast_ = Add(leftFirst_, leftLength_);
    leftRunning_ = leftLast_;

    std::int32_t rightDelta = sameStart ? leftDelta : 0;
    // Without its own length the right side copies a newly read left length, but when the left
    // keeps its old length the right keeps its old one too. With E = 0 this value stands only if V
    // is 1.
    std::int32_t rightLength = rightOwnLength || keepLength ? rightLength_ : newLeftLength;
    bool readRightDelta = false, readRightLength = false;
    // Both flags come before both values, so U and V must be read before either field. U is in the
    // stream only without a shared start, V only with an own right length.
    if (!sameStart)
        readRightDelta = reader_.ReadBitLsb() == 0;  // U
    if (rightOwnLength)
        readRightLength = reader_.ReadBitLsb() == 0;  // V
    if (readRightDelta)
        rightDelta = start_.Read(reader_);
    if (readRightLength)
        rightLength = length_.Read(reader_);
    rightLength_ = rightLength;
    rightFirst_ = Add(rightRunning_, rightDelta);
    rightLast_ = Add(rightFirst_, rightLength);
    // The running number is the untrimmed end, as ApplyParity changes only the copies in the
    // range. Following numbers are coded from this end.
    rightRunning_ = rightLast_;

    HouseNumberRange range;
    range.left.style = leftStyle_;
    range.left.first = leftFirst_;
    range.left.last = leftLast_;
    ApplyParity(leftStyle_, range.left.first, range.left.last);
    range.right.style = rightStyle_;
    range.right.first = rightFirst_;
    range.right.last = rightLast_;
    ApplyParity(rightStyle_, range.right.first, range.right.last);
    range.interval = interval_++;
    list.ranges.push_back(range);
    RestoreFields();
}

void NetNumberDecoder::AddOneSidedRange(HouseNumberList& list)
{
    // The right side takes over all left values, so a later two-sided range finds the same running
    // number and length on both sides.
    rightRunning_ = leftRunning_;
    rightFirst_ = leftFirst_;
    rightLast_ = leftLast_;
    rightLength_ = leftLength_;
    HouseNumberRange range;
    HouseNumberRange::Side& side = leftStyle_ != HouseNumberRange::None ? range.left : range.right;
    side.style = leftStyle_ != HouseNumberRange::None ? leftStyle_ : rightStyle_;
    side.first = leftFirst_;
    side.last = leftLast_;
    ApplyParity(side.style, side.first, side.last);
    range.interval = interval_++;
    list.ranges.push_back(range);
}

void NetNumberDecoder::ApplyParity(std::int32_t style, std::int32_t& first, std::int32_t& last)
{
    // The raw end belongs to the next range, so it is first moved one step back towards the start,
    // for every style; then ends of the wrong parity move inwards. From 10 to 20, Even gives 10 to
    // 18 and Odd 11 to 19; from 20 down to 10, Even gives 20 to 12.
    std::int32_t direction = 1;
    if (first < last) {
        last = Add(last, -1);
    } else if (first > last) {
        last = Add(last, 1);
        direction = -1;
    }
    const bool wantEven = style == HouseNumberRange::Even;
    if (style != HouseNumberRange::Even && style != HouseNumberRange::Odd)
        return;
    auto wrong = [&](std::int32_t n) { return ((n & 1) == 0) != wantEven; };
    if (wrong(first))
        first = Add(first, direction);
    if (wrong(last))
        last = Add(last, -direction);
}

std::size_t NetIndexRunDecoder::Decode(HouseNumberList& list) const
{
    if (!data_)
        return 0;
    // Indexes are 1-based with 0 for none, so 255 entries still fit one byte and 256 need two.
    const unsigned width = entryCount_ <= 255 ? 1 : 2;
    const std::uint8_t* p = data_;
    auto readIndex = [&](std::uint64_t& index) {
        if (static_cast<std::size_t>(end_ - p) < width)
            return false;
        index = width == 1 ? p[0] : static_cast<std::uint64_t>(p[0] | (p[1] << 8));
        p += width;
        return true;
    };
    // Both indexes last from run to run: a kind that names one side leaves the other as it was,
    // and kind 7 keeps both.
    std::uint64_t left = 0, right = 0;
    std::uint64_t start = 0;
    std::size_t runs = 0;
    // The runs cover the intervals from 0 upwards, each after the one
    // before: the ranges in the order of their intervals are met once, by a
    // cursor, however many runs and ranges there are.
    std::vector<std::size_t> byInterval(list.ranges.size());
    // Sorting positions instead of ranges leaves the caller's list in its order.
    std::iota(byInterval.begin(), byInterval.end(), std::size_t{0});
    std::stable_sort(byInterval.begin(), byInterval.end(), [&list](std::size_t a, std::size_t b) {
        return list.ranges[a].interval < list.ranges[b].interval;
    });
    std::size_t next = 0;
    while (p < end_) {
        const std::uint8_t h = *p++;
        // The low five bits are the length and the high three the kind. A first byte from 0xE0 up
        // announces a second one, which supplies the kind and five higher length bits: 0xE3, 0x41
        // gives length 1 * 32 + 3 = 35 and kind 2.
        std::uint64_t length = h & 0x1Fu;
        unsigned kind = h >> 5;
        if (h >= 0xE0) {
            if (p >= end_)
                break;
            const std::uint8_t g = *p++;
            length = (static_cast<std::uint64_t>(g & 0x1Fu) << 5) | (h & 0x1Fu);
            kind = g >> 5;
        }
        std::uint64_t a = 0, b = 0;
        bool complete = true;
        switch (kind) {
        case 0:
            complete = readIndex(a);
            left = right = a;
            break;
        case 1:
            complete = readIndex(a);
            left = a;
            break;
        case 2:
            complete = readIndex(a);
            right = a;
            break;
        case 3:
            complete = readIndex(a) && readIndex(b);
            left = a;
            right = b;
            break;
        case 4:
            left = right = 0;
            break;
        case 5:
            left = 0;
            break;
        case 6:
            right = 0;
            break;
        default:
            break;
        }
        if (!complete)
            break;  // the run's indexes end past the block
        // The first run also sets the list's default when no range starts at interval 0, or when
        // the first range has no left side to hold the left index. A zero never replaces a
        // default.
        if (runs == 0) {
            std::uint64_t def = 0;
            if (list.ranges.empty() || list.ranges.front().interval != 0)
                def = left != 0 ? left : right;
            else if (list.ranges.front().left.style == HouseNumberRange::None)
                def = left;
            if (def != 0)
                (kind_ == City ? list.defaultCity : list.defaultZip) = def;
        }
        // The length is stored less one, so length 0 covers just the interval start.
        const std::uint64_t last = start + length;
        while (next < byInterval.size() && list.ranges[byInterval[next]].interval < start)
            ++next;
        for (; next < byInterval.size() && list.ranges[byInterval[next]].interval <= last; ++next) {
            HouseNumberRange& range = list.ranges[byInterval[next]];
            // An index of 0 leaves the side's value as it is, and a side without a style gets
            // none.
            if (range.left.style != HouseNumberRange::None && left != 0)
                (kind_ == City ? range.left.city : range.left.zip) = left;
            if (range.right.style != HouseNumberRange::None && right != 0)
                (kind_ == City ? range.right.city : range.right.zip) = right;
        }
        start = last + 1;
        ++runs;
    }
    return runs;
}
