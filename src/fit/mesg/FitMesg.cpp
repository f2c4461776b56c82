/*
 * Holds one message's values in one of two forms: raw bytes in area_ placed by a shared layout,
 * with one bit per slot in present_, or a list of Field objects. ResetToLayout starts the first
 * form, and the first call that needs the Field list turns it into the second until the next such
 * reset. Validity checks and main-field number reads answer straight from the bytes. Sub-fields
 * depend on the current values of reference fields, so reads and writes that name one first test
 * whether it applies. Write puts the fields out in the order of a definition.
 */
#include "fit/mesg/FitMesg.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

#include "fit/codec/FitBaseType.h"
#include "fit/mesg/FitMesgDefinition.h"

namespace fit {

Mesg::Mesg(std::uint16_t mesgNum) : mesg_(Profile::GetMesg(mesgNum))
{
}

// An index past the profile's table gives a default message rather than an error.
Mesg Mesg::FromIndex(std::size_t profileIndex)
{
    Mesg mesg;
    if (profileIndex < Profile::NumMesgs)
        mesg.mesg_ = &Profile::Mesgs[profileIndex];
    return mesg;
}

// Drops the layout as well, so the message starts in the list form. With present_ at 0 and no
// layout, bytes left in area_ are no longer read.
void Mesg::ResetToIndex(std::size_t profileIndex)
{
    mesg_ = profileIndex < Profile::NumMesgs ? &Profile::Mesgs[profileIndex] : nullptr;
    localNum_ = 0;
    fields_.clear();
    developerFields_.clear();
    layout_.reset();
    present_ = 0;
}

// Starts a message in the layout form with every slot absent: the bytes in area_ count only once
// their bits in present_ are set. A local number above MaxLocalNum becomes 0 here, whereas
// SetLocalNum ignores it and keeps the old one.
void Mesg::ResetToLayout(std::size_t profileIndex, std::uint8_t localNum,
                         const std::shared_ptr<const MesgLayout>& layout)
{
    mesg_ = profileIndex < Profile::NumMesgs ? &Profile::Mesgs[profileIndex] : nullptr;
    localNum_ = localNum <= MaxLocalNum ? localNum : 0;
    fields_.clear();
    developerFields_.clear();
    // Successive messages often share a layout; skipping the assignment then spares the shared
    // pointer's reference counting.
    if (layout_ != layout)
        layout_ = layout;
    present_ = 0;
    // Exactly the layout's size, so that a copy copies no more; the
    // storage stays for the next message.
    area_.resize(layout_ != nullptr ? layout_->areaSize : 0);
}

// Needs layout_ to be set, since it is dereferenced below. It is const because readers trigger it,
// yet it changes how the message is stored: afterwards layout_ is null and the shortcuts in the
// getters no longer apply.
void Mesg::buildFieldsFromLayout() const
{
    // Once: the fields are from now on the message's own.
    const std::shared_ptr<const MesgLayout> layout = std::move(layout_);
    // The local pointer keeps the slots alive for the loop while the message has already left the
    // layout form.
    layout_.reset();
    fields_.clear();
    for (std::size_t k = 0; k < layout->slots.size(); ++k) {
        // Bit k of present_ belongs to slot k. With present_ = 5 (binary 101), slots 0 and 2
        // become fields and slot 1 is passed over.
        if (((present_ >> k) & 1) == 0)
            continue;
        const MesgLayout::Slot& slot = layout->slots[k];
        fields_.emplace_back(slot.mesg, slot.row).assignBytes(area_.data() + slot.offset, slot.size);
    }
}

void Mesg::SetLocalNum(std::uint8_t localNum)
{
    if (localNum <= MaxLocalNum)
        localNum_ = localNum;
}

// Converts a layout message to the list form first, so even a lookup that finds nothing has that
// effect. The pointer leads into fields_ and must not be used after a reset, which clears the
// list.
const Field* Mesg::GetField(std::uint8_t fieldNum) const
{
    buildFields();
    for (const Field& field : fields_) {
        if (field.GetNum() == fieldNum)
            return &field;
    }
    return nullptr;
}

// Checks one element without converting the message to the list form. A missing field, or an
// element beyond the stored bytes, counts as not valid.
bool Mesg::IsFieldValueValid(std::uint8_t fieldNum, std::uint8_t index) const
{
    if (layout_ != nullptr) {
        // The one field asked for, built on the stack as buildFields would.
        const MesgLayout::Slot* slot = presentSlot(fieldNum);
        if (slot == nullptr)
            return false;
        // What the field built from the slot answers (its row's type, the
        // element's bytes against that type's invalid value), read in place:
        // the readers ask this of several fields of every record.
        if (slot->mesg != nullptr && slot->row < slot->mesg->numFields) {
            const std::uint8_t type = slot->mesg->fields[slot->row].type;
            if (type != BaseType::String) {
                const std::size_t size = BaseTypeSize(type);
                // The whole element must lie in the slot: index 1 of a 2-byte type needs (1 + 1) *
                // 2 = 4 bytes, so a 2-byte slot answers false.
                if (size == 0 || (std::size_t{index} + 1) * size > slot->size)
                    return false;
                const std::uint8_t* bytes = area_.data() + slot->offset + std::size_t{index} * size;
                const std::uint8_t* invalid = BaseTypeInvalidBytes(type);
                // One differing byte is enough. Against the invalid value FF FF, the bytes FF 7F
                // match at first and differ at the second, so the element is valid; FF FF runs
                // through the loop and is not.
                for (std::size_t i = 0; i < size; ++i) {
                    if (bytes[i] != invalid[i])
                        return true;
                }
                return false;
            }
        }
        Field field(slot->mesg, slot->row);
        field.assignBytes(area_.data() + slot->offset, slot->size);
        return field.IsValueValid(index);
    }
    const Field* field = GetField(fieldNum);
    return field != nullptr && field->IsValueValid(index);
}

// Shares the const lookup. Casting const away is allowed because this overload runs on a message
// that is not const.
Field* Mesg::GetField(std::uint8_t fieldNum)
{
    return const_cast<Field*>(std::as_const(*this).GetField(fieldNum));
}

// The first field of a number wins: a second one is dropped without notice. Use SetField to
// replace it.
void Mesg::AddField(const Field& field)
{
    if (!HasField(field.GetNum()))
        fields_.push_back(field);
}

void Mesg::AddField(Field&& field)
{
    if (!HasField(field.GetNum()))
        fields_.push_back(std::move(field));
}

// GetField has already brought the message to the list form, so a field appended here joins the
// converted ones instead of being cleared by a later conversion.
void Mesg::SetField(const Field& field)
{
    if (Field* existing = GetField(field.GetNum()))
        *existing = field;
    else
        fields_.push_back(field);
}

// Merges rather than copies: fields of the same number are replaced, and those that only this
// message has stay. A message of another number changes nothing.
void Mesg::SetFields(const Mesg& other)
{
    if (other.GetNum() != GetNum() || &other == this)
        return;
    // The loop reads the other message's list directly, which is not filled while that message is
    // in the layout form.
    other.buildFields();
    for (const Field& field : other.fields_)
        SetField(field);
}

Field& Mesg::GetOrCreateField(std::uint8_t fieldNum)
{
    if (Field* existing = GetField(fieldNum))
        return *existing;
    Field field(mesg_, Profile::GetFieldIndex(mesg_, fieldNum));
    // A field the profile does not know reports number 255: reuse the one
    // that is already there instead of piling up more of them.
    if (Field* unknown = GetField(field.GetNum()))
        return *unknown;
    fields_.push_back(field);
    return fields_.back();
}

// Two fields are the same when their definitions are equal by value, or when neither has one.
// Unlike AddField, the later field replaces the earlier.
void Mesg::AddDeveloperField(const DeveloperField& field)
{
    const DeveloperFieldDefinition* definition = field.GetDefinition();
    for (DeveloperField& existing : developerFields_) {
        const DeveloperFieldDefinition* own = existing.GetDefinition();
        const bool same = own != nullptr && definition != nullptr ? *own == *definition
                                                                  : own == definition;
        if (same) {
            // The caller may pass a reference to a field already held here, which then needs no
            // copy.
            if (&existing != &field)
                existing = field;
            return;
        }
    }
    developerFields_.push_back(field);
}

// Both numbers must match, because different developers may use the same field number. Fields
// without a definition are never found.
const DeveloperField* Mesg::GetDeveloperField(std::uint8_t developerDataIndex,
                                              std::uint8_t fieldNum) const
{
    for (const DeveloperField& field : developerFields_) {
        const DeveloperFieldDefinition* definition = field.GetDefinition();
        if (definition != nullptr && definition->GetNum() == fieldNum
            && definition->GetDeveloperDataIndex() == developerDataIndex)
            return &field;
    }
    return nullptr;
}

// The maps are alternatives: one reference field with the wanted value is enough, and a reference
// the message lacks is skipped. Without maps a sub-field never applies.
bool Mesg::subFieldApplies(const ProfileSubField* subField) const
{
    if (subField == nullptr || subField->maps == nullptr)
        return false;
    for (std::uint16_t m = 0; m < subField->numMaps; ++m) {
        const ProfileSubFieldMap& map = subField->maps[m];
        const Field* reference = GetField(map.refFieldNum);
        if (reference == nullptr)
            continue;
        // Read as the main field, so that testing one sub-field does not depend on choosing
        // another.
        const double value = reference->GetFLOAT64Value(0, MainField);
        // An invalid or out-of-range reference selects nothing; rounding
        // it to an int32 would be undefined.
        if (!std::isfinite(value))
            continue;
        // Rounds to the nearest whole number, halves away from zero: 2.5 becomes trunc(3.0) = 3
        // and -2.5 becomes trunc(-3.0) = -3.
        const double rounded = std::trunc(value >= 0 ? value + 0.5 : value - 0.5);
        if (rounded < std::numeric_limits<std::int32_t>::min()
            || rounded > std::numeric_limits<std::int32_t>::max())
            continue;
        if (static_cast<std::int64_t>(rounded) == static_cast<std::int64_t>(map.refFieldValue))
            return true;
    }
    return false;
}

// The two special indexes are accepted even when the message lacks the field; a real sub-field
// must have a reference value that selects it.
bool Mesg::CanSupportSubField(std::uint8_t fieldNum, std::uint16_t sub) const
{
    if (sub == ActiveSubField || sub == MainField)
        return true;
    return subFieldApplies(Profile::GetSubField(GetNum(), fieldNum, sub));
}

// Same rule as CanSupportSubField, but the sub-field comes from the field itself instead of a
// profile lookup by message and field number.
bool Mesg::CanFieldSupportSubField(const FieldBase* field, std::uint16_t sub) const
{
    if (sub == ActiveSubField || sub == MainField)
        return true;
    return field != nullptr && subFieldApplies(field->GetSubField(sub));
}

// The first sub-field in profile order that applies wins, so the order of the rows matters when
// several would match. The field itself need not be present, which lets the setters ask before
// they create it.
std::uint16_t Mesg::GetActiveSubFieldIndex(std::uint8_t fieldNum) const
{
    const std::uint16_t row = Profile::GetFieldIndex(mesg_, fieldNum);
    const ProfileField* field = row != Profile::NoFieldIndex ? &mesg_->fields[row] : nullptr;
    if (field == nullptr)
        return MainField;
    for (std::uint16_t i = 0; i < field->numSubFields; ++i) {
        if (subFieldApplies(&field->subFields[i]))
            return i;
    }
    return MainField;
}

// Searches as GetActiveSubFieldIndex does, but starts from a field the message holds; without one
// the answer is MainField.
std::uint16_t Mesg::GetActiveSubFieldIndexByFieldIndex(std::size_t fieldIndex) const
{
    const Field* field = GetFieldByIndex(fieldIndex);
    if (field == nullptr)
        return MainField;
    for (std::uint16_t i = 0; i < field->GetNumSubFields(); ++i) {
        if (subFieldApplies(field->GetSubField(i)))
            return i;
    }
    return MainField;
}

// Common gate of the integer getters in the list form. Null tells them to return their own invalid
// value: a 4-byte read of a field that stores 2 bytes fails here, since (0 + 1) * 4 > 2.
const Field* Mesg::readable(std::uint8_t fieldNum, std::uint8_t index, std::size_t width,
                            std::uint16_t sub) const
{
    const Field* field = GetField(fieldNum);
    if (field == nullptr || !CanSupportSubField(fieldNum, sub))
        return nullptr;
    // Only stored bits are read: an element that is not wholly there reads
    // as the getter's invalid value, not as the field type's.
    if (index >= field->GetNumValues() || (std::size_t{index} + 1) * width > field->GetSize())
        return nullptr;
    return field;
}

// The integer getters differ only in T and in the value they give for what cannot be read. The
// sub-field decides only whether the read is allowed; it is not passed on to the field.
template <typename T>
T Mesg::readInteger(std::uint8_t fieldNum, std::uint8_t index, std::uint16_t sub, T invalid) const
{
    if (layout_ != nullptr && (sub == MainField || sub == ActiveSubField)) {
        // A slot holds one element: what readable and the field's reading
        // give, without building the fields.
        const MesgLayout::Slot* slot = presentSlot(fieldNum);
        if (slot == nullptr || index != 0 || sizeof(T) > slot->size)
            return invalid;
        // A slot wider than T gives its low bytes: the stored value 0x1234 read as one byte is
        // 0x34.
        return static_cast<T>(LoadLittleEndian(area_.data() + slot->offset, sizeof(T)));
    }
    const Field* field = readable(fieldNum, index, sizeof(T), sub);
    if (field == nullptr)
        return invalid;
    // Only the width selects the field's getter; the cast restores the sign, so a stored 0xFF read
    // as std::int8_t is -1.
    if constexpr (sizeof(T) == 1)
        return static_cast<T>(field->GetUINT8Value(index));
    else if constexpr (sizeof(T) == 2)
        return static_cast<T>(field->GetUINT16Value(index));
    else
        return static_cast<T>(field->GetUINT32Value(index));
}

std::uint8_t Mesg::GetFieldENUMValue(std::uint8_t fieldNum, std::uint8_t index,
                                     std::uint16_t sub) const
{
    return GetFieldUINT8Value(fieldNum, index, sub);
}

std::uint8_t Mesg::GetFieldUINT8Value(std::uint8_t fieldNum, std::uint8_t index,
                                      std::uint16_t sub) const
{
    return readInteger<std::uint8_t>(fieldNum, index, sub, 0xFF);
}

std::int8_t Mesg::GetFieldSINT8Value(std::uint8_t fieldNum, std::uint8_t index,
                                     std::uint16_t sub) const
{
    return readInteger<std::int8_t>(fieldNum, index, sub, 0x7F);
}

// The Z getters use 0 as their invalid value, so a missing field and a stored 0 look alike to the
// caller.
std::uint8_t Mesg::GetFieldUINT8ZValue(std::uint8_t fieldNum, std::uint8_t index,
                                       std::uint16_t sub) const
{
    return readInteger<std::uint8_t>(fieldNum, index, sub, 0);
}

std::uint16_t Mesg::GetFieldUINT16Value(std::uint8_t fieldNum, std::uint8_t index,
                                        std::uint16_t sub) const
{
    return readInteger<std::uint16_t>(fieldNum, index, sub, 0xFFFF);
}

std::uint16_t Mesg::GetFieldUINT16ZValue(std::uint8_t fieldNum, std::uint8_t index,
                                         std::uint16_t sub) const
{
    return readInteger<std::uint16_t>(fieldNum, index, sub, 0);
}

std::int32_t Mesg::GetFieldSINT32Value(std::uint8_t fieldNum, std::uint8_t index,
                                       std::uint16_t sub) const
{
    return readInteger<std::int32_t>(fieldNum, index, sub, 0x7FFFFFFF);
}

std::uint32_t Mesg::GetFieldUINT32Value(std::uint8_t fieldNum, std::uint8_t index,
                                        std::uint16_t sub) const
{
    return readInteger<std::uint32_t>(fieldNum, index, sub, 0xFFFFFFFF);
}

std::uint32_t Mesg::GetFieldUINT32ZValue(std::uint8_t fieldNum, std::uint8_t index,
                                         std::uint16_t sub) const
{
    return readInteger<std::uint32_t>(fieldNum, index, sub, 0);
}

// Missing fields and sub-fields that do not apply give Float32Invalid. Only main-field reads take
// the shortcut, because testing a sub-field goes through GetField, which converts the message
// anyway.
float Mesg::GetFieldFLOAT32Value(std::uint8_t fieldNum, std::uint8_t index,
                                 std::uint16_t sub) const
{
    if (layout_ != nullptr && sub == MainField) {
        // The one field read, built on the stack.
        const MesgLayout::Slot* slot = presentSlot(fieldNum);
        if (slot == nullptr)
            return Float32Invalid();
        Field field(slot->mesg, slot->row);
        field.assignBytes(area_.data() + slot->offset, slot->size);
        return field.GetFLOAT32Value(index, sub);
    }
    const Field* field = GetField(fieldNum);
    if (field == nullptr || !CanSupportSubField(fieldNum, sub))
        return Float32Invalid();
    // The field's getter takes a sub-field index, so the active one is resolved first; MainField
    // results when none applies.
    if (sub == ActiveSubField)
        sub = GetActiveSubFieldIndex(fieldNum);
    return field->GetFLOAT32Value(index, sub);
}

std::u16string Mesg::GetFieldSTRINGValue(std::uint8_t fieldNum, std::uint8_t index,
                                         std::uint16_t sub) const
{
    const Field* field = GetField(fieldNum);
    if (field == nullptr || !CanSupportSubField(fieldNum, sub))
        return {};
    if (sub == ActiveSubField)
        sub = GetActiveSubFieldIndex(fieldNum);
    return field->GetSTRINGValue(index, sub);
}

// Common path of the setters: changes an existing field in place, or fills a new one and adds it
// afterwards.
template <typename Store>
void Mesg::store(std::uint8_t fieldNum, Store&& storeInto)
{
    if (Field* existing = GetField(fieldNum)) {
        storeInto(*existing);
        return;
    }
    Field field(mesg_, Profile::GetFieldIndex(mesg_, fieldNum));
    storeInto(field);
    // A field that took no bytes is not added, so a setter that stored nothing leaves no empty
    // field behind.
    if (field.GetSize() > 0)
        fields_.push_back(std::move(field));
}

void Mesg::SetFieldENUMValue(std::uint8_t fieldNum, std::uint8_t value, std::uint8_t index,
                             std::uint16_t sub)
{
    SetFieldUINT8Value(fieldNum, value, index, sub);
}

void Mesg::SetFieldUINT8Value(std::uint8_t fieldNum, std::uint8_t value, std::uint8_t index,
                              std::uint16_t sub)
{
    if (CanSupportSubField(fieldNum, sub))
        store(fieldNum, [&](Field& field) { field.SetUINT8Value(value, index); });
}

void Mesg::SetFieldUINT16Value(std::uint8_t fieldNum, std::uint16_t value, std::uint8_t index,
                               std::uint16_t sub)
{
    if (CanSupportSubField(fieldNum, sub))
        store(fieldNum, [&](Field& field) { field.SetUINT16Value(value, index); });
}

// Passes the same 32 bits on: -1 travels as 0xFFFFFFFF.
void Mesg::SetFieldSINT32Value(std::uint8_t fieldNum, std::int32_t value, std::uint8_t index,
                               std::uint16_t sub)
{
    SetFieldUINT32Value(fieldNum, static_cast<std::uint32_t>(value), index, sub);
}

void Mesg::SetFieldUINT32Value(std::uint8_t fieldNum, std::uint32_t value, std::uint8_t index,
                               std::uint16_t sub)
{
    if (CanSupportSubField(fieldNum, sub))
        store(fieldNum, [&](Field& field) { field.SetUINT32Value(value, index); });
}

void Mesg::SetFieldFLOAT32Value(std::uint8_t fieldNum, float value, std::uint8_t index,
                                std::uint16_t sub)
{
    // A sub-field that does not apply makes the call do nothing, and the caller is not told.
    // Reference fields must therefore be set before the sub-fields they select.
    if (!CanSupportSubField(fieldNum, sub))
        return;
    if (sub == ActiveSubField)
        sub = GetActiveSubFieldIndex(fieldNum);
    store(fieldNum, [&](Field& field) { field.SetFLOAT32Value(value, index, sub); });
}

void Mesg::SetFieldSTRINGValue(std::uint8_t fieldNum, const std::u16string& text,
                               std::uint8_t index)
{
    store(fieldNum, [&](Field& field) { field.SetSTRINGValue(text, index); });
}

namespace {

// Writes a field (or nothing for a missing one) and pads it to size with the
// invalid bytes of type, continuing a partly written element. 0 when the
// field has no bytes or the type has no invalid value.
std::size_t writeField(std::ostream& out, const FieldBase* field, std::uint8_t size,
                       std::uint8_t type)
{
    std::size_t written = 0;
    if (field != nullptr) {
        written = field->Write(out);
        if (written == 0)
            return 0;
    }
    if (written >= size)
        return written;
    const std::uint8_t typeSize = BaseTypeSize(type);
    const std::uint8_t* invalid = BaseTypeInvalidBytes(type);
    if (typeSize == 0 || invalid == nullptr)
        return 0;
    // Starting at k = written keeps the padding in step with the elements: with 3 bytes written of
    // a 2-byte type and size 4, the last byte is invalid[3 % 2], the second byte of the invalid
    // value.
    for (std::size_t k = written; k < size; ++k)
        out.put(static_cast<char>(invalid[k % typeSize]));
    return size;
}

} // namespace

// The definition sets the order and the sizes: a field it lists but the message lacks is filled
// with invalid bytes, and a field it does not list is left out. Returns the number of bytes
// including the header, or 0 on failure, when the header and earlier fields are already in the
// stream.
std::size_t Mesg::Write(std::ostream& out, const MesgDefinition* definition) const
{
    // Declared at function level because definition may point to it until the end. Built from the
    // message only when the caller gives none.
    const MesgDefinition own = definition == nullptr ? MesgDefinition(*this) : MesgDefinition();
    if (definition == nullptr)
        definition = &own;
    // The header byte carries the local number in its low four bits; count starts at 1 for it.
    out.put(static_cast<char>(localNum_ & 0x0F));
    std::size_t count = 1;
    for (const FieldDefinition& entry : definition->GetFields()) {
        const std::size_t n = writeField(out, GetField(entry.GetNum()), entry.GetSize(),
                                         entry.GetType());
        if (n == 0)
            return 0;
        count += n;
    }
    // Developer fields come after all ordinary fields and are looked up by developer index and
    // number together.
    for (const DeveloperFieldDefinition& entry : definition->GetDevFields()) {
        const std::size_t n =
            writeField(out, GetDeveloperField(entry.GetDeveloperDataIndex(), entry.GetNum()),
                       entry.GetSize(), entry.GetType());
        if (n == 0)
            return 0;
        count += n;
    }
    return count;
}

} // namespace fit
