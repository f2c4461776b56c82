/*
 * Keeps one entry per message and field number in a vector searched from the front, and starts it
 * at zero on first use.
 */
#include "fit/decode/FitAccumulator.h"

FitAccumulator::Entry& FitAccumulator::entry(std::uint16_t mesgNum, std::uint8_t fieldNum)
{
    for (Entry& e : entries_) {
        if (e.mesgNum == mesgNum && e.fieldNum == fieldNum)
            return e;
    }
    entries_.push_back({mesgNum, fieldNum, 0, 0});
    return entries_.back();
}

std::uint32_t FitAccumulator::Accumulate(std::uint16_t mesgNum, std::uint8_t fieldNum,
                                         std::uint32_t value, std::uint8_t bits)
{
    // A shift by 32 or more is undefined: the full width masks nothing.
    const std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
    Entry& e = entry(mesgNum, fieldNum);
    // With 8 bits, going from 250 to 4 adds (4 - 250) & 0xFF = 10, so a wrapped counter still
    // moves the total forward.
    e.accumulatedValue += (value - e.lastValue) & mask;
    e.lastValue = value;
    return e.accumulatedValue;
}

void FitAccumulator::Set(std::uint16_t mesgNum, std::uint8_t fieldNum, std::uint32_t value)
{
    Entry& e = entry(mesgNum, fieldNum);
    e.lastValue = value;
    e.accumulatedValue = value;
}
