/*
 * Checks the static FIT profile tables, and the functions that search them, against values written
 * out by hand. The message table is compared row by row with a local copy of names, numbers and
 * field counts. A second pass walks messages, fields, subfields, components and maps by their
 * stored counts, testing that cross-references resolve and that the totals match. The remaining
 * tests cover how profile types relate to base types, and what the lookups return for numbers and
 * indexes that exist and for those that don't. The tests only read the tables, so they can run in
 * any order.
 */
#include "fit/profile/FitProfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using fit::Profile;
using fit::ProfileComponent;
using fit::ProfileField;
using fit::ProfileMesg;
using fit::ProfileSubField;
namespace BaseType = fit::BaseType;

namespace {

// One expected row of the message table. The position in kMesgs is part of the expectation, so an
// entry added to the profile must be added here at the same index.
struct MesgRow {
    const wchar_t* name;
    std::uint16_t num;
    std::uint16_t numFields;
};

// The message table in index order.
const MesgRow kMesgs[] = {
    {L"file_id", 0, 7}, {L"file_creator", 49, 2}, {L"timestamp_correlation", 162, 7},
    {L"software", 35, 3}, {L"slave_device", 106, 2}, {L"capabilities", 1, 4},
    {L"file_capabilities", 37, 6}, {L"mesg_capabilities", 38, 5}, {L"field_capabilities", 39, 5},
    {L"device_settings", 2, 24}, {L"user_profile", 3, 29}, {L"hrm_profile", 4, 5},
    {L"sdm_profile", 5, 8}, {L"bike_profile", 6, 32}, {L"connectivity", 127, 13},
    {L"watchface_settings", 159, 3}, {L"ohr_settings", 188, 2}, {L"zones_target", 7, 5},
    {L"sport", 12, 3}, {L"hr_zone", 8, 3}, {L"speed_zone", 53, 3}, {L"cadence_zone", 131, 3},
    {L"power_zone", 9, 3}, {L"met_zone", 10, 4}, {L"dive_settings", 258, 22},
    {L"dive_alarm", 262, 7}, {L"dive_gas", 259, 4}, {L"goal", 15, 13}, {L"activity", 34, 8},
    {L"session", 18, 130}, {L"lap", 19, 116}, {L"length", 101, 18}, {L"record", 20, 74},
    {L"event", 21, 17}, {L"device_info", 23, 19}, {L"device_aux_battery_info", 375, 5},
    {L"training_file", 72, 6}, {L"weather_conditions", 128, 16}, {L"weather_alert", 129, 6},
    {L"gps_metadata", 160, 9}, {L"camera_event", 161, 5}, {L"gyroscope_data", 164, 9},
    {L"accelerometer_data", 165, 12}, {L"magnetometer_data", 208, 9},
    {L"barometer_data", 209, 4}, {L"three_d_sensor_calibration", 167, 7},
    {L"one_d_sensor_calibration", 210, 6}, {L"video_frame", 169, 3}, {L"obdii_data", 174, 9},
    {L"nmea_sentence", 177, 3}, {L"aviation_attitude", 178, 12}, {L"video", 184, 3},
    {L"video_title", 185, 3}, {L"video_description", 186, 3}, {L"video_clip", 187, 7},
    {L"set", 225, 11}, {L"jump", 285, 10}, {L"climb_pro", 317, 7},
    {L"field_description", 206, 14}, {L"developer_data_id", 207, 5}, {L"course", 31, 4},
    {L"course_point", 32, 8}, {L"segment_id", 148, 9}, {L"segment_leaderboard_entry", 149, 7},
    {L"segment_point", 150, 6}, {L"segment_lap", 142, 92}, {L"segment_file", 151, 9},
    {L"workout", 26, 7}, {L"workout_session", 158, 7}, {L"workout_step", 27, 15},
    {L"exercise_title", 264, 4}, {L"schedule", 28, 7}, {L"totals", 33, 10},
    {L"weight_scale", 30, 13}, {L"blood_pressure", 51, 11}, {L"monitoring_info", 103, 6},
    {L"monitoring", 55, 29}, {L"hr", 132, 6}, {L"stress_level", 227, 2}, {L"memo_glob", 145, 4},
    {L"ant_channel_id", 82, 5}, {L"ant_rx", 80, 6}, {L"ant_tx", 81, 6},
    {L"exd_screen_configuration", 200, 4}, {L"exd_data_field_configuration", 201, 6},
    {L"exd_data_concept_configuration", 202, 11}, {L"dive_summary", 268, 18}, {L"hrv", 78, 1},
    {L"pad", 105, 0},
};

// Turns a table string into a value that compares by content instead of by address. Building a
// std::wstring from a null pointer is undefined, so null becomes a visible marker, which lets a
// row with a missing name fail with a readable message.
std::wstring Text(const wchar_t* text)
{
    return text == nullptr ? std::wstring(L"<null>") : std::wstring(text);
}

} // namespace

TEST(FitProfile, MessageTableInIndexOrder)
{
    // This has to be fatal: the loop below indexes kMesgs up to NumMesgs, so a shorter expected
    // table would be read past its end.
    ASSERT_EQ(std::size(kMesgs), Profile::NumMesgs);
    std::set<std::uint16_t> nums;
    for (std::size_t i = 0; i < Profile::NumMesgs; ++i) {
        const ProfileMesg& mesg = Profile::Mesgs[i];
        EXPECT_EQ(Text(mesg.name), kMesgs[i].name) << i;
        EXPECT_EQ(mesg.num, kMesgs[i].num) << i;
        EXPECT_EQ(mesg.numFields, kMesgs[i].numFields) << i;
        // The pointer is null exactly when the count is zero. In this table pad is the row with
        // zero fields, so it must have a null pointer and the others must not.
        EXPECT_EQ(mesg.fields == nullptr, mesg.numFields == 0) << i;
        // insert reports false in its second member when the number was already present.
        // Uniqueness matters because GetMesg finds a row by number alone; the next check compares
        // addresses, so a lookup that returned an equal row elsewhere would still fail.
        EXPECT_TRUE(nums.insert(mesg.num).second) << "number " << mesg.num << " twice";
        EXPECT_EQ(Profile::GetMesg(mesg.num), &mesg) << i;
    }
    EXPECT_EQ(Profile::Version, 2178);
    // The indexes by which messages are created.
    EXPECT_EQ(Text(Profile::Mesgs[Profile::FileIdIndex].name), L"file_id");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::LapIndex].name), L"lap");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::RecordIndex].name), L"record");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::EventIndex].name), L"event");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::FieldDescriptionIndex].name), L"field_description");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::DeveloperDataIdIndex].name), L"developer_data_id");
    EXPECT_EQ(Text(Profile::Mesgs[Profile::CourseIndex].name), L"course");
}

// Sizes, and the shape every row must have so that a reader walking the
// arrays by their counts stays inside them.
TEST(FitProfile, RowCountsAndWellFormedRows)
{
    // The sets below list the values the tables may hold. Membership is an exact comparison with
    // no tolerance, so a new scale or offset in the profile has to be added here as well.
    const std::set<double> scales = {0.7111111, 1, 2, 4, 5, 10, 16, 100, 128, 256, 1000, 1024,
                                     5000, 10430.38, 32768, 65535};
    const std::set<double> offsets = {-110, 0, 500};
    const std::set<std::uint8_t> types = {
        BaseType::Enum, BaseType::Sint8, BaseType::Uint8, BaseType::Sint16, BaseType::Uint16,
        BaseType::Sint32, BaseType::Uint32, BaseType::String, BaseType::Float32,
        BaseType::Uint8z, BaseType::Uint16z, BaseType::Uint32z, BaseType::Byte};

    // Totals over the whole table, compared after the loops. The checks on single rows can't
    // notice a row that was dropped or added; these can.
    int fields = 0, fieldsWithComponents = 0, fieldComponents = 0;
    int fieldsWithSubFields = 0, subFields = 0, maps = 0;
    int subFieldsWithComponents = 0, subFieldComponents = 0;
    std::vector<std::wstring> accumulated;

    // Shared by fields and subfields, since both carry a component array with a count. A
    // component's target number is looked up within the same message, so mesg is passed even for a
    // subfield's components. The checks are non-fatal, so one bad component doesn't hide the next.
    auto checkComponents = [&](const ProfileMesg& mesg, const ProfileComponent* components,
                               std::uint16_t count, const std::wstring& where) {
        EXPECT_EQ(components == nullptr, count == 0) << where;
        for (std::uint16_t c = 0; c < count; ++c) {
            EXPECT_NE(Profile::GetField(mesg.num, components[c].num), nullptr)
                << where << " component " << c << " targets a missing field";
            // A component's width must be from 1 to 32 bits.
            EXPECT_GE(components[c].bits, 1) << where;
            EXPECT_LE(components[c].bits, 32) << where;
            EXPECT_TRUE(scales.count(components[c].scale)) << where;
            EXPECT_TRUE(offsets.count(components[c].offset)) << where;
        }
    };

    for (const ProfileMesg& mesg : Profile::Mesgs) {
        // Created anew for each message, because field numbers need to be unique only within one
        // message. Number 253, for example, occurs in both record and session.
        std::set<std::uint8_t> nums;
        for (std::uint16_t f = 0; f < mesg.numFields; ++f) {
            const ProfileField& field = mesg.fields[f];
            const std::wstring where = Text(mesg.name) + L"." + Text(field.name);
            ++fields;
            EXPECT_TRUE(nums.insert(field.num).second) << where << " number twice";
            // A fatal check returns from the whole test, so the totals at the end aren't compared
            // after such a failure. The label above could already be built because Text accepts
            // null.
            ASSERT_NE(field.name, nullptr);
            ASSERT_NE(field.units, nullptr) << where;
            EXPECT_TRUE(types.count(field.type)) << where;
            EXPECT_TRUE(scales.count(field.scale)) << where << " scale " << field.scale;
            EXPECT_TRUE(offsets.count(field.offset)) << where << " offset " << field.offset;
            if (field.isAccumulated)
                accumulated.push_back(where);

            checkComponents(mesg, field.components, field.numComponents, where);
            if (field.numComponents > 0)
                ++fieldsWithComponents;
            fieldComponents += field.numComponents;

            EXPECT_EQ(field.subFields == nullptr, field.numSubFields == 0) << where;
            if (field.numSubFields > 0)
                ++fieldsWithSubFields;
            for (std::uint16_t s = 0; s < field.numSubFields; ++s) {
                const ProfileSubField& sub = field.subFields[s];
                const std::wstring subWhere = where + L"/" + Text(sub.name);
                ++subFields;
                ASSERT_NE(sub.name, nullptr);
                ASSERT_NE(sub.units, nullptr) << subWhere;
                EXPECT_TRUE(types.count(sub.type)) << subWhere;
                EXPECT_TRUE(scales.count(sub.scale)) << subWhere;
                EXPECT_TRUE(offsets.count(sub.offset)) << subWhere;
                // A subfield needs at least one map, unlike components, where a count of zero with
                // a null pointer is accepted. Each map names a reference field, which must exist
                // in the same message as the subfield.
                ASSERT_GE(sub.numMaps, 1) << subWhere;
                ASSERT_NE(sub.maps, nullptr) << subWhere;
                maps += sub.numMaps;
                for (std::uint16_t m = 0; m < sub.numMaps; ++m) {
                    EXPECT_NE(Profile::GetField(mesg.num, sub.maps[m].refFieldNum), nullptr)
                        << subWhere << " refers to a missing field";
                }
                checkComponents(mesg, sub.components, sub.numComponents, subWhere);
                if (sub.numComponents > 0)
                    ++subFieldsWithComponents;
                subFieldComponents += sub.numComponents;
            }
        }
    }
    // This equals the sum of the numFields column in kMesgs, so a change to a message's field
    // count must be made in both places. Likewise, 118 maps over 80 subfields means that some
    // subfields have more than one map.
    EXPECT_EQ(fields, 1106);
    EXPECT_EQ(fieldsWithComponents, 24);
    EXPECT_EQ(fieldComponents, 53);
    EXPECT_EQ(subFieldsWithComponents, 3);
    EXPECT_EQ(subFieldComponents, 10);
    EXPECT_EQ(fieldsWithSubFields, 24);
    EXPECT_EQ(subFields, 80);
    EXPECT_EQ(maps, 118);
    // Compared as a vector, so order counts: the names are collected in table order, and record
    // (index 32) comes before hr (index 77).
    const std::vector<std::wstring> expectAccumulated = {
        L"record.distance", L"record.total_cycles", L"record.accumulated_power",
        L"hr.event_timestamp"};
    EXPECT_EQ(accumulated, expectAccumulated);
}

// A field of a plain base type carries that type's place in the profile's type
// list; times carry the date-and-time types, which are stored as uint32.
TEST(FitProfile, ProfileTypesAgreeWithBaseTypes)
{
    // Keys are profile type numbers, values the base type each must be stored as. A field whose
    // profile type isn't a key, such as 18, skips the first check in the loop.
    const std::map<std::uint32_t, std::uint8_t> plain = {
        {1, BaseType::Sint8}, {2, BaseType::Uint8}, {3, BaseType::Sint16},
        {4, BaseType::Uint16}, {5, BaseType::Sint32}, {6, BaseType::Uint32},
        {7, BaseType::String}, {8, BaseType::Float32}, {10, BaseType::Uint8z},
        {11, BaseType::Uint16z}, {12, BaseType::Uint32z}, {13, BaseType::Byte}};
    const std::uint32_t dateTime = 23, localDateTime = 24;
    for (const ProfileMesg& mesg : Profile::Mesgs) {
        for (std::uint16_t f = 0; f < mesg.numFields; ++f) {
            const ProfileField& field = mesg.fields[f];
            SCOPED_TRACE(Text(mesg.name) + L"." + Text(field.name));
            auto it = plain.find(field.profileType);
            if (it != plain.end()) {
                EXPECT_EQ(field.type, it->second);
            }
            if (field.profileType == dateTime || field.profileType == localDateTime) {
                EXPECT_EQ(field.type, BaseType::Uint32);
            }
            // Field number 253 must have the date-and-time type in whichever message it appears;
            // the local variant, 24, isn't accepted.
            if (field.num == 253) {
                EXPECT_EQ(field.profileType, dateTime);
            }
        }
    }
    // Fixed examples are needed because the loop only tests fields that already carry a known
    // type: a time field given some unlisted type would pass it, unless its number is 253.
    EXPECT_EQ(Profile::GetField(34, 5)->profileType, localDateTime);  // activity local_timestamp
    EXPECT_EQ(Profile::GetField(0, 4)->profileType, dateTime);        // file_id time_created
    EXPECT_EQ(Profile::GetField(0, 0)->profileType, 18u);              // file_id type: a named type
}

// Field lookups report a miss in two ways: GetFieldIndex returns NoFieldIndex, while GetField and
// GetSubField return null. Each case runs through all three or, on a hit, through the first two.
TEST(FitProfile, LookupsMissAsNullOrNoIndex)
{
    struct Case {
        std::uint16_t mesg;
        std::uint8_t field;
        std::uint16_t index;  // expected GetFieldIndex
    };
    // A field's number is not its row. In record, number 253 is row 0 and number 0 is row 1; in
    // session, with 130 fields, number 210 is the last row, 129.
    const Case cases[] = {
        {20, 253, 0},                          // record timestamp comes first
        {20, 0, 1},                            // then position_lat
        {20, 14, Profile::NoFieldIndex},       // a gap in record's numbers
        {20, 255, Profile::NoFieldIndex},
        {105, 0, Profile::NoFieldIndex},       // pad has no fields
        {105, 253, Profile::NoFieldIndex},
        {65280, 0, Profile::NoFieldIndex},     // no such message
        {65535, 253, Profile::NoFieldIndex},
        {18, 254, 0},                          // session: message_index, then timestamp
        {18, 253, 1},
        {18, 210, 129},                        // last row of the largest message
        {78, 0, 0},                            // hrv, the last message with fields
    };
    for (const Case& c : cases) {
        // The cast makes the field number print as digits; a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << c.mesg << "/" << int(c.field));
        EXPECT_EQ(Profile::GetFieldIndex(c.mesg, c.field), c.index);
        const ProfileField* field = Profile::GetField(c.mesg, c.field);
        if (c.index == Profile::NoFieldIndex) {
            EXPECT_EQ(field, nullptr);
            EXPECT_EQ(Profile::GetSubField(c.mesg, c.field, 0), nullptr);
        } else {
            ASSERT_NE(field, nullptr);
            // Comparing addresses shows that GetField and GetFieldIndex agree on the same row, not
            // merely on equal contents.
            EXPECT_EQ(field, &Profile::GetMesg(c.mesg)->fields[c.index]);
            EXPECT_EQ(field->num, c.field);
        }
    }

    // The cases above can't tell a message without fields from an unknown message, as both give
    // NoFieldIndex. GetMesg does: pad yields a row, the last of 89, while 65280 yields null.
    const ProfileMesg* pad = Profile::GetMesg(105);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad, &Profile::Mesgs[88]);
    EXPECT_EQ(pad->numFields, 0);
    EXPECT_EQ(pad->fields, nullptr);
    EXPECT_EQ(Profile::GetMesg(65280), nullptr);
    EXPECT_EQ(Profile::GetMesg(0xFFFF), nullptr);
}

// The third argument is a position in the field's subfield array, not a number to search for.
// Field 3 of event has 21 subfields, so 20 is the last valid index and 21 the first to give null.
TEST(FitProfile, SubFieldByIndexStopsAtTheFieldsCount)
{
    const ProfileSubField* gear = Profile::GetSubField(21, 3, 17);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(Text(gear->name), L"gear_change_data");
    const ProfileSubField* last = Profile::GetSubField(21, 3, 20);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Text(last->name), L"radar_threat_alert");
    EXPECT_EQ(Profile::GetSubField(21, 3, 21), nullptr);
    EXPECT_EQ(Profile::GetSubField(21, 3, 0xFFFF), nullptr);
    // A field without subfields.
    EXPECT_EQ(Profile::GetSubField(21, 0, 0), nullptr);
    // An unknown message gives null here too, so a caller needn't look up the message first.
    EXPECT_EQ(Profile::GetSubField(65280, 3, 0), nullptr);
}
