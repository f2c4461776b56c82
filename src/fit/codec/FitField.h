#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fit/codec/FitFieldBase.h"
#include "fit/profile/FitProfile.h"

namespace fit {

// A field that the profile describes: a row of a profile message, found by
// field number, possibly with the base type that a file declared for it. A
// field number the profile does not know makes a field that is not valid.
class Field : public FieldBase {
public:
    static constexpr std::uint8_t NoBaseTypeOverride = 0xFF;

    // The field fieldNum of the message mesgNum.
    Field(std::uint16_t mesgNum, std::uint8_t fieldNum);
    // Row fieldIndex of the message at profileIndex of the message table; an
    // index outside the tables makes a field that is not valid.
    static Field FromIndex(std::size_t profileIndex, std::uint16_t fieldIndex);

    std::string GetName() const override;
    std::uint8_t GetType() const override;
    std::string GetUnits() const override;
    double GetScale() const override;
    double GetOffset() const override;
    bool IsAccumulated() const override;
    bool IsValid() const override;
    std::uint8_t GetNum() const override;
    const ProfileSubField* GetSubField(std::uint16_t index) const override;
    std::uint16_t GetNumSubFields() const override;
    const ProfileComponent* GetComponent(std::uint16_t index) const override;
    std::uint16_t GetNumComponents() const override;

    // The base type a file declared; NoBaseTypeOverride returns to the
    // profile's.
    void SetBaseType(std::uint8_t type);

    const ProfileMesg* GetProfileMesg() const { return mesg_; }
    std::uint16_t GetFieldIndex() const { return index_; }

private:
    Field(const ProfileMesg* mesg, std::uint16_t index);
    const ProfileField* profileField() const;

    const ProfileMesg* mesg_;
    std::uint16_t index_;
    std::uint8_t baseTypeOverride_ = NoBaseTypeOverride;
};

} // namespace fit
