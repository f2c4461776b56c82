#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/profile/FitProfile.h"

namespace fit {

// Where the fields of a message kept in one byte area lie: a slot per field
// the message may hold, in the order its fields are listed. A reader plans
// the layout once for a kind of record and fills only the byte area and the
// set of present slots per message; the message builds its fit::Field
// objects from them when someone asks for one. Shared read-only by every
// message laid out by it.
//
// Every slot holds one element of its profile row's base type, a number
// (no string), in little-endian order.
struct MesgLayout {
    static constexpr std::size_t MaxSlots = 64;  // the present set is one word
    static constexpr std::uint8_t NoSlot = 0xFF;

    struct Slot {
        const ProfileMesg* mesg;  // the profile message of the field's row
        std::uint16_t row;        // its row index in mesg
        std::uint16_t offset;     // its first byte in the area
        std::uint8_t size;        // bytes: the size of the row's type
        std::uint8_t num;         // the row's field number
    };

    std::vector<Slot> slots;
    // The slot of a field number; NoSlot when none. Slot numbers are unique.
    std::array<std::uint8_t, 256> slotOfNum{};
    std::size_t areaSize = 0;

    MesgLayout() { slotOfNum.fill(NoSlot); }

    // Appends a slot for row of mesg whose bytes lie at offset of the area
    // (the area grows to hold them); false (nothing added) when the slots
    // are full, the row does not exist, its number has a slot already, its
    // type is not a number of 1 to 8 bytes or the area would pass 64 KiB.
    bool AddSlot(const ProfileMesg* mesg, std::uint16_t row, std::size_t offset);
};

} // namespace fit
