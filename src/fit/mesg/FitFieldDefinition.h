#pragma once

#include <cstdint>
#include <iosfwd>

#include "fit/codec/FitBaseType.h"

namespace fit {

class FieldBase;

// One field entry of a definition record: number, size in bytes, base type.
class FieldDefinition {
public:
    FieldDefinition() = default;
    FieldDefinition(std::uint8_t num, std::uint8_t size, std::uint8_t type)
        : num_(num), size_(size), type_(type)
    {
    }
    // The entry that describes a field as it holds its values now; the
    // default entry without a field.
    explicit FieldDefinition(const FieldBase* field);

    std::uint8_t GetNum() const { return num_; }
    std::uint8_t GetSize() const { return size_; }
    std::uint8_t GetType() const { return type_; }
    void SetNum(std::uint8_t num) { num_ = num; }
    void SetSize(std::uint8_t size) { size_ = size; }
    void SetType(std::uint8_t type) { type_ = type; }

    bool operator==(const FieldDefinition&) const = default;

    // The three bytes of a definition record: number, size, base type.
    std::uint8_t Write(std::ostream& out) const;

private:
    std::uint8_t num_ = 0xFF;
    std::uint8_t size_ = 0;
    std::uint8_t type_ = BaseType::Unknown;
};

} // namespace fit
