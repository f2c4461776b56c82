/*
 * Checks how a developer field gets its identity from a definition, which may or may not carry a
 * field description. Without one the field falls back to plain defaults; with one, name, units,
 * base type and number come from the description. The way back is covered too: a definition can be
 * built from a field, compared and written out as three bytes.
 */
#include "fit/codec/FitDeveloperField.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using fit::DeveloperDataId;
using fit::DeveloperField;
using fit::DeveloperFieldDefinition;
using fit::FieldDescription;
namespace BaseType = fit::BaseType;

namespace {

TEST(FitDeveloperField, WithoutDescriptionItIsAnUnnamedUint8)
{
    // The arguments are field number 7, size 1 and developer index 2, the order in which Write
    // puts them out.
    const DeveloperField field(DeveloperFieldDefinition(7, 1, 2));
    EXPECT_TRUE(field.IsValid());
    EXPECT_FALSE(field.GetDefinition()->IsDefined());
    EXPECT_EQ(field.GetType(), BaseType::Uint8);
    EXPECT_EQ(field.GetName(), "");
    EXPECT_EQ(field.GetUnits(), "");
    EXPECT_EQ(field.GetNum(), 7);
    EXPECT_EQ(field.GetScale(), 1.0);
    EXPECT_EQ(field.GetNumSubFields(), 0);
}

TEST(FitDeveloperField, TakesNameUnitsAndTypeFromItsDescription)
{
    FieldDescription description;
    description.developerDataIndex = 1;
    description.fieldDefinitionNumber = 4;
    description.fitBaseTypeId = BaseType::Sint16;
    description.fieldName = u"Leistung \u00FCber Zeit";
    description.units = u"W";
    DeveloperDataId developer;
    developer.developerDataIndex = 1;
    DeveloperField field(DeveloperFieldDefinition(description, developer, 2));
    ASSERT_TRUE(field.GetDefinition()->IsDefined());
    // The literal is split after \xBC because 'b' and 'e' are hex digits and would otherwise join
    // the escape.
    EXPECT_EQ(field.GetName(), "Leistung \xC3\xBC" "ber Zeit");
    EXPECT_EQ(field.GetUnits(), "W");
    EXPECT_EQ(field.GetType(), BaseType::Sint16);
    EXPECT_EQ(field.GetNum(), 4);

    // Setting element 1 of an empty field also creates element 0 as zero. The field then holds two
    // sint16 values, which is why the definition built from it has size 4 and not the 2 given
    // above.
    field.SetFLOAT64Value(-250.0, 1);
    EXPECT_EQ(field.GetFLOAT64Value(1), -250.0);
    EXPECT_EQ(field.GetUINT16Value(0), 0);

    // The definition of a field carries the size of its present bytes.
    const DeveloperFieldDefinition fromField(field);
    EXPECT_EQ(fromField.GetSize(), 4);
    EXPECT_TRUE(fromField.IsDefined());
    EXPECT_EQ(fromField.GetDeveloperDataIndex(), 1);
}

TEST(FitDeveloperField, DefinitionsAreEqualByNumberAndDeveloper)
{
    // The sizes 1 and 4 differ, yet the definitions are equal: only field number and developer
    // index count.
    EXPECT_EQ(DeveloperFieldDefinition(3, 1, 0), DeveloperFieldDefinition(3, 4, 0));
    EXPECT_FALSE(DeveloperFieldDefinition(3, 1, 0) == DeveloperFieldDefinition(3, 1, 1));
    EXPECT_FALSE(DeveloperFieldDefinition(3, 1, 0) == DeveloperFieldDefinition(4, 1, 0));

    std::ostringstream out;
    EXPECT_EQ(DeveloperFieldDefinition(3, 4, 5).Write(out), 3);
    EXPECT_EQ(out.str(), std::string("\x03\x04\x05", 3));
}

} // namespace

namespace {

// A file may repeat a developer field in every record: the fields share the
// description instead of each carrying a copy of its texts.
TEST(FitDeveloperField, CopiesShareTheOneDescription)
{
    auto description = std::make_shared<const FieldDescription>(
        FieldDescription{0, 3, BaseType::Uint16, std::u16string(200, u'x'), u"W"});
    auto developer = std::make_shared<const DeveloperDataId>(DeveloperDataId{0, {}});
    const DeveloperFieldDefinition definition(description, developer, 2);
    const DeveloperField field(definition);
    const DeveloperField copy = field;
    // Compares addresses, not contents: an equal but separate copy of the description would fail
    // here.
    EXPECT_EQ(copy.GetDefinition()->GetFieldDescription(), description.get());
    EXPECT_EQ(copy.GetDefinition()->GetDeveloperDataId(), developer.get());
    EXPECT_EQ(copy.GetDefinition()->GetNum(), 3);
    EXPECT_EQ(copy.GetType(), BaseType::Uint16);
}

} // namespace
