#include "fit/codec/FitField.h"

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitText.h"

namespace fit {

namespace {

// The profile's texts are plain ASCII names, but keep to UTF-8 regardless.
std::string toUtf8(const wchar_t* text)
{
    std::u16string wide;
    for (; text != nullptr && *text != 0; ++text) {
        const auto cp = static_cast<std::uint32_t>(*text);
        if (cp > 0xFFFF && cp <= 0x10FFFF) {
            wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else if (cp <= 0xFFFF) {
            wide.push_back(static_cast<char16_t>(cp));
        }
    }
    return Utf16ToUtf8(wide);
}

} // namespace

Field::Field(const ProfileMesg* mesg, std::uint16_t index) : mesg_(mesg), index_(index)
{
    if (mesg_ == nullptr || index_ >= mesg_->numFields)
        index_ = Profile::NoFieldIndex;
}

Field::Field(std::uint16_t mesgNum, std::uint8_t fieldNum)
    : Field(Profile::GetMesg(mesgNum), Profile::GetFieldIndex(mesgNum, fieldNum))
{
}

Field Field::FromIndex(std::size_t profileIndex, std::uint16_t fieldIndex)
{
    return Field(profileIndex < Profile::NumMesgs ? &Profile::Mesgs[profileIndex] : nullptr,
                 fieldIndex);
}

const ProfileField* Field::profileField() const
{
    return index_ == Profile::NoFieldIndex ? nullptr : &mesg_->fields[index_];
}

std::string Field::GetName() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? toUtf8(field->name) : "unknown";
}

std::uint8_t Field::GetType() const
{
    if (baseTypeOverride_ != NoBaseTypeOverride)
        return baseTypeOverride_;
    const ProfileField* field = profileField();
    return field != nullptr ? field->type : BaseType::Unknown;
}

std::string Field::GetUnits() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? toUtf8(field->units) : std::string();
}

double Field::GetScale() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? field->scale : 1.0;
}

double Field::GetOffset() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? field->offset : 0.0;
}

bool Field::IsAccumulated() const
{
    const ProfileField* field = profileField();
    return field != nullptr && field->isAccumulated;
}

bool Field::IsValid() const
{
    return index_ != Profile::NoFieldIndex;
}

std::uint8_t Field::GetNum() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? field->num : 0xFF;
}

const ProfileSubField* Field::GetSubField(std::uint16_t index) const
{
    return index < GetNumSubFields() ? &profileField()->subFields[index] : nullptr;
}

std::uint16_t Field::GetNumSubFields() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? field->numSubFields : 0;
}

const ProfileComponent* Field::GetComponent(std::uint16_t index) const
{
    return index < GetNumComponents() ? &profileField()->components[index] : nullptr;
}

std::uint16_t Field::GetNumComponents() const
{
    const ProfileField* field = profileField();
    return field != nullptr ? field->numComponents : 0;
}

void Field::SetBaseType(std::uint8_t type)
{
    baseTypeOverride_ = type;
}

} // namespace fit
