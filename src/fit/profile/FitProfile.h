#pragma once

#include <cstddef>
#include <cstdint>

// The FIT profile 21.78: the constant description of every message the FIT
// protocol library can read or write. The tables are static data (generated
// into FitProfileTables.cpp by tools/fit/make_fit_profile.py), complete before
// main() runs and never changed afterwards, so any number of threads may read
// them without a lock. Rows refer to their arrays by pointer; message and field
// objects keep pointers to these rows instead of copies.
//
// A stored value v stands for v / scale - offset, for fields, subfields and
// components alike.

namespace fit {

// FIT base type codes that occur in the tables.
namespace BaseType {
inline constexpr std::uint8_t Enum = 0x00;
inline constexpr std::uint8_t Sint8 = 0x01;
inline constexpr std::uint8_t Uint8 = 0x02;
inline constexpr std::uint8_t Sint16 = 0x83;
inline constexpr std::uint8_t Uint16 = 0x84;
inline constexpr std::uint8_t Sint32 = 0x85;
inline constexpr std::uint8_t Uint32 = 0x86;
inline constexpr std::uint8_t String = 0x07;
inline constexpr std::uint8_t Float32 = 0x88;
inline constexpr std::uint8_t Uint8z = 0x0A;
inline constexpr std::uint8_t Uint16z = 0x8B;
inline constexpr std::uint8_t Uint32z = 0x8C;
inline constexpr std::uint8_t Byte = 0x0D;
} // namespace BaseType

// One bit group of a field that packs the values of other fields. The
// components of a field are taken in row order from the least significant bit
// upward.
struct ProfileComponent {
    double scale;
    double offset;
    std::uint8_t num;   // target field in the same message
    std::uint8_t bits;  // width of the group
    bool accumulate;    // wrapping counter added to a running total of the target
};

// One selector of a subfield: it applies when the field refFieldNum of the
// same message holds refFieldValue.
struct ProfileSubFieldMap {
    std::uint32_t refFieldValue;
    std::uint8_t refFieldNum;
};

// An alternative reading of a field, chosen when any one of its maps matches.
// It is stored under the number of its main field.
struct ProfileSubField {
    const ProfileSubFieldMap* maps;       // numMaps rows, at least one
    const ProfileComponent* components;   // null when numComponents is 0
    const wchar_t* name;
    const wchar_t* units;                 // empty when the subfield has no unit
    double scale;
    double offset;
    std::uint16_t numMaps;
    std::uint16_t numComponents;
    std::uint8_t type;                    // base type code
};

struct ProfileField {
    const ProfileComponent* components;   // null when numComponents is 0
    const ProfileSubField* subFields;     // null when numSubFields is 0
    const wchar_t* name;
    const wchar_t* units;                 // empty when the field has no unit
    double scale;
    double offset;
    std::uint16_t numComponents;
    std::uint16_t numSubFields;
    std::uint8_t num;                     // field definition number
    std::uint8_t type;                    // base type code
    bool isAccumulated;                   // fed by an accumulating component
    std::uint32_t profileType;            // the field's type in the profile's type list
};

struct ProfileMesg {
    const ProfileField* fields;           // numFields rows; null for a message without fields
    const wchar_t* name;
    std::uint16_t num;                    // global message number
    std::uint16_t numFields;
};

class Profile {
public:
    // The profile version as a file header carries it: 21.78.
    static constexpr std::uint16_t Version = 2178;
    static constexpr std::size_t NumMesgs = 89;
    // GetFieldIndex when the message or the field is not in the table.
    static constexpr std::uint16_t NoFieldIndex = 0xFFFF;

    // The message table. The index of a row is part of the interface: the
    // course export creates its messages by it.
    static const ProfileMesg Mesgs[NumMesgs];

    // Indexes of the rows that are created by index.
    enum MesgIndex : std::uint16_t {
        FileIdIndex = 0,
        LapIndex = 30,
        RecordIndex = 32,
        EventIndex = 33,
        FieldDescriptionIndex = 58,
        DeveloperDataIdIndex = 59,
        CourseIndex = 60,
    };

    // Every lookup is a linear scan in table order; the first match wins.
    // The row with that global message number, or null.
    static const ProfileMesg* GetMesg(std::uint16_t mesgNum);
    // The index of the field row within its message, or NoFieldIndex.
    static std::uint16_t GetFieldIndex(std::uint16_t mesgNum, std::uint8_t fieldNum);
    // The same within a message already found (null gives NoFieldIndex).
    static std::uint16_t GetFieldIndex(const ProfileMesg* mesg, std::uint8_t fieldNum);
    // The field row, or null.
    static const ProfileField* GetField(std::uint16_t mesgNum, std::uint8_t fieldNum);
    // Subfield subFieldIndex of the field, or null when the message or field
    // is unknown or the index is not below the field's numSubFields.
    static const ProfileSubField* GetSubField(std::uint16_t mesgNum, std::uint8_t fieldNum,
                                              std::uint16_t subFieldIndex);
};

} // namespace fit
