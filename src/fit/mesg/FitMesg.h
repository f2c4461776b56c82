#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fit/codec/FitDeveloperField.h"
#include "fit/codec/FitField.h"
#include "fit/mesg/FitMesgLayout.h"
#include "fit/profile/FitProfile.h"

namespace fit {

class MesgDefinition;

// One FIT message in memory: the profile message it belongs to (none for a
// global number the profile does not know), its local message number, its
// profile fields in the order they were added and its developer fields.
//
// Every operation that adds a field keeps at most one field per number:
// AddField keeps the first, SetField the last. Readings of a missing field
// or of a subfield that does not apply give the invalid value of the
// reading; setters given such a subfield do nothing. Nothing here throws
// apart from running out of memory.
//
// A reader may instead lay a message out as one byte area with a shared
// fit::MesgLayout (ResetToLayout): the fields are then built from the area
// the first time anything but a plain number reading asks for them, and the
// message behaves exactly as if they had been added one by one. Building
// them changes the message even through const access, so a laid-out
// message read from two threads at once must have its fields built first
// (GetFields).
class Mesg {
public:
    static constexpr std::uint16_t NoMesgNum = 0xFFFF;
    // Subfield indexes: the main field, and "whichever subfield applies".
    static constexpr std::uint16_t MainField = FieldBase::NoSubField;
    static constexpr std::uint16_t ActiveSubField = 0xFFFE;
    static constexpr std::uint8_t MaxLocalNum = 15;

    // A message without profile entry.
    Mesg() = default;
    // The message of that global number, without entry when the profile does
    // not know it.
    explicit Mesg(std::uint16_t mesgNum);
    // The message at profileIndex of the message table; an index outside the
    // table gives a message without entry.
    static Mesg FromIndex(std::size_t profileIndex);

    // Empties the message for reuse as the message at profileIndex of the
    // table (without entry outside it): local number 0, no fields, its
    // storage kept.
    void ResetToIndex(std::size_t profileIndex);

    // Exchanges the whole contents, storage included, without copying.
    friend void swap(Mesg& a, Mesg& b) noexcept
    {
        using std::swap;
        swap(a.mesg_, b.mesg_);
        swap(a.localNum_, b.localNum_);
        a.fields_.swap(b.fields_);
        a.developerFields_.swap(b.developerFields_);
        a.layout_.swap(b.layout_);
        a.area_.swap(b.area_);
        swap(a.present_, b.present_);
    }

    std::uint16_t GetNum() const { return mesg_ != nullptr ? mesg_->num : NoMesgNum; }
    const ProfileMesg* GetProfileMesg() const { return mesg_; }
    std::uint8_t GetLocalNum() const { return localNum_; }
    // Refused (nothing changes) above MaxLocalNum.
    void SetLocalNum(std::uint8_t localNum);

    std::size_t GetNumFields() const
    {
        buildFields();
        return fields_.size();
    }
    const Field* GetFieldByIndex(std::size_t index) const
    {
        buildFields();
        return index < fields_.size() ? &fields_[index] : nullptr;
    }
    Field* GetFieldByIndex(std::size_t index)
    {
        buildFields();
        return index < fields_.size() ? &fields_[index] : nullptr;
    }
    const Field* GetField(std::uint8_t fieldNum) const;
    Field* GetField(std::uint8_t fieldNum);
    bool HasField(std::uint8_t fieldNum) const { return GetField(fieldNum) != nullptr; }
    // Whether the field of that number is there with a valid element index:
    // GetField(fieldNum)->IsValueValid(index), without building the fields
    // of a laid-out message.
    bool IsFieldValueValid(std::uint8_t fieldNum, std::uint8_t index = 0) const;
    const std::vector<Field>& GetFields() const
    {
        buildFields();
        return fields_;
    }

    // Appends a copy unless a field of that number is already there.
    void AddField(const Field& field);
    void AddField(Field&& field);
    // For a reader that builds messages field by field and keeps the
    // numbers unique itself: appends row fieldIndex of the message's profile
    // entry without looking for a field of that number, and takes the last
    // field away again.
    Field& AppendFieldByIndex(std::uint16_t fieldIndex)
    {
        buildFields();
        return fields_.emplace_back(mesg_, fieldIndex);
    }
    void RemoveLastField()
    {
        buildFields();
        fields_.pop_back();
    }

    // For a reader that plans the fields of a kind of record once: empties
    // the message for reuse as the message at profileIndex of the table
    // with that local number, laid out by layout with no slot present. The
    // reader then writes each present slot's bytes into LayoutArea and marks
    // the slots with SetSlotsPresent.
    void ResetToLayout(std::size_t profileIndex, std::uint8_t localNum,
                       const std::shared_ptr<const MesgLayout>& layout);
    std::uint8_t* LayoutArea() { return area_.data(); }
    void SetSlotsPresent(std::uint64_t slots) { present_ = slots; }
    // Replaces the field of that number, or appends a copy.
    void SetField(const Field& field);
    // SetField for every field of other, when both are the same message.
    void SetFields(const Mesg& other);
    // The field of that number, appended first when missing. A number the
    // profile does not know gives a field that is not valid; all such fields
    // share the number 255, so there is at most one of them.
    Field& GetOrCreateField(std::uint8_t fieldNum);

    // Replaces the developer field of equal definition, or appends a copy.
    void AddDeveloperField(const DeveloperField& field);
    const DeveloperField* GetDeveloperField(std::uint8_t developerDataIndex,
                                            std::uint8_t fieldNum) const;
    const std::vector<DeveloperField>& GetDeveloperFields() const { return developerFields_; }

    // Whether subfield sub of field fieldNum applies to this message: always
    // for MainField and ActiveSubField, otherwise when one of the subfield's
    // reference fields holds its selecting value.
    bool CanSupportSubField(std::uint8_t fieldNum, std::uint16_t sub) const;
    // The same for the subfields of a given field.
    bool CanFieldSupportSubField(const FieldBase* field, std::uint16_t sub) const;
    // The first subfield of the profile field that applies; MainField when
    // none does.
    std::uint16_t GetActiveSubFieldIndex(std::uint8_t fieldNum) const;
    // The same for the field at that position of the field list.
    std::uint16_t GetActiveSubFieldIndexByFieldIndex(std::size_t fieldIndex) const;

    // Typed readings of element index of field fieldNum. The integer readings
    // give the stored bits without scale and offset; the subfield only gates
    // them. A missing field, a missing element or a subfield that does not
    // apply gives the invalid value of the reading.
    std::uint8_t GetFieldENUMValue(std::uint8_t fieldNum, std::uint8_t index = 0,
                                   std::uint16_t sub = MainField) const;
    std::uint8_t GetFieldUINT8Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                                    std::uint16_t sub = MainField) const;
    std::int8_t GetFieldSINT8Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                                   std::uint16_t sub = MainField) const;
    std::uint8_t GetFieldUINT8ZValue(std::uint8_t fieldNum, std::uint8_t index = 0,
                                     std::uint16_t sub = MainField) const;
    std::uint16_t GetFieldUINT16Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                                      std::uint16_t sub = MainField) const;
    std::uint16_t GetFieldUINT16ZValue(std::uint8_t fieldNum, std::uint8_t index = 0,
                                       std::uint16_t sub = MainField) const;
    std::int32_t GetFieldSINT32Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                                     std::uint16_t sub = MainField) const;
    std::uint32_t GetFieldUINT32Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                                      std::uint16_t sub = MainField) const;
    std::uint32_t GetFieldUINT32ZValue(std::uint8_t fieldNum, std::uint8_t index = 0,
                                       std::uint16_t sub = MainField) const;
    // The physical value; ActiveSubField takes scale and offset of the
    // subfield that applies.
    float GetFieldFLOAT32Value(std::uint8_t fieldNum, std::uint8_t index = 0,
                               std::uint16_t sub = MainField) const;
    std::u16string GetFieldSTRINGValue(std::uint8_t fieldNum, std::uint8_t index = 0,
                                       std::uint16_t sub = MainField) const;

    // Typed setters: the integer ones store the value as it is, the float one
    // a physical value through scale and offset. A field that is missing is
    // added only when the value could be stored in it, so a refused value
    // (wrong type, beyond the size limit, a number the profile does not know)
    // leaves no empty field behind.
    void SetFieldENUMValue(std::uint8_t fieldNum, std::uint8_t value, std::uint8_t index = 0,
                           std::uint16_t sub = MainField);
    void SetFieldUINT8Value(std::uint8_t fieldNum, std::uint8_t value, std::uint8_t index = 0,
                            std::uint16_t sub = MainField);
    void SetFieldUINT16Value(std::uint8_t fieldNum, std::uint16_t value, std::uint8_t index = 0,
                             std::uint16_t sub = MainField);
    void SetFieldSINT32Value(std::uint8_t fieldNum, std::int32_t value, std::uint8_t index = 0,
                             std::uint16_t sub = MainField);
    void SetFieldUINT32Value(std::uint8_t fieldNum, std::uint32_t value, std::uint8_t index = 0,
                             std::uint16_t sub = MainField);
    void SetFieldFLOAT32Value(std::uint8_t fieldNum, float value, std::uint8_t index = 0,
                              std::uint16_t sub = MainField);
    void SetFieldSTRINGValue(std::uint8_t fieldNum, const std::u16string& text,
                             std::uint8_t index = 0);

    // The data record of this message laid out by definition (by the
    // message's own layout when null): the header byte with the local
    // number, then per field entry the field of that number and per
    // developer entry the developer field, each padded to the entry's size
    // with the invalid value of its type. Returns the bytes written, or 0
    // when a present field has no bytes to write or an entry's type is not
    // a base type; the record is then incomplete and must be thrown away.
    std::size_t Write(std::ostream& out, const MesgDefinition* definition = nullptr) const;

private:
    // The fields of a laid-out message, built once; nothing otherwise.
    void buildFields() const
    {
        if (layout_ != nullptr)
            buildFieldsFromLayout();
    }
    void buildFieldsFromLayout() const;
    // The slot of a present field of a laid-out message, else null.
    const MesgLayout::Slot* presentSlot(std::uint8_t fieldNum) const
    {
        const std::uint8_t slot = layout_->slotOfNum[fieldNum];
        if (slot == MesgLayout::NoSlot || ((present_ >> slot) & 1) == 0)
            return nullptr;
        return &layout_->slots[slot];
    }
    // Element index of field fieldNum read as T, or invalid.
    template <typename T>
    T readInteger(std::uint8_t fieldNum, std::uint8_t index, std::uint16_t sub, T invalid) const;
    bool subFieldApplies(const ProfileSubField* subField) const;
    // The field to read element index of width bytes from, or null.
    const Field* readable(std::uint8_t fieldNum, std::uint8_t index, std::size_t width,
                          std::uint16_t sub) const;
    template <typename Store>
    void store(std::uint8_t fieldNum, Store&& storeInto);

    const ProfileMesg* mesg_ = nullptr;
    std::uint8_t localNum_ = 0;
    // Built from the layout when one is set (then empty until built).
    mutable std::vector<Field> fields_;
    std::vector<DeveloperField> developerFields_;
    mutable std::shared_ptr<const MesgLayout> layout_;
    std::vector<std::uint8_t> area_;
    std::uint64_t present_ = 0;
};

} // namespace fit
