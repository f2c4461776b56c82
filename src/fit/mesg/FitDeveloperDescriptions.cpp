/*
 * Reads the two messages that describe developer data into plain structs, by field number.
 */
#include "fit/mesg/FitDeveloperDescriptions.h"

#include "fit/mesg/FitMesg.h"

namespace fit {

FieldDescription MakeFieldDescription(const Mesg& mesg)
{
    FieldDescription description;
    description.developerDataIndex = mesg.GetFieldUINT8Value(0);
    description.fieldDefinitionNumber = mesg.GetFieldUINT8Value(1);
    // Tested first because the getter returns 0xFF for a missing field, which would replace the
    // default base type.
    if (mesg.HasField(2))
        description.fitBaseTypeId = mesg.GetFieldUINT8Value(2);
    description.fieldName = mesg.GetFieldSTRINGValue(3);
    description.units = mesg.GetFieldSTRINGValue(8);
    return description;
}

DeveloperDataId MakeDeveloperDataId(const Mesg& mesg)
{
    DeveloperDataId developer;
    developer.developerDataIndex = mesg.GetFieldUINT8Value(3);
    // Copied byte by byte over the stored size; without field 1 nothing is appended.
    if (const Field* id = mesg.GetField(1)) {
        for (std::uint8_t i = 0; i < id->GetSize(); ++i)
            developer.applicationId.push_back(id->GetRawByte(i));
    }
    return developer;
}

} // namespace fit
