/*
 * Checks the generic FIT message: a set of fields bound to one profile message, which supplies
 * their types, scales and subfields. Values go in and out through typed accessors that take a
 * field number, an element index and a subfield choice; readings that cannot be met give an
 * invalid value and setters that cannot be met change nothing. Which subfield is active depends on
 * the value of another field in the same message, so many tests set that reference field first.
 * The last test reaches a message through an event interface.
 */
#include "fit/codec/FitBaseType.h"
#include "fit/mesg/FitMesg.h"
#include "fit/mesg/FitMesgWithEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using fit::DeveloperField;
using fit::DeveloperFieldDefinition;
using fit::Field;
using fit::Mesg;
using fit::Profile;
namespace BaseType = fit::BaseType;

namespace {

// These two are subfield choices rather than field numbers: the first reads a field by its own
// scale, the second by whichever subfield applies at that moment.
constexpr std::uint16_t kMain = Mesg::MainField;
constexpr std::uint16_t kActive = Mesg::ActiveSubField;

// record (20): altitude uint16 scale 5 offset 500, heart rate uint8,
// position_lat sint32.
constexpr std::uint8_t kAltitude = 2;
constexpr std::uint8_t kHeartRate = 3;
constexpr std::uint8_t kPositionLat = 0;
// event (21): event enum, event type enum, data uint32 with subfields chosen
// by event: 0 timer_trigger, 1 course_point_index (event 10), 2
// battery_level (event 11, scale 1000).
constexpr std::uint8_t kEvent = 0;
constexpr std::uint8_t kEventData = 3;
// file_id (0): manufacturer uint16, product uint16 with subfields 0
// favero_product (manufacturer 263) and 1 garmin_product (manufacturer 1,
// 15, 13 or 89).
constexpr std::uint8_t kManufacturer = 1;
constexpr std::uint8_t kProduct = 2;

// Gives a new message without fields, so the tests can count from zero.
Mesg record()
{
    return Mesg::FromIndex(Profile::RecordIndex);
}

// The event field takes position 0 and selects the subfield of the data field, which the caller
// still has to set.
Mesg eventWith(std::uint8_t event)
{
    Mesg mesg = Mesg::FromIndex(Profile::EventIndex);
    mesg.SetFieldENUMValue(kEvent, event);
    return mesg;
}

TEST(FitMesg, IsBoundToItsProfileMessage)
{
    struct Case {
        const char* what;
        Mesg mesg;
        std::uint16_t num;
    };
    // A profile index is a place in the table, while the constructor takes a message number.
    // Whatever the profile lacks ends up as 0xFFFF, the same as an empty message.
    const Case cases[] = {
        {"record by index", record(), 20},
        {"record by number", Mesg(20), 20},
        {"course by index", Mesg::FromIndex(Profile::CourseIndex), 31},
        {"unknown number", Mesg(0xFFF0), 0xFFFF},
        {"index past the table", Mesg::FromIndex(Profile::NumMesgs), 0xFFFF},
        {"empty", Mesg(), 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.mesg.GetNum(), c.num);
        EXPECT_EQ(c.mesg.GetLocalNum(), 0);
        EXPECT_EQ(c.mesg.GetNumFields(), 0u);
        EXPECT_EQ(c.mesg.GetFieldByIndex(0), nullptr);
    }
}

TEST(FitMesg, LocalNumberStaysBelowSixteen)
{
    struct Case {
        std::uint8_t set;
        std::uint8_t expected;
    };
    // Too large a number is refused, not cut to four bits: a mask would turn 16 into 0 and 255
    // into 15, yet the 7 set before stays.
    for (const Case c : {Case{15, 15}, Case{16, 7}, Case{255, 7}, Case{0, 0}}) {
        Mesg mesg = record();
        mesg.SetLocalNum(7);
        mesg.SetLocalNum(c.set);
        EXPECT_EQ(mesg.GetLocalNum(), c.expected) << int(c.set);
    }
}

// Every reading of a field that cannot supply it gives the reading's own
// invalid value, whatever the field's type.
TEST(FitMesg, ReadingsThatCannotBeSuppliedGiveTheirInvalidValue)
{
    // Each reading is widened to 64 signed bits, so 0xFFFFFFFF stays positive and signed and
    // unsigned types can share one table. The arguments are field, element and subfield.
    struct Reading {
        const char* name;
        std::function<std::int64_t(const Mesg&, std::uint8_t, std::uint8_t, std::uint16_t)> read;
        std::int64_t invalid;
    };
    // The types ending in Z use 0 as their invalid value, the other unsigned ones use all ones,
    // and the signed ones their largest number.
    const std::vector<Reading> readings = {
        {"ENUM", [](auto& m, auto f, auto i, auto s) { return m.GetFieldENUMValue(f, i, s); }, 0xFF},
        {"UINT8", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT8Value(f, i, s); }, 0xFF},
        {"SINT8", [](auto& m, auto f, auto i, auto s) { return m.GetFieldSINT8Value(f, i, s); }, 0x7F},
        {"UINT8Z", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT8ZValue(f, i, s); }, 0},
        {"UINT16", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT16Value(f, i, s); },
         0xFFFF},
        {"UINT16Z", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT16ZValue(f, i, s); },
         0},
        {"SINT32", [](auto& m, auto f, auto i, auto s) { return m.GetFieldSINT32Value(f, i, s); },
         0x7FFFFFFF},
        {"UINT32", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT32Value(f, i, s); },
         0xFFFFFFFF},
        {"UINT32Z", [](auto& m, auto f, auto i, auto s) { return m.GetFieldUINT32ZValue(f, i, s); },
         0},
    };
    // An event whose data holds one uint32 element; event 0 selects the
    // timer_trigger subfield (0), not battery_level (2).
    Mesg event = eventWith(0);
    // The stored 0 is a valid uint32, so a reading that wrongly got through would show 0 where
    // 0xFF or the like is expected.
    event.SetFieldUINT32Value(kEventData, 0);
    struct Case {
        const char* what;
        std::uint8_t field;
        std::uint8_t index;
        std::uint16_t sub;
    };
    // The field is absent in the first two cases. In the others it is present, but the element or
    // the subfield asked for is not available.
    const Case cases[] = {
        {"missing field", 7, 0, kMain},
        {"missing field, active subfield", 7, 0, kActive},
        {"second element of a single value", kEventData, 1, kMain},
        {"element past the field's size limit", kEventData, 255, kMain},
        {"subfield that does not apply", kEventData, 0, 2},
        {"subfield index beyond the profile's", kEventData, 0, 40},
    };
    for (const Case& c : cases) {
        for (const Reading& r : readings) {
            SCOPED_TRACE(std::string(c.what) + " read as " + r.name);
            EXPECT_EQ(r.read(event, c.field, c.index, c.sub), r.invalid);
        }
        // FIT's invalid float32 has all bits set, which makes it a NaN. That never equals itself,
        // so a predicate is needed here and not a comparison.
        EXPECT_TRUE(fit::IsFloat32Invalid(event.GetFieldFLOAT32Value(c.field, c.index, c.sub)))
            << c.what;
        EXPECT_EQ(event.GetFieldSTRINGValue(c.field, c.index, c.sub), u"") << c.what;
    }
    // The same field read through a subfield that applies.
    EXPECT_EQ(event.GetFieldUINT32Value(kEventData, 0, 0), 0u);
    // Event 0 makes subfield 0 the active one, so this reads the same element as the line above.
    EXPECT_EQ(event.GetFieldUINT32ZValue(kEventData, 0, kActive), 0u);
}

TEST(FitMesg, IntegerSettersStoreRawBitsAndTheFloatSetterAPhysicalValue)
{
    Mesg mesg = record();
    mesg.SetFieldSINT32Value(kPositionLat, -123456789);
    mesg.SetFieldUINT8Value(kHeartRate, 140);
    // Writing element 1 makes the field longer and leaves element 0 as it was.
    mesg.SetFieldUINT8Value(kHeartRate, 141, 1);
    mesg.SetFieldFLOAT32Value(kAltitude, 100.0f);

    EXPECT_EQ(mesg.GetFieldSINT32Value(kPositionLat), -123456789);
    // The same four bytes read without a sign: 2^32 - 123456789 is 0xF8A432EB.
    EXPECT_EQ(mesg.GetFieldUINT32Value(kPositionLat), 0xF8A432EBu);
    EXPECT_EQ(mesg.GetFieldUINT8Value(kHeartRate, 0), 140);
    EXPECT_EQ(mesg.GetFieldUINT8Value(kHeartRate, 1), 141);
    // (100 + 500) * 5
    EXPECT_EQ(mesg.GetFieldUINT16Value(kAltitude), 3000);
    EXPECT_FLOAT_EQ(mesg.GetFieldFLOAT32Value(kAltitude), 100.0f);
    // The integer setters do not scale: raw 3100 is 120 m.
    mesg.SetFieldUINT16Value(kAltitude, 3100);
    // 3100 / 5 - 500 = 120, so the float reading still applies scale and offset to a raw value.
    EXPECT_FLOAT_EQ(mesg.GetFieldFLOAT32Value(kAltitude), 120.0f);

    // Fields keep the order in which they were first set.
    ASSERT_EQ(mesg.GetNumFields(), 3u);
    EXPECT_EQ(mesg.GetFieldByIndex(0)->GetNum(), kPositionLat);
    EXPECT_EQ(mesg.GetFieldByIndex(1)->GetNum(), kHeartRate);
    EXPECT_EQ(mesg.GetFieldByIndex(2)->GetNum(), kAltitude);
}

TEST(FitMesg, StringFieldRoundTrip)
{
    constexpr std::uint8_t kName = 5;
    Mesg course = Mesg::FromIndex(Profile::CourseIndex);
    course.SetFieldSTRINGValue(kName, u"Rundweg \u00FCber den Gr\u00E4t");
    // A string field can hold several texts; adding the second must not disturb the first.
    course.SetFieldSTRINGValue(kName, u"zweiter", 1);
    EXPECT_EQ(course.GetFieldSTRINGValue(kName), u"Rundweg \u00FCber den Gr\u00E4t");
    EXPECT_EQ(course.GetFieldSTRINGValue(kName, 1), u"zweiter");
    EXPECT_EQ(course.GetFieldSTRINGValue(kName, 2), u"");
}

// A setter that stores nothing must not leave an empty field: an encoder
// would otherwise meet a present field without bytes.
TEST(FitMesg, RefusedValuesLeaveNoFieldBehind)
{
    // Each case brings its own message, because some need a reference field or an unknown message
    // number.
    struct Case {
        const char* what;
        std::function<void(Mesg&)> set;
        Mesg mesg;
    };
    // Element 100 of a 4-byte field would end at byte 404, more than a one-byte field size can
    // state. Event 0 selects subfield 0 and event 11 selects subfield 2, so the subfields 2 and 1
    // asked for here do not apply.
    const Case cases[] = {
        {"text into a number field",
         [](Mesg& m) { m.SetFieldSTRINGValue(kHeartRate, u"140"); }, record()},
        {"element past the size limit",
         [](Mesg& m) { m.SetFieldUINT32Value(kPositionLat, 1, 100); }, record()},
        {"field the profile does not know",
         [](Mesg& m) { m.SetFieldUINT8Value(200, 1); }, record()},
        {"message the profile does not know",
         [](Mesg& m) { m.SetFieldUINT8Value(kHeartRate, 1); }, Mesg(0xFFF0)},
        {"subfield that does not apply",
         [](Mesg& m) { m.SetFieldUINT32Value(kEventData, 5, 0, 2); }, eventWith(0)},
        {"float through a subfield that does not apply",
         [](Mesg& m) { m.SetFieldFLOAT32Value(kEventData, 3.7f, 0, 1); }, eventWith(11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesg mesg = c.mesg;
        // The event messages already hold their reference field and start at 1, the others at 0,
        // so the count is compared with its own start.
        const std::size_t before = mesg.GetNumFields();
        c.set(mesg);
        EXPECT_EQ(mesg.GetNumFields(), before);
    }

    // A value refused for an existing field leaves its value alone.
    Mesg mesg = record();
    mesg.SetFieldUINT8Value(kHeartRate, 140);
    mesg.SetFieldSTRINGValue(kHeartRate, u"x");
    // Element 255 of a one-byte type would need 256 bytes, so the field must stay one byte long.
    mesg.SetFieldUINT8Value(kHeartRate, 1, 255);
    EXPECT_EQ(mesg.GetField(kHeartRate)->GetSize(), 1);
    EXPECT_EQ(mesg.GetFieldUINT8Value(kHeartRate), 140);
}

TEST(FitMesg, AddFieldKeepsTheFirstAndSetFieldTheLast)
{
    // A field is made from a message number and a field number, which give it its profile type
    // before it joins a message.
    Field first(20, kHeartRate);
    first.SetUINT8Value(100);
    Field second(20, kHeartRate);
    second.SetUINT8Value(150);
    second.SetUINT8Value(151, 1);

    Mesg mesg = record();
    mesg.AddField(first);
    // The message already has this number, so the whole second field is dropped and its values are
    // not merged in.
    mesg.AddField(second);
    EXPECT_EQ(mesg.GetNumFields(), 1u);
    EXPECT_EQ(mesg.GetFieldUINT8Value(kHeartRate), 100);

    // With altitude placed behind the heart rate, a replacement that removed and appended the
    // field would show up as a changed position.
    mesg.SetFieldFLOAT32Value(kAltitude, 10.0f);
    mesg.SetField(second);
    ASSERT_EQ(mesg.GetNumFields(), 2u);
    EXPECT_EQ(mesg.GetFieldByIndex(0)->GetNum(), kHeartRate) << "replaced in place";
    EXPECT_EQ(mesg.GetFieldUINT8Value(kHeartRate, 1), 151);
    EXPECT_TRUE(mesg.HasField(kAltitude));
    EXPECT_FALSE(mesg.HasField(kPositionLat));

    // SetField takes over the declared base type too.
    Field overridden(20, kHeartRate);
    // The profile gives the heart rate one byte, and 0x1234 needs two. If SetField copied only
    // values and kept the old type, this number could not survive.
    overridden.SetBaseType(BaseType::Uint16);
    overridden.SetUINT16Value(0x1234);
    mesg.SetField(overridden);
    EXPECT_EQ(mesg.GetField(kHeartRate)->GetType(), BaseType::Uint16);
    EXPECT_EQ(mesg.GetFieldUINT16Value(kHeartRate), 0x1234);
}

TEST(FitMesg, SetFieldsMergesOnlyTheSameMessage)
{
    Mesg buffered = record();
    buffered.SetFieldUINT8Value(kHeartRate, 100);
    buffered.SetFieldFLOAT32Value(kAltitude, 10.0f);

    Mesg incoming = record();
    incoming.SetFieldSINT32Value(kPositionLat, 42);
    incoming.SetFieldUINT8Value(kHeartRate, 120);
    // A shared number takes the incoming value, a number only the buffer has stays, and a new one
    // goes to the end.
    buffered.SetFields(incoming);
    ASSERT_EQ(buffered.GetNumFields(), 3u);
    EXPECT_EQ(buffered.GetFieldUINT8Value(kHeartRate), 120);
    EXPECT_FLOAT_EQ(buffered.GetFieldFLOAT32Value(kAltitude), 10.0f);
    EXPECT_EQ(buffered.GetFieldByIndex(2)->GetNum(), kPositionLat);

    // Field 3 exists in both messages but means something else in a lap, so the merge must compare
    // message numbers before it touches any field.
    Mesg lap = Mesg::FromIndex(Profile::LapIndex);
    lap.SetFieldUINT8Value(kHeartRate, 1);
    buffered.SetFields(lap);
    EXPECT_EQ(buffered.GetFieldUINT8Value(kHeartRate), 120);
    EXPECT_EQ(buffered.GetNumFields(), 3u);

    // Here the source is also the target; the merge must not add or lose fields while it walks its
    // own list.
    buffered.SetFields(buffered);
    EXPECT_EQ(buffered.GetNumFields(), 3u);
}

TEST(FitMesg, GetOrCreateFieldAppendsOnceAndKeepsUnknownNumbersApart)
{
    Mesg mesg = record();
    Field& altitude = mesg.GetOrCreateField(kAltitude);
    EXPECT_TRUE(altitude.IsValid());
    // The reference leads into the message, so the value written here is found by the next lookup.
    altitude.SetUINT16Value(3000);
    EXPECT_EQ(mesg.GetOrCreateField(kAltitude).GetUINT16Value(), 3000);
    EXPECT_EQ(mesg.GetNumFields(), 1u);

    // Numbers the profile does not know all give a field that is not valid;
    // they share one so that no number appears twice.
    EXPECT_FALSE(mesg.GetOrCreateField(200).IsValid());
    EXPECT_FALSE(mesg.GetOrCreateField(201).IsValid());
    // One field is altitude, the other is the single invalid field that 200 and 201 share.
    EXPECT_EQ(mesg.GetNumFields(), 2u);
    EXPECT_FALSE(mesg.HasField(200));

    // Number 2 is altitude only in a record; without a profile message it is as unknown as 200.
    Mesg unknown(0xFFF0);
    EXPECT_FALSE(unknown.GetOrCreateField(kAltitude).IsValid());
    EXPECT_EQ(unknown.GetNumFields(), 1u);
}

TEST(FitMesg, CopiesAreIndependent)
{
    Mesg original = record();
    original.SetLocalNum(3);
    original.SetFieldUINT8Value(kHeartRate, 100);
    original.AddDeveloperField(DeveloperField(DeveloperFieldDefinition(1, 1, 0)));

    Mesg copy = original;
    EXPECT_EQ(copy.GetNum(), 20);
    EXPECT_EQ(copy.GetLocalNum(), 3);
    copy.SetFieldUINT8Value(kHeartRate, 180);
    // The copy's field grows to two elements. With shared storage the original's size would change
    // as well.
    copy.SetFieldUINT8Value(kHeartRate, 181, 1);
    copy.AddDeveloperField(DeveloperField(DeveloperFieldDefinition(2, 1, 0)));
    EXPECT_EQ(original.GetFieldUINT8Value(kHeartRate), 100);
    EXPECT_EQ(original.GetField(kHeartRate)->GetSize(), 1);
    EXPECT_EQ(original.GetDeveloperFields().size(), 1u);
}

// Two developers may use the same field number, so a developer field is found by the pair. Adding
// one with a known pair replaces the old field, unlike AddField, which keeps the first.
TEST(FitMesg, DeveloperFieldsAreKeyedByNumberAndDeveloper)
{
    DeveloperField power(DeveloperFieldDefinition(4, 2, 0));
    power.SetUINT8Value(10);
    // Number 4 of developer 0 again, this time declared with size 3, so the replacement can be
    // told from the old field by its definition too.
    DeveloperField powerAgain(DeveloperFieldDefinition(4, 3, 0));
    powerAgain.SetUINT8Value(20);
    powerAgain.SetUINT8Value(21, 1);
    DeveloperField otherDeveloper(DeveloperFieldDefinition(4, 1, 1));
    otherDeveloper.SetUINT8Value(30);

    Mesg mesg = record();
    mesg.AddDeveloperField(power);
    mesg.AddDeveloperField(otherDeveloper);
    mesg.AddDeveloperField(powerAgain);
    ASSERT_EQ(mesg.GetDeveloperFields().size(), 2u);

    // The developer index comes first here and the field number second, while the definition's
    // constructor starts with the number and ends with the index.
    const DeveloperField* found = mesg.GetDeveloperField(0, 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetUINT8Value(1), 21);
    EXPECT_EQ(found->GetDefinition()->GetSize(), 3) << "the definition is taken over";
    ASSERT_NE(mesg.GetDeveloperField(1, 4), nullptr);
    EXPECT_EQ(mesg.GetDeveloperField(1, 4)->GetUINT8Value(), 30);
    EXPECT_EQ(mesg.GetDeveloperField(2, 4), nullptr);
    EXPECT_EQ(mesg.GetDeveloperField(0, 5), nullptr);
}

// Several reference values can lead to the same subfield, and without a match the main field
// applies. Each case asks the same question by field number, by position, by field pointer and
// through a reading, and the answers must agree.
TEST(FitMesg, ActiveSubfieldFollowsTheReferenceField)
{
    struct Case {
        const char* what;
        std::uint16_t manufacturer;  // 0 leaves the reference field out
        std::uint16_t active;
    };
    const Case cases[] = {
        {"first map of subfield 0", 263, 0},
        {"first map of subfield 1", 1, 1},
        {"later map of subfield 1", 89, 1},
        {"no map matches", 255, kMain},
        {"reference field missing", 0, kMain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesg fileId = Mesg::FromIndex(Profile::FileIdIndex);
        // Leaving the manufacturer out also moves the product from position 1 to position 0.
        if (c.manufacturer != 0)
            fileId.SetFieldUINT16Value(kManufacturer, c.manufacturer);
        fileId.SetFieldUINT16Value(kProduct, 2697);
        EXPECT_EQ(fileId.GetActiveSubFieldIndex(kProduct), c.active);
        const std::size_t productIndex = c.manufacturer != 0 ? 1 : 0;
        EXPECT_EQ(fileId.GetActiveSubFieldIndexByFieldIndex(productIndex), c.active);
        for (std::uint16_t sub = 0; sub < 2; ++sub) {
            // When the main field applies, the active value equals neither 0 nor 1, so both
            // subfields are refused.
            EXPECT_EQ(fileId.CanSupportSubField(kProduct, sub), sub == c.active) << sub;
            EXPECT_EQ(fileId.CanFieldSupportSubField(fileId.GetField(kProduct), sub),
                      sub == c.active)
                << sub;
            // The subfield gates the integer readings.
            EXPECT_EQ(fileId.GetFieldUINT16Value(kProduct, 0, sub),
                      sub == c.active ? 2697 : 0xFFFF);
        }
        EXPECT_TRUE(fileId.CanSupportSubField(kProduct, kMain));
        // The active choice holds even where no subfield matches, because it then falls back to
        // the main field.
        EXPECT_TRUE(fileId.CanSupportSubField(kProduct, kActive));
    }

    // Changing the reference changes the answer on the same message.
    Mesg fileId = Mesg::FromIndex(Profile::FileIdIndex);
    fileId.SetFieldUINT16Value(kManufacturer, 263);
    // The answer is worked out from the current reference value at each call; one remembered from
    // 263 would be wrong after the change to 15.
    EXPECT_EQ(fileId.GetActiveSubFieldIndex(kProduct), 0);
    fileId.SetFieldUINT16Value(kManufacturer, 15);
    EXPECT_EQ(fileId.GetActiveSubFieldIndex(kProduct), 1);
}

TEST(FitMesg, SubfieldQueriesOutsideTheProfile)
{
    Mesg event = eventWith(11);
    event.SetFieldUINT32Value(kEventData, 1);
    // Sets the event type, so the positions are 0 event, 1 data and 2 event type, and position 3
    // is past the end.
    event.SetFieldUINT8Value(kEvent + 1, 0);
    // Main and active selections apply even without a field.
    EXPECT_TRUE(event.CanSupportSubField(9, kMain));
    EXPECT_TRUE(event.CanSupportSubField(9, kActive));
    EXPECT_TRUE(event.CanFieldSupportSubField(nullptr, kActive));
    EXPECT_FALSE(event.CanFieldSupportSubField(nullptr, 0));
    EXPECT_FALSE(event.CanSupportSubField(kEventData, 999));
    // A field without subfields, a position past the list.
    EXPECT_EQ(event.GetActiveSubFieldIndexByFieldIndex(0), kMain);
    // Position 1 is the data field, and event 11 selects its subfield 2.
    EXPECT_EQ(event.GetActiveSubFieldIndexByFieldIndex(1), 2);
    EXPECT_EQ(event.GetActiveSubFieldIndexByFieldIndex(3), kMain);
    EXPECT_EQ(event.GetActiveSubFieldIndex(200), kMain);

    // A message the profile does not know never selects a subfield.
    Mesg unknown(0xFFF0);
    EXPECT_EQ(unknown.GetActiveSubFieldIndex(kEventData), kMain);
    EXPECT_FALSE(unknown.CanSupportSubField(kEventData, 0));
}

// The reference value is rounded half away from zero; a reference that
// holds no valid or no representable number selects nothing.
TEST(FitMesg, ReferenceValuesAreRounded)
{
    struct Case {
        float reference;
        std::uint16_t active;
    };
    // 10.6 and 10.5 become 11 and select subfield 2, 10.4 becomes 10 and selects 1, and -0.4
    // becomes 0 and selects 0. -0.6 becomes -1, which no subfield is mapped to, and 1.0e12 is too
    // large to be converted.
    const Case cases[] = {
        {10.6f, 2},  {10.5f, 2},         {10.4f, 1},          {-0.4f, 0},
        {-0.6f, kMain}, {1.0e12f, kMain}, {-1.0e12f, kMain},
        {fit::Float32Invalid(), kMain},
    };
    for (const Case& c : cases) {
        Field event(21, kEvent);
        // The event is an enum in the profile and could not hold a fraction, so its type is
        // changed before the value is set.
        event.SetBaseType(BaseType::Float32);
        event.SetFLOAT32Value(c.reference);
        Mesg mesg = Mesg::FromIndex(Profile::EventIndex);
        // The field must be added as it is, type included, or the fraction would be gone before
        // the lookup.
        mesg.AddField(event);
        EXPECT_EQ(mesg.GetActiveSubFieldIndex(kEventData), c.active) << c.reference;
    }
}

TEST(FitMesg, FloatAndTextReadingsUseTheActiveSubfieldScale)
{
    // battery_level: data through scale 1000 when event is 11.
    Mesg battery = eventWith(11);
    // 3.7 * 1000 is stored as 3700. The active choice and subfield 2 both divide by 1000 again,
    // while the main field with scale 1 shows the raw 3700.
    battery.SetFieldFLOAT32Value(kEventData, 3.7f, 0, kActive);
    EXPECT_EQ(battery.GetFieldUINT32Value(kEventData), 3700u);
    EXPECT_FLOAT_EQ(battery.GetFieldFLOAT32Value(kEventData, 0, kActive), 3.7f);
    EXPECT_FLOAT_EQ(battery.GetFieldFLOAT32Value(kEventData, 0, 2), 3.7f);
    EXPECT_FLOAT_EQ(battery.GetFieldFLOAT32Value(kEventData, 0, kMain), 3700.0f);
    EXPECT_EQ(battery.GetFieldSTRINGValue(kEventData, 0, kActive), u"3.7");

    // With no subfield active the main field's scale (1) applies.
    Mesg other = eventWith(200);
    // Event 200 selects nothing, so 3.7 is stored with scale 1 and rounded to 4; the fraction
    // cannot be read back.
    other.SetFieldFLOAT32Value(kEventData, 3.7f, 0, kActive);
    EXPECT_EQ(other.GetFieldUINT32Value(kEventData), 4u);
    EXPECT_FLOAT_EQ(other.GetFieldFLOAT32Value(kEventData, 0, kActive), 4.0f);
}

// A message seen through the event interface, as the typed message classes
// will be.
class TimerEvent : public Mesg, public fit::MesgWithEvent {
public:
    TimerEvent() : Mesg(Mesg::FromIndex(Profile::EventIndex)) {}
    std::uint32_t GetTimestamp() const override { return GetFieldUINT32Value(253, 0, kMain); }
    void SetTimestamp(std::uint32_t t) override { SetFieldUINT32Value(253, t, 0, kMain); }
    std::uint8_t GetEvent() const override { return GetFieldENUMValue(0, 0, kMain); }
    void SetEvent(std::uint8_t e) override { SetFieldENUMValue(0, e, 0, kMain); }
    std::uint8_t GetEventType() const override { return GetFieldENUMValue(1, 0, kMain); }
    void SetEventType(std::uint8_t e) override { SetFieldENUMValue(1, e, 0, kMain); }
    std::uint8_t GetEventGroup() const override { return GetFieldUINT8Value(4, 0, kMain); }
    void SetEventGroup(std::uint8_t g) override { SetFieldUINT8Value(4, g, 0, kMain); }
};

TEST(FitMesg, EventInterfaceReadsAndWritesTheMessage)
{
    TimerEvent event;
    // The interface refers to the same object, so what is written through it must appear in the
    // message's fields.
    fit::MesgWithEvent& face = event;
    // Nothing is set yet, so the accessors pass on the invalid values of their types.
    EXPECT_EQ(face.GetEventGroup(), 0xFF);
    EXPECT_EQ(face.GetTimestamp(), 0xFFFFFFFFu);
    face.SetTimestamp(1000000000);
    face.SetEvent(0);
    face.SetEventType(4);
    face.SetEventGroup(2);
    // Each of the four setters created its own field.
    EXPECT_EQ(event.GetNumFields(), 4u);
    EXPECT_EQ(event.GetFieldUINT32Value(253), 1000000000u);
    // Copying into the base type drops the interface but keeps the values, because the fields
    // belong to the message part.
    const Mesg copy = event;
    EXPECT_EQ(copy.GetFieldENUMValue(1), 4);
    EXPECT_EQ(face.GetEventGroup(), 2);
}

} // namespace
