#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitFieldBase.h"
#include "fit/profile/FitProfile.h"

namespace fit {

// A field that the profile describes: a row of a profile message, found by
// field number, possibly with the base type that a file declared for it. A
// field number the profile does not know makes a field that is not valid.
class Field final : public FieldBase {
public:
    static constexpr std::uint8_t NoBaseTypeOverride = 0xFF;

    // The field fieldNum of the message mesgNum.
    Field(std::uint16_t mesgNum, std::uint8_t fieldNum);
    // Row index of a profile message; a null message or an index beyond its
    // rows makes a field that is not valid.
    Field(const ProfileMesg* mesg, std::uint16_t index) : mesg_(mesg), index_(index)
    {
        if (mesg_ == nullptr || index_ >= mesg_->numFields) {
            index_ = Profile::NoFieldIndex;
        } else {
            field_ = &mesg_->fields[index_];
            num_ = field_->num;
            SetKind(field_->type, true);
        }
    }
    // Row fieldIndex of the message at profileIndex of the message table; an
    // index outside the tables makes a field that is not valid.
    static Field FromIndex(std::size_t profileIndex, std::uint16_t fieldIndex)
    {
        return Field(profileIndex < Profile::NumMesgs ? &Profile::Mesgs[profileIndex] : nullptr,
                     fieldIndex);
    }

    // The readings every decoded value goes through are inline.
    std::string GetName() const override;
    std::uint8_t GetType() const override { return KindType(); }
    std::string GetUnits() const override;
    double GetScale() const override { return field_ != nullptr ? field_->scale : 1.0; }
    double GetOffset() const override { return field_ != nullptr ? field_->offset : 0.0; }
    bool IsAccumulated() const override { return field_ != nullptr && field_->isAccumulated; }
    bool IsValid() const override { return KindValid(); }
    std::uint8_t GetNum() const override { return num_; }
    const ProfileSubField* GetSubField(std::uint16_t index) const override
    {
        return index < GetNumSubFields() ? &field_->subFields[index] : nullptr;
    }
    std::uint16_t GetNumSubFields() const override
    {
        return field_ != nullptr ? field_->numSubFields : 0;
    }
    const ProfileComponent* GetComponent(std::uint16_t index) const override
    {
        return index < GetNumComponents() ? &field_->components[index] : nullptr;
    }
    std::uint16_t GetNumComponents() const override
    {
        return field_ != nullptr ? field_->numComponents : 0;
    }

    // The base type a file declared; NoBaseTypeOverride returns to the
    // profile's.
    void SetBaseType(std::uint8_t type);

    const ProfileMesg* GetProfileMesg() const { return mesg_; }
    std::uint16_t GetFieldIndex() const { return index_; }

private:
    const ProfileMesg* mesg_;
    const ProfileField* field_ = nullptr;  // the row, null when not valid
    std::uint16_t index_;
    std::uint8_t num_ = 0xFF;  // the row's, kept for the searches by number
    std::uint8_t baseTypeOverride_ = NoBaseTypeOverride;
};

} // namespace fit
