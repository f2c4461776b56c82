#include "fit/mesg/FitFieldDefinition.h"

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

} // namespace fit
