/*
 * Checks that the typed message classes agree with the generic message beneath them. The accessor
 * tests write a value through a named setter and read it back by bare field number, so a wrong
 * number, scale or offset shows up even where setter and getter agree with each other. The others
 * cover construction from the profile, unset fields, and a generic message read through a typed
 * class. Each test builds its own messages, so none depends on another having run first.
 */
#include "fit/mesg/FitTypedMesgs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using fit::Mesg;
using fit::Profile;

namespace {

// Every class sits on the profile row it names.
template <typename T>
void expectRow(const char* name)
{
    SCOPED_TRACE(name);
    T mesg;
    // A fatal check, because the next line indexes the profile table with this value. It ends only
    // this helper, so the remaining classes are still tested.
    ASSERT_LT(T::ProfileIndex, Profile::NumMesgs);
    EXPECT_EQ(Profile::Mesgs[T::ProfileIndex].num, T::MesgNum);
    EXPECT_EQ(mesg.GetNum(), T::MesgNum);
    EXPECT_EQ(mesg.GetNumFields(), 0u);
}

TEST(FitTypedMesgTest, ClassesAreBuiltFromTheirProfileRow)
{
    expectRow<fit::FileIdMesg>("file_id");
    expectRow<fit::ActivityMesg>("activity");
    expectRow<fit::SessionMesg>("session");
    expectRow<fit::LapMesg>("lap");
    expectRow<fit::RecordMesg>("record");
    expectRow<fit::EventMesg>("event");
    expectRow<fit::DeviceInfoMesg>("device_info");
    expectRow<fit::CourseMesg>("course");
    expectRow<fit::CoursePointMesg>("course_point");
    expectRow<fit::LengthMesg>("length");
    expectRow<fit::SegmentLapMesg>("segment_lap");
    expectRow<fit::PadMesg>("pad");
    // The checks above hold as long as class and row agree with each other; these tie five classes
    // to the named index constants as well.
    EXPECT_EQ(fit::FileIdMesg::ProfileIndex, Profile::FileIdIndex);
    EXPECT_EQ(fit::LapMesg::ProfileIndex, Profile::LapIndex);
    EXPECT_EQ(fit::RecordMesg::ProfileIndex, Profile::RecordIndex);
    EXPECT_EQ(fit::EventMesg::ProfileIndex, Profile::EventIndex);
    EXPECT_EQ(fit::CourseMesg::ProfileIndex, Profile::CourseIndex);
}

// Each accessor writes through its setter and is checked against the plain
// reading of the field number it must use: scaled fields store raw values,
// integer fields store the value unchanged, and the accessor reads back the
// same value.
TEST(FitTypedMesgTest, AccessorsUseTheirFieldNumberScaleAndOffset)
{
    struct Case {
        const char* name;
        std::function<void(fit::RecordMesg&)> set;
        std::function<void(const fit::RecordMesg&)> check;
    };
    const std::vector<Case> cases = {
        {"position_lat, semicircles, field 0",
         [](fit::RecordMesg& m) { m.SetPositionLat(-536870912); },
         [](const fit::RecordMesg& m) {
             // Semicircles map 2^31 to 180 degrees, so -2^29 is -45 degrees. The value is stored
             // unscaled, and field 1 must stay absent so that latitude and longitude cannot be
             // swapped unnoticed.
             EXPECT_EQ(m.GetFieldSINT32Value(0), -536870912);
             EXPECT_EQ(m.GetPositionLat(), -536870912);
             EXPECT_FALSE(m.HasField(1));
         }},
        {"position_long, semicircles, field 1",
         [](fit::RecordMesg& m) { m.SetPositionLong(1073741824); },
         [](const fit::RecordMesg& m) {
             EXPECT_EQ(m.GetFieldSINT32Value(1), 1073741824);
             EXPECT_EQ(m.GetPositionLong(), 1073741824);
             EXPECT_FALSE(m.HasField(0));
         }},
        {"altitude 100 m, scale 5 offset 500, field 2",
         [](fit::RecordMesg& m) { m.SetAltitude(100.0f); },
         [](const fit::RecordMesg& m) {
             // (100 + 500) * 5 = 3000: the offset is added before scaling.
             EXPECT_EQ(m.GetFieldUINT16Value(2), 3000);
             EXPECT_FLOAT_EQ(m.GetAltitude(), 100.0f);
         }},
        {"enhanced_altitude -10 m, scale 5 offset 500, field 78",
         [](fit::RecordMesg& m) { m.SetEnhancedAltitude(-10.0f); },
         [](const fit::RecordMesg& m) {
             // (-10 + 500) * 5 = 2450, so heights below zero down to -500 m fit an unsigned field.
             EXPECT_EQ(m.GetFieldUINT32Value(78), 2450u);
             EXPECT_FLOAT_EQ(m.GetEnhancedAltitude(), -10.0f);
         }},
        {"timestamp, field 253",
         [](fit::RecordMesg& m) { m.SetTimestamp(1000000000u); },
         [](const fit::RecordMesg& m) {
             EXPECT_EQ(m.GetFieldUINT32Value(253), 1000000000u);
             EXPECT_EQ(m.GetTimestamp(), 1000000000u);
         }},
        {"temperature -5, sint8, field 13",
         [](fit::RecordMesg& m) { m.SetTemperature(-5); },
         [](const fit::RecordMesg& m) {
             EXPECT_EQ(m.GetFieldSINT8Value(13), -5);
             EXPECT_EQ(m.GetTemperature(), -5);
         }},
        {"compressed_speed_distance element 2, field 8",
         [](fit::RecordMesg& m) { m.SetCompressedSpeedDistance(2, 0x5A); },
         [](const fit::RecordMesg& m) {
             EXPECT_EQ(m.GetFieldUINT8Value(8, 2), 0x5A);
             EXPECT_EQ(m.GetCompressedSpeedDistance(2), 0x5A);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fit::RecordMesg mesg;
        c.set(mesg);
        // A fresh message holding exactly one field shows that the setter wrote nowhere else.
        EXPECT_EQ(mesg.GetNumFields(), 1u);
        c.check(mesg);
    }
}

TEST(FitTypedMesgTest, MissingFieldsReadAsTheInvalidValueOfTheirKind)
{
    const fit::RecordMesg record;
    // An unset field reads as the invalid value of its base type: the largest positive number for
    // signed types, all bits set for uint32. The z types use 0 instead, as the serial number below
    // shows.
    EXPECT_EQ(record.GetPositionLat(), 0x7FFFFFFF);
    EXPECT_EQ(record.GetTimestamp(), 0xFFFFFFFFu);
    EXPECT_EQ(record.GetTemperature(), 0x7F);
    const fit::DeviceInfoMesg device;
    EXPECT_EQ(device.GetSerialNumber(), 0u); // uint32z
    EXPECT_EQ(device.GetDescriptor(), u"");
}

TEST(FitTypedMesgTest, DecodedMessageIsReadThroughItsClass)
{
    Mesg decoded(20);
    decoded.SetLocalNum(3);
    decoded.SetFieldSINT32Value(0, 123456);
    decoded.SetFieldUINT16Value(2, 3000);
    // The typed message takes over the local number and raw fields of the generic one; raw
    // altitude 3000 then reads as 3000 / 5 - 500 = 100 m.
    const fit::RecordMesg record(decoded);
    EXPECT_EQ(record.GetLocalNum(), 3);
    EXPECT_EQ(record.GetPositionLat(), 123456);
    EXPECT_FLOAT_EQ(record.GetAltitude(), 100.0f);
}

TEST(FitTypedMesgTest, TextAccessorsUseTheStringField)
{
    // The same accessor name maps to field 5 in course but field 6 in course_point.
    fit::CourseMesg course;
    course.SetName(u"Rundweg");
    EXPECT_EQ(course.GetFieldSTRINGValue(5), u"Rundweg");
    EXPECT_EQ(course.GetName(), u"Rundweg");
    fit::CoursePointMesg point;
    point.SetName(u"Gipfel");
    EXPECT_EQ(point.GetFieldSTRINGValue(6), u"Gipfel");
}

// The event family answers through fit::MesgWithEvent with its own numbers.
TEST(FitTypedMesgTest, EventFamilyUsesItsOwnFieldNumbers)
{
    struct Case {
        const char* name;
        // Returns two views of one object, so values written through the event interface can be
        // read back through the generic message.
        std::function<std::pair<Mesg*, fit::MesgWithEvent*>()> make;
        std::uint8_t event;
        std::uint8_t eventType;
        std::uint8_t eventGroup;
    };
    // Declared before the cases and captured by reference, so they must outlive the lambdas.
    fit::EventMesg event;
    fit::LapMesg lap;
    fit::SessionMesg session;
    fit::ActivityMesg activity;
    fit::LengthMesg length;
    fit::SegmentLapMesg segmentLap;
    const std::vector<Case> cases = {
        {"event", [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&event, &event}; }, 0, 1, 4},
        {"lap", [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&lap, &lap}; }, 0, 1, 26},
        {"session", [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&session, &session}; },
         0, 1, 27},
        {"activity", [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&activity, &activity}; },
         3, 4, 6},
        {"length", [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&length, &length}; },
         0, 1, 10},
        {"segment_lap",
         [&] { return std::pair<Mesg*, fit::MesgWithEvent*>{&segmentLap, &segmentLap}; }, 0, 1,
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [mesg, withEvent] = c.make();
        // Read before any setter runs: an unset uint8 gives 0xFF.
        EXPECT_EQ(withEvent->GetEventGroup(), 0xFF);
        withEvent->SetTimestamp(987654321u);
        withEvent->SetEvent(9);
        withEvent->SetEventType(4);
        withEvent->SetEventGroup(7);
        EXPECT_EQ(mesg->GetFieldUINT32Value(253), 987654321u);
        // Three different values, 9, 4 and 7, reveal swapped field numbers, such as activity's 3,
        // 4 and 6 against lap's 0, 1 and 26.
        EXPECT_EQ(mesg->GetFieldENUMValue(c.event), 9);
        EXPECT_EQ(mesg->GetFieldENUMValue(c.eventType), 4);
        EXPECT_EQ(mesg->GetFieldUINT8Value(c.eventGroup), 7);
        EXPECT_EQ(withEvent->GetTimestamp(), 987654321u);
        EXPECT_EQ(withEvent->GetEvent(), 9);
        EXPECT_EQ(withEvent->GetEventType(), 4);
        EXPECT_EQ(withEvent->GetEventGroup(), 7);
    }
}

TEST(FitTypedMesgTest, LapAccessorsReadScaledTimes)
{
    fit::LapMesg lap;
    lap.SetTotalElapsedTime(12.5f);
    // Scale 1000 turns 12.5 s into 12500; start time below is stored unscaled.
    EXPECT_EQ(lap.GetFieldUINT32Value(7), 12500u);
    lap.SetStartTime(1000u);
    EXPECT_EQ(lap.GetFieldUINT32Value(2), 1000u);
    EXPECT_FLOAT_EQ(lap.GetTotalElapsedTime(), 12.5f);
}

} // namespace
