#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "fit/codec/FitDeveloperFieldDefinition.h"
#include "fit/mesg/FitFieldDefinition.h"

namespace fit {

class Mesg;

// The layout of a message in a file, as a definition record gives it: the
// global and local message numbers, the field entries and the developer
// field entries, each list in record order.
class MesgDefinition {
public:
    static constexpr std::uint16_t NoMesgNum = 0xFFFF;
    static constexpr std::uint8_t MaxLocalNum = 15;

    // No message yet: number NoMesgNum, local number 0, no entries.
    MesgDefinition() = default;
    // The layout of a message as it is now: one entry per field in field
    // order and one per developer field, each with its present size.
    explicit MesgDefinition(const Mesg& mesg);

    std::uint16_t GetNum() const { return num_; }
    void SetNum(std::uint16_t num) { num_ = num; }
    std::uint8_t GetLocalNum() const { return localNum_; }
    // Refused (nothing changes) above MaxLocalNum.
    void SetLocalNum(std::uint8_t localNum);

    void AddField(const FieldDefinition& field) { fields_.push_back(field); }
    void AddDevField(const DeveloperFieldDefinition& field) { devFields_.push_back(field); }
    // Empties both lists; the numbers stay.
    void ClearFields();

    std::size_t GetNumFields() const { return fields_.size(); }
    std::size_t GetNumDevFields() const { return devFields_.size(); }
    // The first entry of that field number, or null.
    const FieldDefinition* GetField(std::uint8_t num) const;
    FieldDefinition* GetField(std::uint8_t num);
    const FieldDefinition* GetFieldByIndex(std::size_t index) const;
    FieldDefinition* GetFieldByIndex(std::size_t index);
    const DeveloperFieldDefinition* GetDevFieldByIndex(std::size_t index) const;
    DeveloperFieldDefinition* GetDevFieldByIndex(std::size_t index);
    const std::vector<FieldDefinition>& GetFields() const { return fields_; }
    const std::vector<DeveloperFieldDefinition>& GetDevFields() const { return devFields_; }

    // Whether a message of the layout other can be written with this
    // definition: same global and local numbers, and every field entry of
    // other has an entry here of that number at least as large. Developer
    // entries are not compared.
    bool Supports(const MesgDefinition& other) const;

    // The definition record (little-endian); returns the bytes written.
    std::size_t Write(std::ostream& out) const;

private:
    std::uint16_t num_ = NoMesgNum;
    std::uint8_t localNum_ = 0;
    std::vector<FieldDefinition> fields_;
    std::vector<DeveloperFieldDefinition> devFields_;
};

} // namespace fit
