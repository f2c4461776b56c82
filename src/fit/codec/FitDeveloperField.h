/*
 * Presents a field described within the file through the FieldBase interface. The constructor
 * keeps its own copy of the definition and hands the type to the base class, which then answers
 * GetType and IsValid.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fit/codec/FitDeveloperFieldDefinition.h"
#include "fit/codec/FitFieldBase.h"

namespace fit {

// A field that a file describes for itself. Its values are never scaled; its
// name, units and type are those of its description.
class DeveloperField : public FieldBase {
public:
    explicit DeveloperField(const DeveloperFieldDefinition& definition) : definition_(definition)
    {
        // The type is set once, here; a definition that is not IsDefined() gives Uint8.
        SetKind(definition_->GetType(), true);
    }

    std::string GetName() const override;
    std::uint8_t GetType() const override;
    std::string GetUnits() const override;
    double GetScale() const override { return 1.0; }
    double GetOffset() const override { return 0.0; }
    bool IsAccumulated() const override { return false; }
    bool IsValid() const override { return KindValid(); }
    std::uint8_t GetNum() const override;
    // Null for every index, in step with the count of 0 below.
    const ProfileSubField* GetSubField(std::uint16_t) const override { return nullptr; }
    std::uint16_t GetNumSubFields() const override { return 0; }
    const ProfileComponent* GetComponent(std::uint16_t) const override { return nullptr; }
    std::uint16_t GetNumComponents() const override { return 0; }

    const DeveloperFieldDefinition* GetDefinition() const
    {
        // Points into this object, so it must not outlive the field.
        return definition_ ? &*definition_ : nullptr;
    }

private:
    std::optional<DeveloperFieldDefinition> definition_;
};

} // namespace fit
