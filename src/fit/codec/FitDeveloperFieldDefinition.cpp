/*
 * Holds what a message definition says of one developer field: number, size and developer index,
 * plus the shared description and developer id when known. Without these the three numbers can
 * still be written, and the type falls back to Uint8.
 */
#include "fit/codec/FitDeveloperFieldDefinition.h"

#include "fit/codec/FitDeveloperField.h"

#include <ostream>
#include <utility>

namespace fit {

DeveloperFieldDefinition::DeveloperFieldDefinition(const FieldDescription& description,
                                                   const DeveloperDataId& developer,
                                                   std::uint8_t size)
    : DeveloperFieldDefinition(std::make_shared<const FieldDescription>(description),
                               std::make_shared<const DeveloperDataId>(developer), size)
{
}

// The description must not be null, since it is read here. Members initialise in the order the
// class declares them, so description_ has to come after the two that read the parameter, or they
// would read a moved-from pointer.
DeveloperFieldDefinition::DeveloperFieldDefinition(
    std::shared_ptr<const FieldDescription> description,
    std::shared_ptr<const DeveloperDataId> developer, std::uint8_t size)
    : num_(description->fieldDefinitionNumber), size_(size),
      developerDataIndex_(description->developerDataIndex), description_(std::move(description)),
      developer_(std::move(developer))
{
}

DeveloperFieldDefinition::DeveloperFieldDefinition(std::uint8_t num, std::uint8_t size,
                                                   std::uint8_t developerDataIndex)
    : num_(num), size_(size), developerDataIndex_(developerDataIndex)
{
}

// A field without a definition gets the placeholder 0xFF, 0, 0xFF.
DeveloperFieldDefinition::DeveloperFieldDefinition(const DeveloperField& field)
    : DeveloperFieldDefinition(field.GetDefinition() != nullptr
                                   ? *field.GetDefinition()
                                   : DeveloperFieldDefinition(0xFF, 0, 0xFF))
{
    // Replaces the copied size with the one the field itself reports.
    size_ = field.GetSize();
}

std::uint8_t DeveloperFieldDefinition::GetType() const
{
    return IsDefined() ? description_->fitBaseTypeId : BaseType::Uint8;
}

const FieldDescription* DeveloperFieldDefinition::GetFieldDescription() const
{
    return description_.get();
}

const DeveloperDataId* DeveloperFieldDefinition::GetDeveloperDataId() const
{
    return developer_.get();
}

std::uint8_t DeveloperFieldDefinition::Write(std::ostream& out) const
{
    // The order is fixed: number, size, developer index. The type is not among them, so a reader
    // has to take it from the description.
    const char bytes[3] = {static_cast<char>(num_), static_cast<char>(size_),
                           static_cast<char>(developerDataIndex_)};
    out.write(bytes, 3);
    return 3;
}

} // namespace fit
