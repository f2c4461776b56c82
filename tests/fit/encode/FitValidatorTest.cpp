/*
 * Checks which messages and definitions a protocol version lets through. Each case builds a record
 * message with one notable field and puts it to a validator for version 1.0 and one for 2.0. The
 * message is asked about directly and mostly also as a definition made from it, since the two go
 * through different methods and should agree.
 */
#include "fit/encode/FitValidator.h"

#include <gtest/gtest.h>

#include "fit/codec/FitBaseType.h"
#include "fit/codec/FitProtocol.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgDefinition.h"

namespace {

// A message with one field of that base type (a profile field given another
// type, as a file may declare it).
fit::Mesg WithFieldOfType(std::uint8_t type)
{
    fit::Mesg mesg(20);
    fit::Field field(20, 3);
    field.SetBaseType(type);
    field.SetRawValue(1);
    mesg.AddField(field);
    return mesg;
}

TEST(FitValidator, KnowsWhichBaseTypesProtocolOneAllows)
{
    struct Case {
        std::uint8_t type;
        bool v1;
    };
    // The 64-bit integers are what version 1.0 lacks. Float64 is just as wide and still allowed,
    // so the size of a type does not decide.
    const Case cases[] = {
        {fit::BaseType::Uint8, true},   {fit::BaseType::String, true},
        {fit::BaseType::Float64, true}, {fit::BaseType::Byte, true},
        {fit::BaseType::Sint64, false}, {fit::BaseType::Uint64, false},
        {fit::BaseType::Uint64z, false},
    };
    fit::ProtocolValidator v1(fit::FitProtocolV1);
    fit::ProtocolValidator v2(fit::FitProtocolV2);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const fit::Mesg mesg = WithFieldOfType(c.type);
        EXPECT_EQ(v1.ValidateMesg(mesg), c.v1);
        EXPECT_EQ(v1.ValidateMesgDefn(fit::MesgDefinition(mesg)), c.v1);
        EXPECT_TRUE(v2.ValidateMesg(mesg));
        EXPECT_TRUE(v2.ValidateMesgDefn(fit::MesgDefinition(mesg)));
    }
}

TEST(FitValidator, ProtocolOneRefusesDeveloperDataAndUnknownFields)
{
    fit::Mesg developer(20);
    developer.AddDeveloperField(fit::DeveloperField(fit::DeveloperFieldDefinition(0, 1, 0)));
    fit::Mesg unknown(20);
    // Number 200 is not a field of the record message in the profile.
    fit::Field field(20, 200);
    field.SetRawValue(1);
    unknown.AddField(field);

    // Used directly here, while the test above reaches the 1.0 rules through ProtocolValidator.
    fit::V1Validator v1;
    fit::ProtocolValidator v2(fit::FitProtocolV2);
    for (const fit::Mesg* mesg : {&developer, &unknown}) {
        EXPECT_FALSE(v1.ValidateMesg(*mesg));
        EXPECT_FALSE(v1.ValidateMesgDefn(fit::MesgDefinition(*mesg)));
        EXPECT_TRUE(v2.ValidateMesg(*mesg));
    }
}

} // namespace
