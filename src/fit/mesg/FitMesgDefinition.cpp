#include "fit/mesg/FitMesgDefinition.h"

#include <utility>

#include "fit/mesg/FitMesg.h"

namespace fit {

MesgDefinition::MesgDefinition(const Mesg& mesg)
    : num_(mesg.GetNum()), localNum_(mesg.GetLocalNum())
{
    fields_.reserve(mesg.GetNumFields());
    for (const Field& field : mesg.GetFields())
        fields_.emplace_back(&field);
    devFields_.reserve(mesg.GetDeveloperFields().size());
    for (const DeveloperField& field : mesg.GetDeveloperFields())
        devFields_.emplace_back(field);
}

void MesgDefinition::SetLocalNum(std::uint8_t localNum)
{
    if (localNum <= MaxLocalNum)
        localNum_ = localNum;
}

void MesgDefinition::ClearFields()
{
    fields_.clear();
    devFields_.clear();
}

const FieldDefinition* MesgDefinition::GetField(std::uint8_t num) const
{
    for (const FieldDefinition& field : fields_) {
        if (field.GetNum() == num)
            return &field;
    }
    return nullptr;
}

FieldDefinition* MesgDefinition::GetField(std::uint8_t num)
{
    return const_cast<FieldDefinition*>(std::as_const(*this).GetField(num));
}

const FieldDefinition* MesgDefinition::GetFieldByIndex(std::size_t index) const
{
    return index < fields_.size() ? &fields_[index] : nullptr;
}

FieldDefinition* MesgDefinition::GetFieldByIndex(std::size_t index)
{
    return index < fields_.size() ? &fields_[index] : nullptr;
}

const DeveloperFieldDefinition* MesgDefinition::GetDevFieldByIndex(std::size_t index) const
{
    return index < devFields_.size() ? &devFields_[index] : nullptr;
}

DeveloperFieldDefinition* MesgDefinition::GetDevFieldByIndex(std::size_t index)
{
    return index < devFields_.size() ? &devFields_[index] : nullptr;
}

} // namespace fit
