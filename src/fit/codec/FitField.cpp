/*
 * Ties one profile row to the value storage of the base class: name and units are converted from
 * the row on request, and the base type in force is handed down through SetKind. Without a row the
 * field is not valid.
 */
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
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 becomes 0xD83D, 0xDE00. Values above
        // 0x10FFFF are dropped.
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

Field::Field(std::uint16_t mesgNum, std::uint8_t fieldNum)
    : Field(Profile::GetMesg(mesgNum), Profile::GetFieldIndex(mesgNum, fieldNum))
{
}

std::string Field::GetName() const
{
    return field_ != nullptr ? toUtf8(field_->name) : "unknown";
}

std::string Field::GetUnits() const
{
    return field_ != nullptr ? toUtf8(field_->units) : std::string();
}

void Field::SetBaseType(std::uint8_t type)
{
    baseTypeOverride_ = type;
    // Validity still depends on the row alone. Bytes already held are not converted, so declare
    // the type before Read.
    if (type != NoBaseTypeOverride)
        SetKind(type, field_ != nullptr);
    else
        SetKind(field_ != nullptr ? field_->type : BaseType::Unknown, field_ != nullptr);
}

} // namespace fit
