/*
 * Adds slots to a message layout, keeping the slot list, the lookup by field number and the area
 * size in step.
 */
#include "fit/mesg/FitMesgLayout.h"

#include <algorithm>

#include "fit/codec/FitBaseType.h"

namespace fit {

bool MesgLayout::AddSlot(const ProfileMesg* mesg, std::uint16_t row, std::size_t offset)
{
    if (slots.size() >= MaxSlots || mesg == nullptr || row >= mesg->numFields)
        return false;
    const ProfileField& field = mesg->fields[row];
    const std::uint8_t size = BaseTypeSize(field.type);
    if (size == 0 || field.type == BaseType::String || slotOfNum[field.num] != NoSlot
        || offset + size > 0xFFFF)
        return false;
    slotOfNum[field.num] = static_cast<std::uint8_t>(slots.size());
    slots.push_back(Slot{mesg, row, static_cast<std::uint16_t>(offset), size, field.num});
    // Offsets may come in any order: 4 bytes at offset 2 leave an area of 8 unchanged.
    areaSize = std::max(areaSize, offset + size);
    return true;
}

} // namespace fit
