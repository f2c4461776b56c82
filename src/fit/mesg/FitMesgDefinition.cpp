/*
 * Turns a message into a list of sized field entries, compares two such layouts and writes one as
 * a FIT definition record. The constructor makes the entries once, so fields added to the message
 * later get none. Supports matches the entries of two layouts through the lookup by number.
 */
#include "fit/mesg/FitMesgDefinition.h"

#include <ostream>
#include <utility>

#include "fit/mesg/FitMesg.h"

namespace fit {

MesgDefinition::MesgDefinition(const Mesg& mesg)
    : num_(mesg.GetNum()), localNum_(mesg.GetLocalNum())
{
    // For a laid-out message this call builds the fields, so the count already fits the list
    // walked below.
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
    // as_const selects the const overload; without it this method would call itself without end.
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

bool MesgDefinition::Supports(const MesgDefinition& other) const
{
    if (other.num_ != num_ || other.localNum_ != localNum_)
        return false;
    for (const FieldDefinition& field : other.fields_) {
        // When a number is repeated here, only its first entry counts. An own size of 4 covers a
        // 2, but not the reverse.
        const FieldDefinition* own = GetField(field.GetNum());
        if (own == nullptr || own->GetSize() < field.GetSize())
            return false;
    }
    return true;
}

std::size_t MesgDefinition::Write(std::ostream& out) const
{
    const bool developer = !devFields_.empty();
    // Local number 3 gives 0x43, or 0x63 with developer entries. The second zero byte marks
    // little-endian order, so the message number must go low byte first.
    const char head[6] = {static_cast<char>(0x40 | (developer ? 0x20 : 0) | (localNum_ & 0x0F)),
                          0,
                          0,
                          static_cast<char>(num_ & 0xFF),
                          static_cast<char>(num_ >> 8),
                          static_cast<char>(fields_.size())};
    out.write(head, sizeof head);
    std::size_t count = sizeof head;
    for (const FieldDefinition& field : fields_)
        count += field.Write(out);
    // A reader expects this count byte only when bit 0x20 is set in the header byte.
    if (developer) {
        out.put(static_cast<char>(devFields_.size()));
        ++count;
        for (const DeveloperFieldDefinition& field : devFields_)
            count += field.Write(out);
    }
    return count;
}

} // namespace fit
