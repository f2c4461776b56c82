/*
 * Finds rows of the constant profile tables by message number, field number and subfield index.
 * Each lookup builds on the one before it, and a miss is passed on as null or NoFieldIndex. The
 * pointers returned lead into the static tables, so callers must not free them.
 */
#include "fit/profile/FitProfile.h"

namespace fit {

const ProfileMesg* Profile::GetMesg(std::uint16_t mesgNum)
{
    for (const ProfileMesg& mesg : Mesgs) {
        if (mesg.num == mesgNum)
            return &mesg;
    }
    return nullptr;
}

std::uint16_t Profile::GetFieldIndex(std::uint16_t mesgNum, std::uint8_t fieldNum)
{
    return GetFieldIndex(GetMesg(mesgNum), fieldNum);
}

std::uint16_t Profile::GetFieldIndex(const ProfileMesg* mesg, std::uint8_t fieldNum)
{
    if (mesg == nullptr)
        return NoFieldIndex;
    for (std::uint16_t i = 0; i < mesg->numFields; ++i) {
        if (mesg->fields[i].num == fieldNum)
            return i;
    }
    return NoFieldIndex;
}

const ProfileField* Profile::GetField(std::uint16_t mesgNum, std::uint8_t fieldNum)
{
    std::uint16_t index = GetFieldIndex(mesgNum, fieldNum);
    if (index == NoFieldIndex)
        return nullptr;
    // An index was found, so the message exists and this second scan cannot give null.
    return &GetMesg(mesgNum)->fields[index];
}

const ProfileSubField* Profile::GetSubField(std::uint16_t mesgNum, std::uint8_t fieldNum,
                                            std::uint16_t subFieldIndex)
{
    const ProfileField* field = GetField(mesgNum, fieldNum);
    if (field == nullptr || subFieldIndex >= field->numSubFields)
        return nullptr;
    return &field->subFields[subFieldIndex];
}

} // namespace fit
