#pragma once

#include <cstdint>
#include <vector>

// The running totals of the fields that a file sends as wrapping counters
// (a record's distance in 12 bits, say): each new counter value adds its
// distance from the last one to the total.
class FitAccumulator {
public:
    // Adds (value - last) modulo 2^bits to the total of that field and
    // returns the new total; the first value of a field counts from 0.
    std::uint32_t Accumulate(std::uint16_t mesgNum, std::uint8_t fieldNum, std::uint32_t value,
                             std::uint8_t bits);
    // A full value of the field: the total and the last value become value.
    void Set(std::uint16_t mesgNum, std::uint8_t fieldNum, std::uint32_t value);

private:
    struct Entry {
        std::uint16_t mesgNum;
        std::uint8_t fieldNum;
        std::uint32_t lastValue;
        std::uint32_t accumulatedValue;
    };
    Entry& entry(std::uint16_t mesgNum, std::uint8_t fieldNum);

    std::vector<Entry> entries_;
};
