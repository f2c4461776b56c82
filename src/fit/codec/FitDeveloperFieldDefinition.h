#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fit/codec/FitBaseType.h"

namespace fit {

class DeveloperField;

// What a field_description message says about one developer field.
struct FieldDescription {
    std::uint8_t developerDataIndex = 0xFF;    // field 0
    std::uint8_t fieldDefinitionNumber = 0xFF; // field 1
    std::uint8_t fitBaseTypeId = BaseType::Uint8; // field 2
    std::u16string fieldName;                  // field 3
    std::u16string units;                      // field 8
};

// What the developer_data_id message of a developer says.
struct DeveloperDataId {
    std::uint8_t developerDataIndex = 0xFF;    // field 3
    std::vector<std::uint8_t> applicationId;   // field 1
};

// A developer field's description together with its developer, as a file
// announces them ahead of the data that uses them.
class DeveloperFieldDescription {
public:
    DeveloperFieldDescription(FieldDescription description, DeveloperDataId developer)
        : description_(std::move(description)), developer_(std::move(developer))
    {
    }

    const FieldDescription& GetFieldDescription() const { return description_; }
    const DeveloperDataId& GetDeveloperDataId() const { return developer_; }

private:
    FieldDescription description_;
    DeveloperDataId developer_;
};

// One developer field as a definition record lists it: number, size and
// developer, and once the file described it, its description. A description
// never changes once a file has given it, so every definition, field and
// copy of them shares the one read-only instance instead of copying it: a
// file that repeats a long description in every record costs no more than
// its bytes.
class DeveloperFieldDefinition {
public:
    // A described field; number and developer come from the description.
    DeveloperFieldDefinition(const FieldDescription& description, const DeveloperDataId& developer,
                             std::uint8_t size);
    // The same with descriptions that are already shared; both must be set.
    DeveloperFieldDefinition(std::shared_ptr<const FieldDescription> description,
                             std::shared_ptr<const DeveloperDataId> developer, std::uint8_t size);
    // A field known only by its definition record.
    DeveloperFieldDefinition(std::uint8_t num, std::uint8_t size, std::uint8_t developerDataIndex);
    // The definition of a field, with the size of its present bytes.
    explicit DeveloperFieldDefinition(const DeveloperField& field);

    std::uint8_t GetNum() const { return num_; }
    std::uint8_t GetSize() const { return size_; }
    std::uint8_t GetDeveloperDataIndex() const { return developerDataIndex_; }
    // Both messages are known.
    bool IsDefined() const { return description_ != nullptr && developer_ != nullptr; }
    // The described base type; uint8 until the field is described.
    std::uint8_t GetType() const;
    const FieldDescription* GetFieldDescription() const;
    const DeveloperDataId* GetDeveloperDataId() const;

    // Number and developer identify a field; size and description do not.
    bool operator==(const DeveloperFieldDefinition& other) const
    {
        return num_ == other.num_ && developerDataIndex_ == other.developerDataIndex_;
    }

    // The three bytes of a definition record: number, size, developer.
    std::uint8_t Write(std::ostream& out) const;

private:
    std::uint8_t num_;
    std::uint8_t size_;
    std::uint8_t developerDataIndex_;
    std::shared_ptr<const FieldDescription> description_;
    std::shared_ptr<const DeveloperDataId> developer_;
};

} // namespace fit
