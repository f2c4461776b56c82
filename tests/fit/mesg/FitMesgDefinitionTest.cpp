/*
 * Checks the definition that describes a message's layout: its numbers, and the number, size and
 * type of each field. A definition is either built from a filled message, whose present values set
 * the sizes, or put together by hand and edited. Normal and developer fields are held in separate
 * lists.
 */
#include "fit/codec/FitBaseType.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgDefinition.h"

#include <gtest/gtest.h>

#include <cstdint>

using fit::DeveloperField;
using fit::DeveloperFieldDefinition;
using fit::FieldDefinition;
using fit::Mesg;
using fit::MesgDefinition;
using fit::Profile;
namespace BaseType = fit::BaseType;

namespace {

TEST(FitMesgDefinition, NewDefinitionHasNoMessage)
{
    MesgDefinition definition;
    EXPECT_EQ(definition.GetNum(), 0xFFFF);
    EXPECT_EQ(definition.GetLocalNum(), 0);
    EXPECT_EQ(definition.GetNumFields(), 0u);
    EXPECT_EQ(definition.GetFieldByIndex(0), nullptr);
    EXPECT_EQ(definition.GetDevFieldByIndex(0), nullptr);

    const FieldDefinition field;
    // The null pointer form must match the default one: number 255, size 0, type 255.
    EXPECT_EQ(field, FieldDefinition(255, 0, 255));
    EXPECT_EQ(FieldDefinition(nullptr), field);
}

TEST(FitMesgDefinition, DescribesAMessageAsItHoldsItsValues)
{
    Mesg course = Mesg::FromIndex(Profile::CourseIndex);
    course.SetLocalNum(5);
    course.SetFieldSTRINGValue(5, u"Route");       // name: 5 characters and the end mark
    course.SetFieldENUMValue(4, 2);                 // sport
    // Writing only the second element makes the field two elements long, hence 2 * 4 = 8 bytes in
    // the definition.
    course.SetFieldUINT32Value(6, 0x10, 1);         // capabilities, second element
    // The arguments are field number, size and developer index. The declared size is 1, but two
    // bytes are stored below.
    DeveloperField developer(DeveloperFieldDefinition(7, 1, 3));
    developer.SetUINT8Value(1);
    developer.SetUINT8Value(2, 1);
    course.AddDeveloperField(developer);

    const MesgDefinition definition(course);
    EXPECT_EQ(definition.GetNum(), 31);
    EXPECT_EQ(definition.GetLocalNum(), 5);
    ASSERT_EQ(definition.GetNumFields(), 3u);
    // The definition follows the order in which the fields were set, 5, 4, 6, and does not sort
    // them by number.
    EXPECT_EQ(*definition.GetFieldByIndex(0), FieldDefinition(5, 6, BaseType::String));
    EXPECT_EQ(*definition.GetFieldByIndex(1), FieldDefinition(4, 1, BaseType::Enum));
    EXPECT_EQ(*definition.GetFieldByIndex(2), FieldDefinition(6, 8, BaseType::Uint32z));
    EXPECT_EQ(definition.GetFieldByIndex(3), nullptr);
    ASSERT_NE(definition.GetField(6), nullptr);
    EXPECT_EQ(definition.GetField(6)->GetSize(), 8);
    EXPECT_EQ(definition.GetField(7), nullptr);

    ASSERT_EQ(definition.GetNumDevFields(), 1u);
    const DeveloperFieldDefinition* dev = definition.GetDevFieldByIndex(0);
    EXPECT_EQ(dev->GetNum(), 7);
    EXPECT_EQ(dev->GetDeveloperDataIndex(), 3);
    EXPECT_EQ(dev->GetSize(), 2) << "the present size, not the declared one";
}

TEST(FitMesgDefinition, EditingAndClearing)
{
    MesgDefinition definition;
    definition.SetNum(20);
    definition.SetLocalNum(15);
    // 16 does not fit the four bits of a local number, so it is refused and 15 stays.
    definition.SetLocalNum(16);
    EXPECT_EQ(definition.GetLocalNum(), 15);

    definition.AddField(FieldDefinition(3, 1, BaseType::Uint8));
    // A repeated number is stored as a second entry, which only its position can reach.
    definition.AddField(FieldDefinition(3, 2, BaseType::Uint16));
    definition.AddDevField(DeveloperFieldDefinition(1, 4, 0));
    EXPECT_EQ(definition.GetField(3)->GetSize(), 1) << "the first entry of a number";
    // The pointer leads into the definition itself, so after the renumbering a lookup of 4 finds
    // this entry.
    definition.GetFieldByIndex(1)->SetNum(4);
    definition.GetFieldByIndex(1)->SetType(BaseType::Sint16);
    definition.GetFieldByIndex(1)->SetSize(4);
    EXPECT_EQ(*definition.GetField(4), FieldDefinition(4, 4, BaseType::Sint16));

    // Both lists are emptied while the message and local numbers stay.
    definition.ClearFields();
    EXPECT_EQ(definition.GetNumFields(), 0u);
    EXPECT_EQ(definition.GetNumDevFields(), 0u);
    EXPECT_EQ(definition.GetNum(), 20);
    EXPECT_EQ(definition.GetLocalNum(), 15);
}

} // namespace
