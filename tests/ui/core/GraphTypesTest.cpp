// The graph types of the diagrams: both tables, identifiers, kinds,
// conversions and the formats of the cursor texts.
#include "ui/core/GraphTypes.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the lookup tables and functions behind the graphs: titles, quantities and formats in
// metric (0) and imperial (1), the search by identifier, the kind of a graph number, the unit
// conversions and the text formatting. A graph number indexes both tables, so the same identifier
// must stand at the same place in each, while titles and quantities may differ. FindGraphType
// leads from an identifier to that number, and GetGraphKind from the number to its kind. The tests
// share no state and can run in any order.
TEST(GraphTypes, TablesShareOrderAndIdentifiers)
{
    const GraphTypeTable& metric = GetGraphTypes(0);
    const GraphTypeTable& imperial = GetGraphTypes(1);
    // Searching for the identifier of row i must return i itself, so the loop also fails when two
    // rows carry the same identifier: the search can give only one number for both.
    for (int i = 0; i < GraphTypeCount; ++i) {
        EXPECT_STREQ(metric[i].identifier, imperial[i].identifier) << i;
        EXPECT_EQ(FindGraphType(metric[i].identifier), i);
        EXPECT_FALSE(metric[i].title.empty()) << i;
    }
    // The match is exact, including upper and lower case. A miss gives -1, which is no index into
    // the tables, so it has to be tested before it is used as one.
    EXPECT_EQ(FindGraphType(L"CUR_SPEED_2"), 5);
    EXPECT_EQ(FindGraphType(L"cur_speed_2"), -1);
    EXPECT_EQ(FindGraphType(L""), -1);
    // Addresses are compared here, not contents: a system number other than 0 and 1, such as 7,
    // gets the metric table itself.
    EXPECT_EQ(&GetGraphTypes(7), &metric);

    // The quantity changes between the systems only where the title names a length that changes
    // too: 100m against 100yd in row 13 is 5 against 7. A mere change of unit, as in row 5, keeps
    // the quantity.
    struct Case {
        int number;
        const wchar_t* metricTitle;
        const wchar_t* imperialTitle;
        int metricQuantity, imperialQuantity;
    } cases[] = {
        {0, L" None", L" None", 0, 0},
        {1, L"Elevation [m]", L"Elevation [ft]", 17, 17},
        {5, L"Cur. Speed [km/h]", L"Cur. Speed [mi/h]", 3, 3},
        {11, L"Avr. Pace [/km]", L"Avr. Pace [/mi]", 4, 4},
        {13, L"Avr. 100m Speed [km/h]", L"Avr. 100yd Speed [mi/h]", 5, 7},
        {19, L"Avr. 1km Pace [/km]", L"Avr. 1mi Pace [/mi]", 6, 8},
        {26, L"Split 1km Pace [/100m]", L"Split 1mi Pace [/100yd]", 10, 12},
        {29, L"Autosplit Speed [km/h]", L"Autosplit Speed [mi/h]", 13, 13},
        {34, L"Time of Day", L"Time of Day", 26, 26},
        {42, L"Power Histogram [W]", L"Power Histogram [W]", 22, 22},
        {43, L"Temperature [\u00B0C]", L"Temperature [\u00B0F]", 25, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(metric[c.number].title, c.metricTitle);
        EXPECT_EQ(imperial[c.number].title, c.imperialTitle);
        EXPECT_EQ(metric[c.number].quantity, c.metricQuantity) << c.number;
        EXPECT_EQ(imperial[c.number].quantity, c.imperialQuantity) << c.number;
    }
    EXPECT_EQ(metric[0].noValue, L"km");
    EXPECT_EQ(imperial[0].noValue, L"mi");
}

TEST(GraphTypes, ConversionsAsATable)
{
    // Paces are the length divided by the speed in metres per second: 1000 / 2.5 = 400 s for a
    // kilometre, 100 / 2.5 = 40 s for 100 m. That division is why a speed of 0 ends in infinity
    // below.
    struct Case {
        GraphConversion conversion;
        double in, out;
    } cases[] = {
        {GraphConversion::MetresToMiles, 1609.344, 1.0},
        {GraphConversion::MetresToFeet, 0.9144, 3.0},
        {GraphConversion::MetresToKilometres, 2500.0, 2.5},
        {GraphConversion::MpsToKmh, 10.0, 36.0},
        {GraphConversion::MpsToYardsPerSecond, 0.9144, 1.0},
        {GraphConversion::MpsToMph, 0.44704, 1.0},
        {GraphConversion::SecondsPerKm, 2.5, 400.0},
        {GraphConversion::SecondsPer100m, 2.5, 40.0},
        {GraphConversion::SecondsPer100yd, 0.9144, 100.0},
        {GraphConversion::SecondsPerMile, 1609.344 / 600.0, 600.0},
        {GraphConversion::CelsiusToFahrenheit, 20.0, 68.0},
        {GraphConversion::CelsiusToFahrenheit, -40.0, -40.0},
        {GraphConversion::Identity, 7.25, 7.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ConvertGraphValue(c.conversion, c.in), c.out, 1e-9) << static_cast<int>(c.conversion);
    // The pace of a standing point has no finite value: the pane treats it as missing.
    EXPECT_TRUE(std::isinf(ConvertGraphValue(GraphConversion::SecondsPerKm, 0.0)));
}

TEST(GraphTypes, KindsByNumber)
{
    struct Case {
        int number;
        GraphKind kind;
    } cases[] = {{0, GraphKind::None},       {1, GraphKind::Elevation},   {2, GraphKind::Value},
                 {3, GraphKind::Histogram},  {4, GraphKind::Value},       {6, GraphKind::Pace},
                 {31, GraphKind::Pace},      {29, GraphKind::Value},      {32, GraphKind::Elapsed},
                 {33, GraphKind::Relative},  {34, GraphKind::TimeOfDay},  {36, GraphKind::Value},
                 {37, GraphKind::Histogram}, {39, GraphKind::Histogram},  {42, GraphKind::Histogram},
                 {43, GraphKind::Temperature}, {44, GraphKind::None},     {-1, GraphKind::None}};
    for (const Case& c : cases)
        EXPECT_EQ(GetGraphKind(c.number), c.kind) << c.number;
    // The numbers 4 to 31 are 28 graphs, and 14 paces plus 14 values account for all of them, so
    // no other kind can hide in this range.
    int paces = 0, values = 0;
    for (int i = 4; i < 32; ++i) {
        paces += GetGraphKind(i) == GraphKind::Pace ? 1 : 0;
        values += GetGraphKind(i) == GraphKind::Value ? 1 : 0;
    }
    EXPECT_EQ(paces, 14);
    EXPECT_EQ(values, 14);
}

TEST(GraphTypes, FormatsWriteNumbersTextsAndPerCentSigns)
{
    const GraphTypeTable& metric = GetGraphTypes(0);
    EXPECT_EQ(FormatGraphText(metric[0].valueFormat, {12.34}), L"12.3 km");
    EXPECT_EQ(FormatGraphText(metric[1].valueFormat, {512.4, 90.6}), L" \u00B7 512 m \u00B7 91 m+");
    // -3.25 is exact in binary and lies halfway between two results; the tie goes to the even
    // digit, hence -3.2 and not -3.3.
    EXPECT_EQ(FormatGraphText(metric[2].valueFormat, {-3.25}), L" \u00B7 -3.2 %");
    EXPECT_EQ(FormatGraphText(metric[2].noValue), L" \u00B7 -- %");
    // A pace arrives as finished text instead of a number: the list of numbers is empty and the
    // third argument fills the format.
    EXPECT_EQ(FormatGraphText(metric[19].valueFormat, {}, L"00:10:00"), L" \u00B7 00:10:00/km");
    EXPECT_EQ(FormatGraphText(metric[40].valueFormat, {250.0}), L" \u00B7 250W");
    EXPECT_EQ(FormatGraphText(L"%.0lf bpm ", {110.0}), L"110 bpm ");
    EXPECT_EQ(FormatGraphText(L"%.1lf %% ", {2.5}), L"2.5 % ");
}
