/*
 * Answers name, units and number from the held definition. Without a description, name and units
 * come back empty, while the number needs only the definition and is 0xFF without one.
 */
#include "fit/codec/FitDeveloperField.h"

#include "fit/codec/FitText.h"

namespace fit {

std::string DeveloperField::GetName() const
{
    if (!definition_ || !definition_->IsDefined())
        return {};
    return Utf16ToUtf8(definition_->GetFieldDescription()->fieldName);
}

std::uint8_t DeveloperField::GetType() const
{
    return KindType();
}

std::string DeveloperField::GetUnits() const
{
    if (!definition_ || !definition_->IsDefined())
        return {};
    return Utf16ToUtf8(definition_->GetFieldDescription()->units);
}

std::uint8_t DeveloperField::GetNum() const
{
    return definition_ ? definition_->GetNum() : 0xFF;
}

} // namespace fit
