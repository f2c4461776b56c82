#pragma once

#include "fit/codec/FitDeveloperFieldDefinition.h"

namespace fit {

class Mesg;

// What a field_description message (206) says of its developer field: its
// developer, number, base type, name and units. Missing fields keep the
// defaults of FieldDescription.
FieldDescription MakeFieldDescription(const Mesg& mesg);
// What a developer_data_id message (207) says: the developer's index and
// application id.
DeveloperDataId MakeDeveloperDataId(const Mesg& mesg);

} // namespace fit
