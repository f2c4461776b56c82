/*
 * Packs a tile as a run table followed by LZW codes, and unpacks it again. Top50LzwEncode collects
 * the tile's runs, numbers the longest of them from 256 up, writes them with WriteRunTable and
 * then codes the tile over bytes and run symbols. Top50LzwDecode reads the table with ReadRunTable
 * and rebuilds the dictionary from the codes while Emit writes out their strings. No dictionary is
 * stored, so both sides must add entries, widen codes and skip to byte boundaries at matching
 * points. The working tables sit in the caller's state, which carries nothing from call to call
 * but cannot serve two calls at once.
 */
#include "raster/format/Top50Lzw.h"

#include "geo/base/BitReader.h"

#include <algorithm>
#include <cstring>

namespace {

// 1 << 14 is 16384, the size of hashKey and hashCode in the encoder state; they have to change
// together.
constexpr unsigned HashBits = 14;
constexpr unsigned HashMask = (1u << HashBits) - 1;
constexpr unsigned MaxCodes = 4096;

// Bits of a run length written against the previous length P: the number of
// significant bits of P plus one; 2 for 0 and 1, 8 from 64 upwards.
unsigned LengthWidth(unsigned previous)
{
    if (previous < 2)
        return 2;
    if (previous >= 64)
        return 8;
    unsigned bits = 0;
    while (previous >> bits)
        ++bits;
    return bits + 1;
}

// The encoder's bit writer: the bytes of BitWriter, with its fields
// gathered in a register and whole bytes stored at once. Bytes beyond the
// capacity are counted, not written.
class CodeWriter {
public:
    // A null buffer gets capacity 0, so the writer then only measures the stream.
    CodeWriter(std::uint8_t* buffer, std::size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0)
    {
        if (capacity_ > 0)
            std::memset(buffer_, 0, capacity_);
    }

    void WriteBits(unsigned value, unsigned n)
    {
        // Bits already stored stay in the upper part of the register and fall away in the cast to
        // a byte. With 3 bits held, a 9-bit code makes 12: one byte is stored and 4 bits remain.
        bits_ = (bits_ << n) | (value & ((1u << n) - 1));
        held_ += n;
        while (held_ >= 8) {
            held_ -= 8;
            Put(static_cast<std::uint8_t>(bits_ >> held_));
        }
    }

    void AlignToByte()
    {
        if (held_ > 0) {
            Put(static_cast<std::uint8_t>(bits_ << (8 - held_)));
            held_ = 0;
        }
    }

    // Stores a partly written byte; the length of the stream.
    std::size_t Finish()
    {
        AlignToByte();
        return count_;
    }

private:
    void Put(std::uint8_t byte)
    {
        if (count_ < capacity_)
            buffer_[count_] = byte;
        ++count_;
    }

    std::uint8_t* buffer_;
    std::size_t capacity_;
    std::size_t count_ = 0;
    std::uint64_t bits_ = 0;
    unsigned held_ = 0;  // bits of bits_ not yet stored, 0..7 between calls
};

void WriteRunTable(const Top50LzwEncoderState& state, CodeWriter& writer)
{
    writer.WriteBits(state.runCount, 8);
    for (unsigned j = 0; j < state.runCount; ++j) {
        const unsigned length = state.runLength[j];
        writer.WriteBits(state.runValue[j], 8);
        if (j == 0) {
            writer.WriteBits(length, 8);
            continue;
        }
        const unsigned previous = state.runLength[j - 1];
        // Lengths never rise from entry to entry and none is below 2, so after a 2 all the rest
        // are 2 and only their values are written.
        if (previous <= 2)
            continue;
        // From 128 on a length can need all 8 bits, which leaves no room for a marker bit, so an
        // equal length is written out in full as well.
        if (previous >= 128) {
            writer.WriteBits(length, 8);
        } else if (length == previous) {
            writer.WriteBits(1, 1);
        } else {
            // A smaller length in this width starts with a 0 bit, which tells it from the single 1
            // for an equal length. After a 5 the width is 4: a 3 goes out as 0011, another 5 as 1.
            writer.WriteBits(length, LengthWidth(previous));
        }
        if (length == 2)
            writer.AlignToByte();
    }
    writer.AlignToByte();
}

std::uint32_t HashKey(unsigned prefix, unsigned suffix)
{
    // The suffix is a byte or run symbol, at most 510, and fits the 9 bits below the prefix.
    // Adding 1 keeps the key of (0, 0) apart from the 0 of a free slot.
    return 1 + ((prefix << 9) | suffix);
}

// The slot of (prefix, suffix): the one holding its code, or the free one
// where it would go. With at most 4096 keys in the table, a search that
// misses ends after one or two slots.
unsigned Probe(const Top50LzwEncoderState& state, unsigned prefix, unsigned suffix)
{
    const std::uint32_t key = HashKey(prefix, suffix);
    // The top 14 bits of the 32-bit product choose the slot, and a collision moves on to the next
    // one, wrapping at the end. The loop ends because the table always has free slots.
    unsigned h = (key * 0x9E3779B1u) >> (32 - HashBits);
    for (;;) {
        const std::uint32_t held = state.hashKey[h];
        if (held == key || held == 0)
            return h;
        h = (h + 1) & HashMask;
    }
}

} // namespace

std::size_t Top50LzwEncode(Top50LzwEncoderState& state, std::uint8_t* out, std::size_t capacity,
                           const std::uint8_t* in, std::size_t length)
{
    if (!in || length == 0) {
        if (out && capacity)
            std::memset(out, 0, capacity);
        return 0;
    }
    // Runs: maximal sequences of equal bytes, cut into pieces of 255.
    std::memset(state.runFlags, 0, sizeof state.runFlags);
    for (std::size_t i = 0; i < length;) {
        std::size_t j = i + 1;
        while (j < length && in[j] == in[i])
            ++j;
        std::size_t run = j - i;
        while (run > 0) {
            const std::size_t piece = run > 255 ? 255 : run;
            // A single byte left over gets no run symbol: 256 equal bytes give a piece of 255 and
            // one plain byte.
            if (piece >= 2)
                state.runFlags[piece][in[i]] = 1;
            run -= piece;
        }
        i = j;
    }
    state.runCount = 0;
    // Longest first, since the table's length coding relies on falling lengths. Runs beyond the
    // 255th keep the flag 1, which the coding loop tells from a symbol by the test for 256 or
    // more.
    for (unsigned len = 255; len >= 2; --len)
        for (unsigned value = 0; value < 256; ++value)
            if (state.runFlags[len][value] && state.runCount < 255) {
                state.runValue[state.runCount] = static_cast<std::uint8_t>(value);
                state.runLength[state.runCount] = static_cast<std::uint8_t>(len);
                state.runFlags[len][value] = static_cast<std::uint16_t>(256 + state.runCount);
                ++state.runCount;
            }

    CodeWriter writer(out, capacity);
    WriteRunTable(state, writer);

    std::memset(state.hashKey, 0, sizeof state.hashKey);
    state.nextCode = static_cast<std::uint16_t>(256 + state.runCount);
    unsigned width = 9;
    unsigned omega = 0;
    bool first = true;
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t value = in[i];
        std::size_t count = 1;
        while (count < 255 && i + count < length && in[i + count] == value)
            ++count;
        unsigned symbol = value;
        // A run without a symbol gives up one plain byte, and the rest is looked up again as a
        // shorter run. For "aaaab" the run of 4 is symbol 256, so the codes are 256 and 98, 9 bits
        // each.
        if (count >= 2 && state.runFlags[count][value] >= 256) {
            symbol = state.runFlags[count][value];
            i += count;
        } else {
            i += 1;
        }
        if (first) {
            omega = symbol;
            first = false;
            continue;
        }
        const unsigned slot = Probe(state, omega, symbol);
        if (state.hashKey[slot] != 0) {
            omega = state.hashCode[slot];
            continue;
        }
        // The longest known string ends here: its code is written, and that string plus the new
        // symbol becomes the next entry. Once 4096 codes exist the dictionary stays as it is for
        // the rest of the tile.
        writer.WriteBits(omega, width);
        if (state.nextCode < MaxCodes) {
            const unsigned code = state.nextCode;
            state.hashKey[slot] = HashKey(omega, symbol);
            state.hashCode[slot] = static_cast<std::uint16_t>(code);
            // The code just written still had the old width; the next one starts on a byte
            // boundary, one bit wider. Without runs the first entry is 256, so entry 512 follows
            // the 257th code and the 258th has 10 bits.
            if (code >= (1u << width) && width < 12) {
                ++width;
                writer.AlignToByte();
            }
            ++state.nextCode;
        }
        omega = symbol;
    }
    writer.WriteBits(omega, width);
    return writer.Finish();
}

namespace {

// Mirrors WriteRunTable: width is kept at what the last length read implies for the next one.
// Returns false when the data ends early or a length makes no sense.
bool ReadRunTable(Top50LzwDecoderState& state, BitReader& reader)
{
    std::uint64_t v = 0;
    if (!reader.ReadBitsMsb(v, 8))
        return false;
    state.runCount = static_cast<std::uint16_t>(v);
    unsigned width = 8;
    for (unsigned j = 0; j < state.runCount; ++j) {
        if (!reader.ReadBitsMsb(v, 8))
            return false;
        const unsigned value = static_cast<unsigned>(v);
        unsigned length = 0;
        if (j == 0) {
            if (!reader.ReadBitsMsb(v, 8))
                return false;
            length = static_cast<unsigned>(v);
            width = LengthWidth(length);
        } else {
            const unsigned previous = state.runLength[j - 1];
            const unsigned previousValue = state.runValue[j - 1];
            if (previous <= 2) {
                length = previous;
            } else if (previous <= 127 && reader.PeekBitMsb() == 1 && reader.GetBitsLeft() > 0 && value != previousValue) {
                reader.ReadBitMsb();
                length = previous;
            } else {
                // A length must be below the previous one, or equal to it with another value. If
                // it is not, the same bits are read again one bit narrower, until a width fits or
                // none is left. Tables from WriteRunTable fit at the first width.
                for (;;) {
                    if (width == 0 || !reader.ReadBitsMsb(v, width))
                        return false;
                    length = static_cast<unsigned>(v);
                    if (length < previous || (length == previous && value != previousValue))
                        break;
                    reader.SeekBack(width);
                    --width;
                }
                if (length == 2)
                    reader.AlignToByte();
                else
                    width = LengthWidth(length);
            }
        }
        // A run shorter than 2 is never written; one that writes nothing
        // would let a hostile stream spin without output.
        if (length < 2)
            return false;
        state.runValue[j] = static_cast<std::uint8_t>(value);
        state.runLength[j] = static_cast<std::uint8_t>(length);
    }
    reader.AlignToByte();
    return true;
}

// Writes the string of a code at out[pos...] as far as the capacity allows.
void Emit(Top50LzwDecoderState& state, unsigned code, std::uint8_t* out, std::size_t capacity, std::size_t pos)
{
    if (pos >= capacity)
        return;
    const unsigned symbols = 256u + state.runCount;
    unsigned depth = 0;
    // Each prefix is a lower code than its entry, so the walk ends at a plain symbol and cannot
    // outgrow the stack. It yields the symbols last to first, hence the stack.
    while (code >= symbols) {
        state.stack[depth++] = state.suffix[code];
        code = state.prefix[code];
    }
    state.stack[depth++] = static_cast<std::uint16_t>(code);
    while (depth > 0 && pos < capacity) {
        const unsigned symbol = state.stack[--depth];
        if (symbol < 256) {
            out[pos++] = static_cast<std::uint8_t>(symbol);
        } else {
            const unsigned j = symbol - 256;
            std::size_t n = state.runLength[j];
            if (n > capacity - pos)
                n = capacity - pos;
            std::memset(out + pos, state.runValue[j], n);
            pos += n;
        }
    }
}

} // namespace

std::size_t Top50LzwDecode(Top50LzwDecoderState& state, std::uint8_t* out, std::size_t capacity,
                           const std::uint8_t* in, std::size_t length)
{
    if (!in || length == 0)
        return 0;
    // Without an output buffer Emit writes nothing, but the length is still added up.
    if (!out)
        capacity = 0;
    BitReader reader(in, length);
    if (!ReadRunTable(state, reader) || reader.GetBitsLeft() == 0)
        return 0;

    const unsigned symbols = 256u + state.runCount;
    for (unsigned s = 0; s < symbols; ++s) {
        // A run symbol counts as its own first symbol, not as its byte, because suffixes are
        // symbols too.
        state.first[s] = static_cast<std::uint16_t>(s);
        state.length[s] = s < 256 ? 1 : state.runLength[s - 256];
    }
    state.nextCode = static_cast<std::uint16_t>(symbols);
    unsigned width = 9;
    std::uint64_t v = 0;
    if (!reader.ReadBitsMsb(v, width) || v >= state.nextCode)
        return 0;
    unsigned previous = static_cast<unsigned>(v);
    std::uint64_t total = 0;
    Emit(state, previous, out, capacity, 0);
    total += state.length[previous];

    while (reader.ReadBitsMsb(v, width)) {
        const unsigned code = static_cast<unsigned>(v);
        unsigned suffix;
        if (code < state.nextCode) {
            Emit(state, code, out, capacity, static_cast<std::size_t>(std::min<std::uint64_t>(total, capacity)));
            total += state.length[code];
            suffix = state.first[code];
        } else if (code == state.nextCode) {
            // The encoder used an entry it had only just made, which the decoder lacks until this
            // step. Its string is the previous one plus that string's first symbol. In "xyxyxyx"
            // without runs the codes are x, y, 256, 258, and 258 arrives while it is the next free
            // code: "xy" plus "x".
            suffix = state.first[previous];
            const std::size_t pos = static_cast<std::size_t>(std::min<std::uint64_t>(total, capacity));
            Emit(state, previous, out, capacity, pos);
            total += state.length[previous];
            Emit(state, suffix, out, capacity, static_cast<std::size_t>(std::min<std::uint64_t>(total, capacity)));
            total += state.length[suffix];
        } else {
            break;
        }
        if (state.nextCode < MaxCodes) {
            const unsigned added = state.nextCode++;
            state.prefix[added] = static_cast<std::uint16_t>(previous);
            state.suffix[added] = static_cast<std::uint16_t>(suffix);
            state.first[added] = state.first[previous];
            state.length[added] = state.length[previous] + state.length[suffix];
        }
        // The decoder's entries lag one code behind the encoder's, so this tests the next free
        // code where the encoder tests the one just added. Both widen after the same code.
        if (state.nextCode > (1u << width) - 1 && width < 12) {
            ++width;
            reader.AlignToByte();
        }
        previous = code;
    }
    return static_cast<std::size_t>(total);
}
