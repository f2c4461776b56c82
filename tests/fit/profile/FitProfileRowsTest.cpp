/*
 * Holds the built-in message profile against listed tables of expected rows. One table fixes the
 * full field order of each listed message, a second the columns of selected fields, a third their
 * subfields, and one test walks each. The last test takes subfields from the profile itself and
 * checks which one a given reference value selects. Messages are looked up by global number and
 * fields by field number, while subfields are found by position, so the row order of the third
 * table matters. A change to the profile has to be repeated in the tables that cover it.
 */
#include "fit/profile/FitProfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// The rows of the messages that the FIT import and export read and write,
// held column by column against the tables: a wrong scale, offset or unit
// here turns into wrong distances, heights and times in imported tracks.

using fit::Profile;
using fit::ProfileComponent;
using fit::ProfileField;
using fit::ProfileMesg;
using fit::ProfileSubField;
namespace BaseType = fit::BaseType;

namespace {

// One expected component: a slice of a field's bits that is delivered as another field of the same
// message. Rows are filled by position, and num and bits as well as scale and offset share a type,
// so a swapped pair still compiles.
struct Component {
    // Number of the field that receives the slice, not a position in the row list.
    std::uint8_t num;
    // Width of the slice. Slices follow one another, so the order of a component list is part of
    // its meaning: compressed_speed_distance gives 12 bits to field 6 and the next 12 to field 5,
    // together the 24 bits of three bytes.
    std::uint8_t bits;
    // Scale of the slice itself, which can differ from that of the receiving field. Speed has
    // scale 1000 as field 6, but its 12-bit slice in field 8 has scale 100, so a slice of 1234
    // means 12.34 m/s.
    double scale;
    double offset;
    // Set where the slice holds only the low bits of a running total. An 8-bit cycles slice that
    // goes from 250 to 4 has wrapped and stands for 10 more cycles, not 246 fewer.
    bool accumulate;
};

// One condition for choosing a subfield: the field numbered refFieldNum of the same message holds
// refFieldValue. Several conditions on a subfield are alternatives, so one match is enough.
struct Map {
    std::uint8_t refFieldNum;
    // Wider than one byte because reference values such as manufacturer 263 do not fit in eight
    // bits.
    std::uint32_t refFieldValue;
};

// Pairs a field number with its name, so that a renumbered field and a renamed field both show up.
struct NumName {
    std::uint8_t num;
    const wchar_t* name;
};

// Every field row of a message, in row order.
struct MesgOrder {
    // Global message number as passed to Profile::GetMesg, not an index into the profile table.
    std::uint16_t mesg;
    // Must list all rows of the message, since the test compares the count as well. Row order is
    // not numeric order: where a message has 254 or 253, they come first.
    std::vector<NumName> fields;
};

// Expected columns of one field. Rows are filled by position, so a new member belongs at the end
// or every row below needs editing; scale and offset are both double and would swap without a
// compile error.
struct FieldRow {
    std::uint16_t mesg;
    std::uint8_t num;
    const wchar_t* name;
    // One of the BaseType constants. It fixes width, sign and invalid value, so Uint32z and Uint32
    // are different expectations although both are four bytes.
    std::uint8_t type;
    // Raw value = (value + offset) * scale, so a reader divides first and subtracts afterwards.
    // With scale 5 and offset 500 a raw 2600 is 2600 / 5 - 500 = 20 m; 1.0 and 0.0 leave the
    // number unchanged.
    double scale;
    double offset;
    const wchar_t* units;
    // True for a field that keeps a running total. In the rows below these are distance,
    // total_cycles and accumulated_power of the record message, the same three that accumulating
    // components feed.
    bool accumulated;
    // Only the count is checked with the field; contents are checked from kSubFields. The count
    // catches a subfield added to the profile, which a walk over the expected subfields alone
    // would miss.
    std::uint16_t numSubFields;
    // Empty for a field that is not split, in which case the profile must hold a null pointer and
    // a count of 0.
    std::vector<Component> components;
};

// Subfields in their order within the main field.
struct SubFieldRow {
    // Message and field number together name the main field. Neighbouring rows with the same pair
    // belong to one main field, which is how the test numbers them.
    std::uint16_t mesg;
    std::uint8_t field;
    const wchar_t* name;
    std::uint8_t type;
    // A subfield has its own scale, which replaces that of the main field. Event data has scale 1,
    // but read as battery_level it has scale 1000, so a raw 3700 means 3.7 V.
    double scale;
    const wchar_t* units;
    // Compared in order, though any single entry selects the subfield: garmin_product is listed
    // under four manufacturer values.
    std::vector<Map> maps;
    // A subfield can be split although its main field is not. Event data itself has no components,
    // but sport_point, gear_change_data and radar_threat_alert each fill 32 bits with them.
    std::vector<Component> components;
};

// Complete field lists for the messages covered here, keyed by global message number. Numbers do
// not carry over between messages: total_elapsed_time is 7 in both session and lap, but avg_speed
// is 14 in session (18) and 13 in lap (19), and sport is 5 against 25. Check the number against
// the right block before editing.
const MesgOrder kOrders[] = {
    {0, {{0, L"type"}, {1, L"manufacturer"}, {2, L"product"}, {3, L"serial_number"}, {4,
        L"time_created"}, {5, L"number"}, {8, L"product_name"}}},
    {34, {{253, L"timestamp"}, {0, L"total_timer_time"}, {1, L"num_sessions"}, {2, L"type"}, {3,
        L"event"}, {4, L"event_type"}, {5, L"local_timestamp"}, {6, L"event_group"}}},
    {18, {{254, L"message_index"}, {253, L"timestamp"}, {0, L"event"}, {1, L"event_type"}, {2,
        L"start_time"}, {3, L"start_position_lat"}, {4, L"start_position_long"}, {5, L"sport"}, {6,
        L"sub_sport"}, {7, L"total_elapsed_time"}, {8, L"total_timer_time"}, {9,
        L"total_distance"}, {10, L"total_cycles"}, {11, L"total_calories"}, {13,
        L"total_fat_calories"}, {14, L"avg_speed"}, {15, L"max_speed"}, {16, L"avg_heart_rate"},
        {17, L"max_heart_rate"}, {18, L"avg_cadence"}, {19, L"max_cadence"}, {20, L"avg_power"},
        {21, L"max_power"}, {22, L"total_ascent"}, {23, L"total_descent"}, {24,
        L"total_training_effect"}, {25, L"first_lap_index"}, {26, L"num_laps"}, {27,
        L"event_group"}, {28, L"trigger"}, {29, L"nec_lat"}, {30, L"nec_long"}, {31, L"swc_lat"},
        {32, L"swc_long"}, {33, L"num_lengths"}, {34, L"normalized_power"}, {35,
        L"training_stress_score"}, {36, L"intensity_factor"}, {37, L"left_right_balance"}, {41,
        L"avg_stroke_count"}, {42, L"avg_stroke_distance"}, {43, L"swim_stroke"}, {44,
        L"pool_length"}, {45, L"threshold_power"}, {46, L"pool_length_unit"}, {47,
        L"num_active_lengths"}, {48, L"total_work"}, {49, L"avg_altitude"}, {50, L"max_altitude"},
        {51, L"gps_accuracy"}, {52, L"avg_grade"}, {53, L"avg_pos_grade"}, {54, L"avg_neg_grade"},
        {55, L"max_pos_grade"}, {56, L"max_neg_grade"}, {57, L"avg_temperature"}, {58,
        L"max_temperature"}, {59, L"total_moving_time"}, {60, L"avg_pos_vertical_speed"}, {61,
        L"avg_neg_vertical_speed"}, {62, L"max_pos_vertical_speed"}, {63,
        L"max_neg_vertical_speed"}, {64, L"min_heart_rate"}, {65, L"time_in_hr_zone"}, {66,
        L"time_in_speed_zone"}, {67, L"time_in_cadence_zone"}, {68, L"time_in_power_zone"}, {69,
        L"avg_lap_time"}, {70, L"best_lap_index"}, {71, L"min_altitude"}, {82, L"player_score"},
        {83, L"opponent_score"}, {84, L"opponent_name"}, {85, L"stroke_count"}, {86,
        L"zone_count"}, {87, L"max_ball_speed"}, {88, L"avg_ball_speed"}, {89,
        L"avg_vertical_oscillation"}, {90, L"avg_stance_time_percent"}, {91, L"avg_stance_time"},
        {92, L"avg_fractional_cadence"}, {93, L"max_fractional_cadence"}, {94,
        L"total_fractional_cycles"}, {95, L"avg_total_hemoglobin_conc"}, {96,
        L"min_total_hemoglobin_conc"}, {97, L"max_total_hemoglobin_conc"}, {98,
        L"avg_saturated_hemoglobin_percent"}, {99, L"min_saturated_hemoglobin_percent"}, {100,
        L"max_saturated_hemoglobin_percent"}, {101, L"avg_left_torque_effectiveness"}, {102,
        L"avg_right_torque_effectiveness"}, {103, L"avg_left_pedal_smoothness"}, {104,
        L"avg_right_pedal_smoothness"}, {105, L"avg_combined_pedal_smoothness"}, {111,
        L"sport_index"}, {112, L"time_standing"}, {113, L"stand_count"}, {114, L"avg_left_pco"},
        {115, L"avg_right_pco"}, {116, L"avg_left_power_phase"}, {117,
        L"avg_left_power_phase_peak"}, {118, L"avg_right_power_phase"}, {119,
        L"avg_right_power_phase_peak"}, {120, L"avg_power_position"}, {121, L"max_power_position"},
        {122, L"avg_cadence_position"}, {123, L"max_cadence_position"}, {124,
        L"enhanced_avg_speed"}, {125, L"enhanced_max_speed"}, {126, L"enhanced_avg_altitude"},
        {127, L"enhanced_min_altitude"}, {128, L"enhanced_max_altitude"}, {129,
        L"avg_lev_motor_power"}, {130, L"max_lev_motor_power"}, {131, L"lev_battery_consumption"},
        {132, L"avg_vertical_ratio"}, {133, L"avg_stance_time_balance"}, {134, L"avg_step_length"},
        {137, L"total_anaerobic_training_effect"}, {139, L"avg_vam"}, {181, L"total_grit"}, {182,
        L"total_flow"}, {183, L"jump_count"}, {186, L"avg_grit"}, {187, L"avg_flow"}, {199,
        L"total_fractional_ascent"}, {200, L"total_fractional_descent"}, {208,
        L"avg_core_temperature"}, {209, L"min_core_temperature"}, {210, L"max_core_temperature"}}},
    {19, {{254, L"message_index"}, {253, L"timestamp"}, {0, L"event"}, {1, L"event_type"}, {2,
        L"start_time"}, {3, L"start_position_lat"}, {4, L"start_position_long"}, {5,
        L"end_position_lat"}, {6, L"end_position_long"}, {7, L"total_elapsed_time"}, {8,
        L"total_timer_time"}, {9, L"total_distance"}, {10, L"total_cycles"}, {11,
        L"total_calories"}, {12, L"total_fat_calories"}, {13, L"avg_speed"}, {14, L"max_speed"},
        {15, L"avg_heart_rate"}, {16, L"max_heart_rate"}, {17, L"avg_cadence"}, {18,
        L"max_cadence"}, {19, L"avg_power"}, {20, L"max_power"}, {21, L"total_ascent"}, {22,
        L"total_descent"}, {23, L"intensity"}, {24, L"lap_trigger"}, {25, L"sport"}, {26,
        L"event_group"}, {32, L"num_lengths"}, {33, L"normalized_power"}, {34,
        L"left_right_balance"}, {35, L"first_length_index"}, {37, L"avg_stroke_distance"}, {38,
        L"swim_stroke"}, {39, L"sub_sport"}, {40, L"num_active_lengths"}, {41, L"total_work"}, {42,
        L"avg_altitude"}, {43, L"max_altitude"}, {44, L"gps_accuracy"}, {45, L"avg_grade"}, {46,
        L"avg_pos_grade"}, {47, L"avg_neg_grade"}, {48, L"max_pos_grade"}, {49, L"max_neg_grade"},
        {50, L"avg_temperature"}, {51, L"max_temperature"}, {52, L"total_moving_time"}, {53,
        L"avg_pos_vertical_speed"}, {54, L"avg_neg_vertical_speed"}, {55,
        L"max_pos_vertical_speed"}, {56, L"max_neg_vertical_speed"}, {57, L"time_in_hr_zone"}, {58,
        L"time_in_speed_zone"}, {59, L"time_in_cadence_zone"}, {60, L"time_in_power_zone"}, {61,
        L"repetition_num"}, {62, L"min_altitude"}, {63, L"min_heart_rate"}, {71,
        L"wkt_step_index"}, {74, L"opponent_score"}, {75, L"stroke_count"}, {76, L"zone_count"},
        {77, L"avg_vertical_oscillation"}, {78, L"avg_stance_time_percent"}, {79,
        L"avg_stance_time"}, {80, L"avg_fractional_cadence"}, {81, L"max_fractional_cadence"}, {82,
        L"total_fractional_cycles"}, {83, L"player_score"}, {84, L"avg_total_hemoglobin_conc"},
        {85, L"min_total_hemoglobin_conc"}, {86, L"max_total_hemoglobin_conc"}, {87,
        L"avg_saturated_hemoglobin_percent"}, {88, L"min_saturated_hemoglobin_percent"}, {89,
        L"max_saturated_hemoglobin_percent"}, {91, L"avg_left_torque_effectiveness"}, {92,
        L"avg_right_torque_effectiveness"}, {93, L"avg_left_pedal_smoothness"}, {94,
        L"avg_right_pedal_smoothness"}, {95, L"avg_combined_pedal_smoothness"}, {98,
        L"time_standing"}, {99, L"stand_count"}, {100, L"avg_left_pco"}, {101, L"avg_right_pco"},
        {102, L"avg_left_power_phase"}, {103, L"avg_left_power_phase_peak"}, {104,
        L"avg_right_power_phase"}, {105, L"avg_right_power_phase_peak"}, {106,
        L"avg_power_position"}, {107, L"max_power_position"}, {108, L"avg_cadence_position"}, {109,
        L"max_cadence_position"}, {110, L"enhanced_avg_speed"}, {111, L"enhanced_max_speed"}, {112,
        L"enhanced_avg_altitude"}, {113, L"enhanced_min_altitude"}, {114,
        L"enhanced_max_altitude"}, {115, L"avg_lev_motor_power"}, {116, L"max_lev_motor_power"},
        {117, L"lev_battery_consumption"}, {118, L"avg_vertical_ratio"}, {119,
        L"avg_stance_time_balance"}, {120, L"avg_step_length"}, {121, L"avg_vam"}, {149,
        L"total_grit"}, {150, L"total_flow"}, {151, L"jump_count"}, {153, L"avg_grit"}, {154,
        L"avg_flow"}, {156, L"total_fractional_ascent"}, {157, L"total_fractional_descent"}, {158,
        L"avg_core_temperature"}, {159, L"min_core_temperature"}, {160, L"max_core_temperature"}}},
    {20, {{253, L"timestamp"}, {0, L"position_lat"}, {1, L"position_long"}, {2, L"altitude"}, {3,
        L"heart_rate"}, {4, L"cadence"}, {5, L"distance"}, {6, L"speed"}, {7, L"power"}, {8,
        L"compressed_speed_distance"}, {9, L"grade"}, {10, L"resistance"}, {11,
        L"time_from_course"}, {12, L"cycle_length"}, {13, L"temperature"}, {17, L"speed_1s"}, {18,
        L"cycles"}, {19, L"total_cycles"}, {28, L"compressed_accumulated_power"}, {29,
        L"accumulated_power"}, {30, L"left_right_balance"}, {31, L"gps_accuracy"}, {32,
        L"vertical_speed"}, {33, L"calories"}, {39, L"vertical_oscillation"}, {40,
        L"stance_time_percent"}, {41, L"stance_time"}, {42, L"activity_type"}, {43,
        L"left_torque_effectiveness"}, {44, L"right_torque_effectiveness"}, {45,
        L"left_pedal_smoothness"}, {46, L"right_pedal_smoothness"}, {47,
        L"combined_pedal_smoothness"}, {48, L"time128"}, {49, L"stroke_type"}, {50, L"zone"}, {51,
        L"ball_speed"}, {52, L"cadence256"}, {53, L"fractional_cadence"}, {54,
        L"total_hemoglobin_conc"}, {55, L"total_hemoglobin_conc_min"}, {56,
        L"total_hemoglobin_conc_max"}, {57, L"saturated_hemoglobin_percent"}, {58,
        L"saturated_hemoglobin_percent_min"}, {59, L"saturated_hemoglobin_percent_max"}, {62,
        L"device_index"}, {67, L"left_pco"}, {68, L"right_pco"}, {69, L"left_power_phase"}, {70,
        L"left_power_phase_peak"}, {71, L"right_power_phase"}, {72, L"right_power_phase_peak"},
        {73, L"enhanced_speed"}, {78, L"enhanced_altitude"}, {81, L"battery_soc"}, {82,
        L"motor_power"}, {83, L"vertical_ratio"}, {84, L"stance_time_balance"}, {85,
        L"step_length"}, {91, L"absolute_pressure"}, {92, L"depth"}, {93, L"next_stop_depth"}, {94,
        L"next_stop_time"}, {95, L"time_to_surface"}, {96, L"ndl_time"}, {97, L"cns_load"}, {98,
        L"n2_load"}, {114, L"grit"}, {115, L"flow"}, {117, L"ebike_travel_range"}, {118,
        L"ebike_battery_level"}, {119, L"ebike_assist_mode"}, {120, L"ebike_assist_level_percent"},
        {139, L"core_temperature"}}},
    {21, {{253, L"timestamp"}, {0, L"event"}, {1, L"event_type"}, {2, L"data16"}, {3, L"data"}, {4,
        L"event_group"}, {7, L"score"}, {8, L"opponent_score"}, {9, L"front_gear_num"}, {10,
        L"front_gear"}, {11, L"rear_gear_num"}, {12, L"rear_gear"}, {13, L"device_index"}, {21,
        L"radar_threat_level_max"}, {22, L"radar_threat_count"}, {23,
        L"radar_threat_avg_approach_speed"}, {24, L"radar_threat_max_approach_speed"}}},
    {23, {{253, L"timestamp"}, {0, L"device_index"}, {1, L"device_type"}, {2, L"manufacturer"}, {3,
        L"serial_number"}, {4, L"product"}, {5, L"software_version"}, {6, L"hardware_version"}, {7,
        L"cum_operating_time"}, {10, L"battery_voltage"}, {11, L"battery_status"}, {18,
        L"sensor_position"}, {19, L"descriptor"}, {20, L"ant_transmission_type"}, {21,
        L"ant_device_number"}, {22, L"ant_network"}, {25, L"source_type"}, {27, L"product_name"},
        {32, L"battery_level"}}},
    {206, {{0, L"developer_data_index"}, {1, L"field_definition_number"}, {2, L"fit_base_type_id"},
        {3, L"field_name"}, {4, L"array"}, {5, L"components"}, {6, L"scale"}, {7, L"offset"}, {8,
        L"units"}, {9, L"bits"}, {10, L"accumulate"}, {13, L"fit_base_unit_id"}, {14,
        L"native_mesg_num"}, {15, L"native_field_num"}}},
    {207, {{0, L"developer_id"}, {1, L"application_id"}, {2, L"manufacturer_id"}, {3,
        L"developer_data_index"}, {4, L"application_version"}}},
    {31, {{4, L"sport"}, {5, L"name"}, {6, L"capabilities"}, {7, L"sub_sport"}}},
    {32, {{254, L"message_index"}, {1, L"timestamp"}, {2, L"position_lat"}, {3, L"position_long"},
        {4, L"distance"}, {5, L"type"}, {6, L"name"}, {8, L"favorite"}}},};

// Session, lap and record appear here with selected fields only; for their other fields just
// number, name and position are checked, by kOrders. The remaining messages are covered in full.
// Narrow and enhanced fields belong together: altitude (2) passes its 16 bits to enhanced_altitude
// (78) with equal scale and offset, so a raw 3000 means 100 m in both. The targets are not in
// numeric step with their sources: session avg, max and min altitude go to 126, 128 and 127.
const FieldRow kRows[] = {
    {0, 0, L"type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {0, 1, L"manufacturer", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {0, 2, L"product", BaseType::Uint16, 1.0, 0.0, L"", false, 2, {}},
    {0, 3, L"serial_number", BaseType::Uint32z, 1.0, 0.0, L"", false, 0, {}},
    {0, 4, L"time_created", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {0, 5, L"number", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {0, 8, L"product_name", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {34, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {34, 0, L"total_timer_time", BaseType::Uint32, 1000.0, 0.0, L"s", false, 0, {}},
    {34, 1, L"num_sessions", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {34, 2, L"type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {34, 3, L"event", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {34, 4, L"event_type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {34, 5, L"local_timestamp", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {34, 6, L"event_group", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {18, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {18, 0, L"event", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {18, 1, L"event_type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {18, 2, L"start_time", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {18, 3, L"start_position_lat", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {18, 4, L"start_position_long", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {18, 5, L"sport", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {18, 6, L"sub_sport", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {18, 7, L"total_elapsed_time", BaseType::Uint32, 1000.0, 0.0, L"s", false, 0, {}},
    {18, 8, L"total_timer_time", BaseType::Uint32, 1000.0, 0.0, L"s", false, 0, {}},
    {18, 9, L"total_distance", BaseType::Uint32, 100.0, 0.0, L"m", false, 0, {}},
    {18, 10, L"total_cycles", BaseType::Uint32, 1.0, 0.0, L"cycles", false, 2, {}},
    {18, 14, L"avg_speed", BaseType::Uint16, 1000.0, 0.0, L"m/s", false, 0, {{124, 16, 1000.0, 0.0,
        false}}},
    {18, 15, L"max_speed", BaseType::Uint16, 1000.0, 0.0, L"m/s", false, 0, {{125, 16, 1000.0, 0.0,
        false}}},
    {18, 18, L"avg_cadence", BaseType::Uint8, 1.0, 0.0, L"rpm", false, 1, {}},
    {18, 19, L"max_cadence", BaseType::Uint8, 1.0, 0.0, L"rpm", false, 1, {}},
    {18, 28, L"trigger", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {18, 49, L"avg_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{126, 16, 5.0, 500.0,
        false}}},
    {18, 50, L"max_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{128, 16, 5.0, 500.0,
        false}}},
    {18, 71, L"min_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{127, 16, 5.0, 500.0,
        false}}},
    {18, 124, L"enhanced_avg_speed", BaseType::Uint32, 1000.0, 0.0, L"m/s", false, 0, {}},
    {18, 125, L"enhanced_max_speed", BaseType::Uint32, 1000.0, 0.0, L"m/s", false, 0, {}},
    {18, 126, L"enhanced_avg_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {18, 127, L"enhanced_min_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {18, 128, L"enhanced_max_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {19, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {19, 0, L"event", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {19, 1, L"event_type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {19, 2, L"start_time", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {19, 3, L"start_position_lat", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {19, 4, L"start_position_long", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {19, 5, L"end_position_lat", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {19, 6, L"end_position_long", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {19, 7, L"total_elapsed_time", BaseType::Uint32, 1000.0, 0.0, L"s", false, 0, {}},
    {19, 8, L"total_timer_time", BaseType::Uint32, 1000.0, 0.0, L"s", false, 0, {}},
    {19, 9, L"total_distance", BaseType::Uint32, 100.0, 0.0, L"m", false, 0, {}},
    {19, 10, L"total_cycles", BaseType::Uint32, 1.0, 0.0, L"cycles", false, 2, {}},
    {19, 13, L"avg_speed", BaseType::Uint16, 1000.0, 0.0, L"m/s", false, 0, {{110, 16, 1000.0, 0.0,
        false}}},
    {19, 14, L"max_speed", BaseType::Uint16, 1000.0, 0.0, L"m/s", false, 0, {{111, 16, 1000.0, 0.0,
        false}}},
    {19, 17, L"avg_cadence", BaseType::Uint8, 1.0, 0.0, L"rpm", false, 1, {}},
    {19, 18, L"max_cadence", BaseType::Uint8, 1.0, 0.0, L"rpm", false, 1, {}},
    {19, 21, L"total_ascent", BaseType::Uint16, 1.0, 0.0, L"m", false, 0, {}},
    {19, 22, L"total_descent", BaseType::Uint16, 1.0, 0.0, L"m", false, 0, {}},
    {19, 24, L"lap_trigger", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {19, 25, L"sport", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {19, 26, L"event_group", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {19, 42, L"avg_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{112, 16, 5.0, 500.0,
        false}}},
    {19, 43, L"max_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{114, 16, 5.0, 500.0,
        false}}},
    {19, 62, L"min_altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{113, 16, 5.0, 500.0,
        false}}},
    {19, 110, L"enhanced_avg_speed", BaseType::Uint32, 1000.0, 0.0, L"m/s", false, 0, {}},
    {19, 111, L"enhanced_max_speed", BaseType::Uint32, 1000.0, 0.0, L"m/s", false, 0, {}},
    {19, 112, L"enhanced_avg_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {19, 113, L"enhanced_min_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {19, 114, L"enhanced_max_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {20, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {20, 0, L"position_lat", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {20, 1, L"position_long", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {20, 2, L"altitude", BaseType::Uint16, 5.0, 500.0, L"m", false, 0, {{78, 16, 5.0, 500.0,
        false}}},
    {20, 3, L"heart_rate", BaseType::Uint8, 1.0, 0.0, L"bpm", false, 0, {}},
    {20, 4, L"cadence", BaseType::Uint8, 1.0, 0.0, L"rpm", false, 0, {}},
    {20, 5, L"distance", BaseType::Uint32, 100.0, 0.0, L"m", true, 0, {}},
    {20, 6, L"speed", BaseType::Uint16, 1000.0, 0.0, L"m/s", false, 0, {{73, 16, 1000.0, 0.0,
        false}}},
    {20, 7, L"power", BaseType::Uint16, 1.0, 0.0, L"watts", false, 0, {}},
    {20, 8, L"compressed_speed_distance", BaseType::Byte, 1.0, 0.0, L"", false, 0, {{6, 12, 100.0,
        0.0, false}, {5, 12, 16.0, 0.0, true}}},
    {20, 13, L"temperature", BaseType::Sint8, 1.0, 0.0, L"C", false, 0, {}},
    {20, 18, L"cycles", BaseType::Uint8, 1.0, 0.0, L"cycles", false, 0, {{19, 8, 1.0, 0.0, true}}},
    {20, 19, L"total_cycles", BaseType::Uint32, 1.0, 0.0, L"cycles", true, 0, {}},
    {20, 28, L"compressed_accumulated_power", BaseType::Uint16, 1.0, 0.0, L"watts", false, 0, {{29,
        16, 1.0, 0.0, true}}},
    {20, 29, L"accumulated_power", BaseType::Uint32, 1.0, 0.0, L"watts", true, 0, {}},
    {20, 52, L"cadence256", BaseType::Uint16, 256.0, 0.0, L"rpm", false, 0, {}},
    {20, 53, L"fractional_cadence", BaseType::Uint8, 128.0, 0.0, L"rpm", false, 0, {}},
    {20, 73, L"enhanced_speed", BaseType::Uint32, 1000.0, 0.0, L"m/s", false, 0, {}},
    {20, 78, L"enhanced_altitude", BaseType::Uint32, 5.0, 500.0, L"m", false, 0, {}},
    {21, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {21, 0, L"event", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {21, 1, L"event_type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {21, 2, L"data16", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {{3, 16, 1.0, 0.0, false}}},
    {21, 3, L"data", BaseType::Uint32, 1.0, 0.0, L"", false, 21, {}},
    {21, 4, L"event_group", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {21, 7, L"score", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {21, 8, L"opponent_score", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {21, 9, L"front_gear_num", BaseType::Uint8z, 1.0, 0.0, L"", false, 0, {}},
    {21, 10, L"front_gear", BaseType::Uint8z, 1.0, 0.0, L"", false, 0, {}},
    {21, 11, L"rear_gear_num", BaseType::Uint8z, 1.0, 0.0, L"", false, 0, {}},
    {21, 12, L"rear_gear", BaseType::Uint8z, 1.0, 0.0, L"", false, 0, {}},
    {21, 13, L"device_index", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {21, 21, L"radar_threat_level_max", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {21, 22, L"radar_threat_count", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {21, 23, L"radar_threat_avg_approach_speed", BaseType::Uint8, 10.0, 0.0, L"m/s", false, 0, {}},
    {21, 24, L"radar_threat_max_approach_speed", BaseType::Uint8, 10.0, 0.0, L"m/s", false, 0, {}},
    {23, 253, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {23, 0, L"device_index", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {23, 1, L"device_type", BaseType::Uint8, 1.0, 0.0, L"", false, 2, {}},
    {23, 2, L"manufacturer", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {23, 3, L"serial_number", BaseType::Uint32z, 1.0, 0.0, L"", false, 0, {}},
    {23, 4, L"product", BaseType::Uint16, 1.0, 0.0, L"", false, 2, {}},
    {23, 5, L"software_version", BaseType::Uint16, 100.0, 0.0, L"", false, 0, {}},
    {23, 6, L"hardware_version", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {23, 7, L"cum_operating_time", BaseType::Uint32, 1.0, 0.0, L"s", false, 0, {}},
    {23, 10, L"battery_voltage", BaseType::Uint16, 256.0, 0.0, L"V", false, 0, {}},
    {23, 11, L"battery_status", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {23, 18, L"sensor_position", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {23, 19, L"descriptor", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {23, 20, L"ant_transmission_type", BaseType::Uint8z, 1.0, 0.0, L"", false, 0, {}},
    {23, 21, L"ant_device_number", BaseType::Uint16z, 1.0, 0.0, L"", false, 0, {}},
    {23, 22, L"ant_network", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {23, 25, L"source_type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {23, 27, L"product_name", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {23, 32, L"battery_level", BaseType::Uint8, 1.0, 0.0, L"%", false, 0, {}},
    {206, 0, L"developer_data_index", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 1, L"field_definition_number", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 2, L"fit_base_type_id", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 3, L"field_name", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {206, 4, L"array", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 5, L"components", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {206, 6, L"scale", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 7, L"offset", BaseType::Sint8, 1.0, 0.0, L"", false, 0, {}},
    {206, 8, L"units", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {206, 9, L"bits", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {206, 10, L"accumulate", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {206, 13, L"fit_base_unit_id", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {206, 14, L"native_mesg_num", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {206, 15, L"native_field_num", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {207, 0, L"developer_id", BaseType::Byte, 1.0, 0.0, L"", false, 0, {}},
    {207, 1, L"application_id", BaseType::Byte, 1.0, 0.0, L"", false, 0, {}},
    {207, 2, L"manufacturer_id", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {207, 3, L"developer_data_index", BaseType::Uint8, 1.0, 0.0, L"", false, 0, {}},
    {207, 4, L"application_version", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {31, 4, L"sport", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {31, 5, L"name", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {31, 6, L"capabilities", BaseType::Uint32z, 1.0, 0.0, L"", false, 0, {}},
    {31, 7, L"sub_sport", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {32, 254, L"message_index", BaseType::Uint16, 1.0, 0.0, L"", false, 0, {}},
    {32, 1, L"timestamp", BaseType::Uint32, 1.0, 0.0, L"", false, 0, {}},
    {32, 2, L"position_lat", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {32, 3, L"position_long", BaseType::Sint32, 1.0, 0.0, L"semicircles", false, 0, {}},
    {32, 4, L"distance", BaseType::Uint32, 100.0, 0.0, L"m", false, 0, {}},
    {32, 5, L"type", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},
    {32, 6, L"name", BaseType::String, 1.0, 0.0, L"", false, 0, {}},
    {32, 8, L"favorite", BaseType::Enum, 1.0, 0.0, L"", false, 0, {}},};

// Rows of one main field must stand together and in profile order, because the test derives each
// position from the row before. In the 21/3 rows the component lists follow bit order, not field
// order: gear_change_data fills fields 11, 12, 9 and 10 with eight bits each. With components
// unpacked from the lowest bits up, as FIT does, 0x04030201 gives 1, 2, 3 and 4 to those fields.
const SubFieldRow kSubFields[] = {
    {0, 2, L"favero_product", BaseType::Uint16, 1.0, L"", {{1, 263}}, {}},
    {0, 2, L"garmin_product", BaseType::Uint16, 1.0, L"", {{1, 1}, {1, 15}, {1, 13}, {1, 89}}, {}},
    {18, 10, L"total_strides", BaseType::Uint32, 1.0, L"strides", {{5, 1}, {5, 11}}, {}},
    {18, 10, L"total_strokes", BaseType::Uint32, 1.0, L"strokes", {{5, 2}, {5, 5}, {5, 15}, {5,
        37}}, {}},
    {18, 18, L"avg_running_cadence", BaseType::Uint8, 1.0, L"strides/min", {{5, 1}}, {}},
    {18, 19, L"max_running_cadence", BaseType::Uint8, 1.0, L"strides/min", {{5, 1}}, {}},
    {19, 10, L"total_strides", BaseType::Uint32, 1.0, L"strides", {{25, 1}, {25, 11}}, {}},
    {19, 10, L"total_strokes", BaseType::Uint32, 1.0, L"strokes", {{25, 2}, {25, 5}, {25, 15}, {25,
        37}}, {}},
    {19, 17, L"avg_running_cadence", BaseType::Uint8, 1.0, L"strides/min", {{25, 1}}, {}},
    {19, 18, L"max_running_cadence", BaseType::Uint8, 1.0, L"strides/min", {{25, 1}}, {}},
    {21, 3, L"timer_trigger", BaseType::Enum, 1.0, L"", {{0, 0}}, {}},
    {21, 3, L"course_point_index", BaseType::Uint16, 1.0, L"", {{0, 10}}, {}},
    {21, 3, L"battery_level", BaseType::Uint16, 1000.0, L"V", {{0, 11}}, {}},
    {21, 3, L"virtual_partner_speed", BaseType::Uint16, 1000.0, L"m/s", {{0, 12}}, {}},
    {21, 3, L"hr_high_alert", BaseType::Uint8, 1.0, L"bpm", {{0, 13}}, {}},
    {21, 3, L"hr_low_alert", BaseType::Uint8, 1.0, L"bpm", {{0, 14}}, {}},
    {21, 3, L"speed_high_alert", BaseType::Uint32, 1000.0, L"m/s", {{0, 15}}, {}},
    {21, 3, L"speed_low_alert", BaseType::Uint32, 1000.0, L"m/s", {{0, 16}}, {}},
    {21, 3, L"cad_high_alert", BaseType::Uint16, 1.0, L"rpm", {{0, 17}}, {}},
    {21, 3, L"cad_low_alert", BaseType::Uint16, 1.0, L"rpm", {{0, 18}}, {}},
    {21, 3, L"power_high_alert", BaseType::Uint16, 1.0, L"watts", {{0, 19}}, {}},
    {21, 3, L"power_low_alert", BaseType::Uint16, 1.0, L"watts", {{0, 20}}, {}},
    {21, 3, L"time_duration_alert", BaseType::Uint32, 1000.0, L"s", {{0, 23}}, {}},
    {21, 3, L"distance_duration_alert", BaseType::Uint32, 100.0, L"m", {{0, 24}}, {}},
    {21, 3, L"calorie_duration_alert", BaseType::Uint32, 1.0, L"calories", {{0, 25}}, {}},
    {21, 3, L"fitness_equipment_state", BaseType::Enum, 1.0, L"", {{0, 27}}, {}},
    {21, 3, L"sport_point", BaseType::Uint32, 1.0, L"", {{0, 33}}, {{7, 16, 1.0, 0.0, false}, {8,
        16, 1.0, 0.0, false}}},
    {21, 3, L"gear_change_data", BaseType::Uint32, 1.0, L"", {{0, 42}, {0, 43}}, {{11, 8, 1.0, 0.0,
        false}, {12, 8, 1.0, 0.0, false}, {9, 8, 1.0, 0.0, false}, {10, 8, 1.0, 0.0, false}}},
    {21, 3, L"rider_position", BaseType::Enum, 1.0, L"", {{0, 44}}, {}},
    {21, 3, L"comm_timeout", BaseType::Uint16, 1.0, L"", {{0, 47}}, {}},
    {21, 3, L"radar_threat_alert", BaseType::Uint32, 1.0, L"", {{0, 75}}, {{21, 8, 1.0, 0.0,
        false}, {22, 8, 1.0, 0.0, false}, {23, 8, 10.0, 0.0, false}, {24, 8, 10.0, 0.0, false}}},
    {23, 1, L"antplus_device_type", BaseType::Uint8, 1.0, L"", {{25, 1}}, {}},
    {23, 1, L"ant_device_type", BaseType::Uint8, 1.0, L"", {{25, 0}}, {}},
    {23, 4, L"favero_product", BaseType::Uint16, 1.0, L"", {{2, 263}}, {}},
    {23, 4, L"garmin_product", BaseType::Uint16, 1.0, L"", {{2, 1}, {2, 15}, {2, 13}, {2, 89}}, {}},};

// Compares a component array from the profile with an expected list, for both fields and
// subfields. It returns nothing because a fatal gtest check is allowed only in functions returning
// void.
void ExpectComponents(const ProfileComponent* actual, std::uint16_t count,
                      const std::vector<Component>& expected)
{
    // Equal lengths must be certain before the loop, which indexes actual by the length of
    // expected. On a mismatch only this helper returns; the calling test goes on with its next row
    // and is still marked as failed.
    ASSERT_EQ(count, expected.size());
    // Checks both directions at once: no components requires a null pointer, and a non-empty list
    // requires a real one.
    EXPECT_EQ(actual == nullptr, expected.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the position to the trace of the caller, so a failure names message, field and
        // component, such as 20/8 with component 1 for the distance slice.
        SCOPED_TRACE(testing::Message() << "component " << i);
        EXPECT_EQ(actual[i].num, expected[i].num);
        EXPECT_EQ(actual[i].bits, expected[i].bits);
        // Exact comparison of doubles works here because the expected scales and offsets are whole
        // numbers, which a double holds without rounding.
        EXPECT_EQ(actual[i].scale, expected[i].scale);
        EXPECT_EQ(actual[i].offset, expected[i].offset);
        EXPECT_EQ(actual[i].accumulate, expected[i].accumulate);
    }
}

// Wraps profile text for comparison by content; comparing two wchar_t pointers would compare
// addresses. A null pointer becomes a visible marker, since building a std::wstring from null is
// undefined.
std::wstring Text(const wchar_t* text)
{
    return text == nullptr ? std::wstring(L"<null>") : std::wstring(text);
}

// The subfield that applies when the other fields of the message hold the
// given values, or null when the main field is read.
const ProfileSubField* Applying(const ProfileField& field, std::uint8_t refFieldNum,
                                std::uint32_t value)
{
    // Subfields are tried in table order and the first match wins. For event data with field 0
    // holding 43, the search passes the earlier subfields and stops at the second condition of
    // gear_change_data. A field without subfields skips the loop and yields null.
    for (std::uint16_t s = 0; s < field.numSubFields; ++s) {
        const ProfileSubField& sub = field.subFields[s];
        for (std::uint16_t m = 0; m < sub.numMaps; ++m) {
            // Both halves must match in the same condition: the value 1 in field 0 of file_id does
            // not select garmin_product, which asks for 1 in field 1. The result points into the
            // profile, not to a copy.
            if (sub.maps[m].refFieldNum == refFieldNum && sub.maps[m].refFieldValue == value)
                return &sub;
        }
    }
    return nullptr;
}

} // namespace

// Checks position, number and name of each row, then asks the profile for the position of the same
// number, so table and lookup must agree.
TEST(FitProfileRows, FieldOrderOfTheHandledMessages)
{
    for (const MesgOrder& order : kOrders) {
        const ProfileMesg* mesg = Profile::GetMesg(order.mesg);
        // Fatal, since the pointer is used right after. Directly in a test body this ends the
        // whole test, so later messages are not checked once one is absent.
        ASSERT_NE(mesg, nullptr) << order.mesg;
        // Placed after the null check because it reads the name.
        SCOPED_TRACE(Text(mesg->name));
        // Makes the shared index of the loop valid for both lists, and rejects an added or dropped
        // row even where the leading rows still match.
        ASSERT_EQ(mesg->numFields, order.fields.size());
        for (std::uint16_t i = 0; i < mesg->numFields; ++i) {
            EXPECT_EQ(mesg->fields[i].num, order.fields[i].num) << "row " << i;
            EXPECT_EQ(Text(mesg->fields[i].name), order.fields[i].name) << "row " << i;
            // The lookup must return the row position, not the field number: in record, field 0
            // sits in row 1 because timestamp comes first. A number used twice would fail here as
            // well, as one lookup cannot return two positions.
            EXPECT_EQ(Profile::GetFieldIndex(order.mesg, order.fields[i].num), i);
        }
    }
}

// Fetches each expected row by message and field number, so kRows may be in any order and may
// leave fields out.
TEST(FitProfileRows, ColumnsOfTheHandledFields)
{
    for (const FieldRow& row : kRows) {
        // The cast makes the field number print as digits; a uint8_t would be streamed as a
        // character. Altitude of record shows as 20/2.
        SCOPED_TRACE(testing::Message() << row.mesg << "/" << int(row.num));
        const ProfileField* field = Profile::GetField(row.mesg, row.num);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Text(field->name), row.name);
        EXPECT_EQ(field->type, row.type);
        // Scale and offset are compared apart, since a matching result for one raw value could
        // hide two wrong columns: 3000 gives 100 m with scale 5 and offset 500, but also with
        // scale 6 and offset 400.
        EXPECT_EQ(field->scale, row.scale);
        EXPECT_EQ(field->offset, row.offset);
        EXPECT_EQ(Text(field->units), row.units);
        EXPECT_EQ(field->isAccumulated, row.accumulated);
        EXPECT_EQ(field->numSubFields, row.numSubFields);
        ExpectComponents(field->components, field->numComponents, row.components);
    }
}

// Walks the expected subfields while deriving each one's position within its main field, because
// SubFieldRow stores none.
TEST(FitProfileRows, SubFieldsOfTheHandledFields)
{
    std::uint16_t index = 0;
    // An index loop, because each row is compared with the one before it.
    for (std::size_t i = 0; i < std::size(kSubFields); ++i) {
        const SubFieldRow& row = kSubFields[i];
        // A new message or field restarts the count. The two file_id product rows get 0 and 1,
        // then 18/10 starts again at 0. The i > 0 test comes first so that the row before the
        // first is never read.
        if (i > 0 && (kSubFields[i - 1].mesg != row.mesg || kSubFields[i - 1].field != row.field))
            index = 0;
        SCOPED_TRACE(testing::Message() << row.mesg << "/" << int(row.field) << "/" << index);
        // The increment comes after the trace is built, so the label and the lookup use the same
        // position.
        const ProfileSubField* sub = Profile::GetSubField(row.mesg, row.field, index++);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(Text(sub->name), row.name);
        EXPECT_EQ(sub->type, row.type);
        EXPECT_EQ(sub->scale, row.scale);
        // No column exists for this: each listed subfield is expected without an offset.
        EXPECT_EQ(sub->offset, 0.0);
        EXPECT_EQ(Text(sub->units), row.units);
        // Guards the indexing below and also catches an extra condition, which would make the
        // subfield apply in more cases than listed.
        ASSERT_EQ(sub->numMaps, row.maps.size());
        for (std::size_t m = 0; m < row.maps.size(); ++m) {
            EXPECT_EQ(sub->maps[m].refFieldNum, row.maps[m].refFieldNum) << "map " << m;
            EXPECT_EQ(sub->maps[m].refFieldValue, row.maps[m].refFieldValue) << "map " << m;
        }
        ExpectComponents(sub->components, sub->numComponents, row.components);
    }
}

// Follows the whole path from a reference value to the subfield that applies, using the conditions
// stored in the profile rather than the expected tables above.
TEST(FitProfileRows, SubFieldChosenByTheReferenceField)
{
    // One lookup: mesg and field name the main field, refFieldNum and value describe one other
    // field of the message.
    struct Case {
        std::uint16_t mesg;
        std::uint8_t field;
        std::uint8_t refFieldNum;
        std::uint32_t value;
        const wchar_t* expected;  // null: the main field is read
    };
    // Includes values that must select nothing, which the table comparison does not show by
    // example. The same reading can differ by message: total_cycles with 2 in field 25 is
    // total_strokes in lap, where 25 is sport, but plain total_cycles in session, where 25 is
    // first_lap_index and sport is 5.
    const Case cases[] = {
        {0, 2, 1, 1, L"garmin_product"},      // file_id product by manufacturer
        {0, 2, 1, 15, L"garmin_product"},
        {0, 2, 1, 13, L"garmin_product"},
        {0, 2, 1, 89, L"garmin_product"},
        {0, 2, 1, 263, L"favero_product"},
        {0, 2, 1, 2, nullptr},
        {0, 2, 1, 0, nullptr},
        {0, 2, 0, 1, nullptr},                // another field holding 1 selects nothing
        {21, 3, 0, 42, L"gear_change_data"},  // event data by event
        {21, 3, 0, 43, L"gear_change_data"},
        {21, 3, 0, 0, L"timer_trigger"},
        {21, 3, 0, 75, L"radar_threat_alert"},
        {21, 3, 0, 1, nullptr},
        {19, 17, 25, 1, L"avg_running_cadence"},  // lap cadence and cycles by sport
        {19, 17, 25, 2, nullptr},
        {19, 10, 25, 1, L"total_strides"},
        {19, 10, 25, 11, L"total_strides"},
        {19, 10, 25, 37, L"total_strokes"},
        {19, 10, 25, 3, nullptr},
        {18, 10, 5, 15, L"total_strokes"},        // session keeps sport in field 5
        {18, 10, 25, 2, nullptr},
    };
    for (const Case& c : cases) {
        // Reads as 21/3 with 0=42, again with casts so the 8-bit numbers print as digits.
        SCOPED_TRACE(testing::Message() << c.mesg << "/" << int(c.field) << " with "
                                        << int(c.refFieldNum) << "=" << c.value);
        const ProfileField* field = Profile::GetField(c.mesg, c.field);
        // Applying takes a reference, so the pointer must be valid before it is dereferenced.
        ASSERT_NE(field, nullptr);
        const ProfileSubField* sub = Applying(*field, c.refFieldNum, c.value);
        // Null is handled apart because comparing a std::wstring with a null wchar_t pointer is
        // undefined. In the other branch a missing subfield turns into the marker from Text and
        // fails with a readable message.
        if (c.expected == nullptr)
            EXPECT_EQ(sub, nullptr) << Text(sub ? sub->name : nullptr);
        else
            EXPECT_EQ(Text(sub ? sub->name : nullptr), c.expected);
    }
}
