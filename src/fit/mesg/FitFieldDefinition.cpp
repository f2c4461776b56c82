/*
 * Captures a field's number, size and type as a definition entry and writes that entry out.
 */
#include "fit/mesg/FitFieldDefinition.h"

#include <ostream>

#include "fit/codec/FitFieldBase.h"

namespace fit {

FieldDefinition::FieldDefinition(const FieldBase* field)
{
    if (field == nullptr)
        return;
    num_ = field->GetNum();
    size_ = field->GetSize();
    type_ = field->GetType();
}

std::uint8_t FieldDefinition::Write(std::ostream& out) const
{
    // Single bytes, so the entry has no byte order to observe.
    const char bytes[3] = {static_cast<char>(num_), static_cast<char>(size_),
                           static_cast<char>(type_)};
    out.write(bytes, 3);
    return 3;
}

} // namespace fit
