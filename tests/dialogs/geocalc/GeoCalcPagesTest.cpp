/*
 * Operates the geo calculation pages and their property sheet as a user would, through numeric
 * control ids, and compares the shown texts and the written profile keys with fixed values. Stored
 * settings go into a temporary profile before a page is built, because the constructor loads them
 * and showing the page calculates with them. After that, control 1012 starts a calculation, while
 * choosing a format or unit, or swapping, recalculates by itself. SaveState writes the state back,
 * so a second page or a look at the profile can check what was kept. Positions are compared as
 * exact text where the notation matters and parsed back where only the value does.
 */
#include "GeoCalcTestKit.h"

#include "dialogs/geocalc/DlgConversion.h"
#include "dialogs/geocalc/DlgDatumConv.h"
#include "dialogs/geocalc/DlgDistance.h"
#include "dialogs/geocalc/DlgProjection.h"
#include "dialogs/geocalc/GeoCalcPropSheet.h"
#include "geo/base/Geodesy.h"
#include "geo/calc/CoordinateParse.h"
#include "support/qt/WhenModalShown.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace geocalctest;

namespace {

// Sections of the profile the pages load from and save to. A seeded value reaches a page only if
// section and key match exactly; otherwise the page silently starts from its defaults.
constexpr const wchar_t* kConversion = L"Appearance\\DlgConversion";
constexpr const wchar_t* kDatum = L"Appearance\\DlgDatumConv";
constexpr const wchar_t* kDistance = L"Appearance\\DlgDistance";
constexpr const wchar_t* kProjection = L"Appearance\\DlgProjection";

// Reads a shown position back into numbers. It uses EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value; after unreadable text the failure is recorded and the
// caller goes on with whatever position holds.
ParsedPosition Parse(const std::wstring& text)
{
    ParsedPosition position;
    EXPECT_TRUE(ParsePosition(text, position)) << testing::PrintToString(text);
    return position;
}

} // namespace

// --- Format page -------------------------------------------------------------

TEST(DlgConversionTest, ShowsThePositionInTheThreeChosenNotations)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CDlgConversion page(temp.profile);
    page.show();
    Type(page, 1064, QStringLiteral("S33 52.5678 W151 12.3456"));
    Click(page, 1012);

    // The defaults: decimal degrees, degrees and minutes, degrees, minutes and
    // seconds, each with its hemisphere sign.
    const double lat = -(33 + 52.5678 / 60);
    // South and west make both values negative, with the sign covering the minutes too: 52.5678 /
    // 60 = 0.87613 gives -33.87613, and 12.3456 / 60 = 0.20576 gives -151.20576. In the third
    // notation 0.5678 minutes become 34.068 seconds, shown as 34.07.
    const double lon = -(151 + 12.3456 / 60);
    EXPECT_EQ(Text(page, 1066), L"-33.87613000, -151.20576000");
    EXPECT_EQ(Text(page, 1068), L"-33 52.5678, -151 12.3456");
    EXPECT_EQ(Text(page, 1070), L"-33 52 34.07, -151 12 20.74");
    struct Output {
        int id;
        // Half of the last shown digit, the largest error that rounding may cause. For seconds
        // with two decimals that is 0.005 / 3600 degrees; 34.068 shown as 34.07 is off by 0.002
        // seconds and stays within it.
        double halfUnit; // degrees
    };
    for (const Output o : {Output{1066, 0.5e-8}, Output{1068, 0.5e-4 / 60}, Output{1070, 0.5e-2 / 3600}}) {
        const ParsedPosition shown = Parse(Text(page, o.id));
        EXPECT_NEAR(shown.latitude, lat, o.halfUnit) << o.id;
        EXPECT_NEAR(shown.longitude, lon, o.halfUnit) << o.id;
    }

    // Another format recalculates at once; an unreadable input fills all three.
    Choose(page, 1065, 5); // degrees and minutes with hemisphere character
    // No click on 1012 comes before this check, so the new text proves that the choice itself
    // recalculated.
    EXPECT_EQ(Text(page, 1066), L"33 52.5678 S, 151 12.3456 W");
    Type(page, 1064, QStringLiteral("no position"));
    Click(page, 1012);
    for (int id : {1066, 1068, 1070})
        EXPECT_EQ(Text(page, id), L"Invalid position value.");
}

// Two different rules for saving: the input is kept as it was last calculated, the formats as
// their template strings and not as list positions. The second half loads the same profile again
// with two of the pairs damaged.
TEST(DlgConversionTest, StoresTheCalculatedInputAndTheFormatsByTheirTemplates)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    {
        CDlgConversion page(temp.profile);
        Type(page, 1064, QStringLiteral("N47 30.5 E8 15.25"));
        Click(page, 1012);
        Choose(page, 1069, 0);
        // Typed after the last calculation, so SaveState must leave this text out and keep the
        // earlier position under InStr.
        Type(page, 1064, QStringLiteral("typed but never calculated"));
        page.SaveState();
    }
    EXPECT_EQ(temp.Get(kConversion, L"InStr"), L"N47 30.5 E8 15.25");
    EXPECT_EQ(temp.Get(kConversion, L"OutFormatLat3"), L"%.8c");
    EXPECT_EQ(temp.Get(kConversion, L"OutFormatLon3"), L"%.8c");

    // A pair that is no entry of the table (any more) falls back to that
    // list's default; a half-matching pair too.
    temp.profile.WriteProfileString(kConversion, L"OutFormatLat1", L"%D %m %H");
    // The first list now has a changed latitude template and the second a changed longitude
    // template, each beside a partner that SaveState wrote. Neither pair matches an entry, so
    // these lists fall back to entries 1 and 4, while the untouched third keeps its stored entry
    // 0.
    temp.profile.WriteProfileString(kConversion, L"OutFormatLon2", L"%+.8c");
    CDlgConversion page(temp.profile);
    page.show();
    EXPECT_EQ(Control<QComboBox>(page, 1065)->currentIndex(), 1);
    EXPECT_EQ(Control<QComboBox>(page, 1067)->currentIndex(), 4);
    EXPECT_EQ(Control<QComboBox>(page, 1069)->currentIndex(), 0);
    EXPECT_EQ(Text(page, 1064), L"N47 30.5 E8 15.25");
    // Entry 0 is decimal degrees without a plus sign: 30.5 / 60 = 0.50833333 and 15.25 / 60 =
    // 0.25416667.
    EXPECT_EQ(Text(page, 1070), L"47.50833333, 8.25416667"); // calculated on opening
}

// --- Datum page --------------------------------------------------------------

TEST(DlgDatumConvTest, WgsToWgsGivesTheInputBackInItsNotation)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CDlgDatumConv page(temp.profile);
    page.show();
    EXPECT_EQ(Control<QComboBox>(page, 1115)->currentIndex(), 126);
    EXPECT_EQ(Control<QComboBox>(page, 1115)->itemText(126), QStringLiteral("WGS-84 [WGS-84]"));
    EXPECT_EQ(Control<QComboBox>(page, 1122)->itemText(129), QStringLiteral("User"));
    // Opening with an empty input names the input's group.
    EXPECT_EQ(Text(page, 1001), L"From (latitude,longitude): Invalid value");

    for (int id : {1116, 1117, 1118})
        EXPECT_EQ(Text(page, id), L"0.0");
    EXPECT_EQ(Text(page, 1119), L"6378137.000");
    EXPECT_EQ(Text(page, 1120), L"6356752.3142");
    // The ellipsoid of a listed datum cannot be edited; with the User entry, index 129, the same
    // field is open for typing.
    EXPECT_TRUE(Edit(page, 1120)->isReadOnly());
    // The check box switches the last field between the semi-minor axis b and 1/f = a / (a - b).
    // Here 6378137 / (6378137 - 6356752.3142) = 6378137 / 21384.6858, about 298.2572236. The label
    // beside the field has to change with it.
    Click(page, 1121);
    EXPECT_EQ(Text(page, 1120), L"298.2572236");
    EXPECT_EQ(Control<QLabel>(page, 1130)->text(), QStringLiteral("flattening (1/f)"));

    Type(page, 1000, QStringLiteral("N47 30.5 E8 15.25"));
    Click(page, 1012);
    EXPECT_EQ(Text(page, 1001), L"N 47 30.5000, E 008 15.2500");
    EXPECT_EQ(Text(page, 1002), L"point to point distance: 0.000m");
}

// Converts on opening from a seeded datum and point, then uses the swap button for the way back,
// so the two directions check each other without fixed coordinates.
TEST(DlgDatumConvTest, ShiftsBetweenDatumsAndSwaps)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    temp.profile.WriteProfileInt(kDatum, L"IdxDatum1", 94); // Potsdam Rauenberg DHDN
    temp.profile.WriteProfileString(kDatum, L"Point1", L"48.0, 11.0");
    CDlgDatumConv page(temp.profile);
    page.show();
    // The Potsdam datum lies about 120 m from WGS 84 in Bavaria.
    const ParsedPosition moved = Parse(Text(page, 1001));
    // GeoDistance takes longitude before latitude, the reverse of the order in the position texts.
    // The limits of 50 and 200 m prove that a shift of the right size took place without tying the
    // test to exact datum parameters.
    const double metres = GeoDistance(11.0, 48.0, moved.longitude, moved.latitude, GeodesyMethod::Ellipsoid);
    EXPECT_GT(metres, 50.0);
    EXPECT_LT(metres, 200.0);
    EXPECT_EQ(Text(page, 1002).substr(0, 25), L"point to point distance: ");

    // Swap goes back: the result is the input, the sides exchange.
    Click(page, 1129);
    EXPECT_EQ(Control<QComboBox>(page, 1115)->currentIndex(), 126);
    EXPECT_EQ(Control<QComboBox>(page, 1122)->currentIndex(), 94);
    const ParsedPosition back = Parse(Text(page, 1001));
    // A millionth of a degree is about 0.1 m of latitude, far less than the datum shift, so a swap
    // that left out the conversion back would fail here.
    EXPECT_NEAR(back.latitude, 48.0, 1e-6);
    EXPECT_NEAR(back.longitude, 11.0, 1e-6);

    // After a failure the result holds an error text: swapping empties the input.
    Type(page, 1000, QStringLiteral("nowhere"));
    Click(page, 1012);
    EXPECT_EQ(Text(page, 1001), L"From (latitude,longitude): Invalid value");
    Click(page, 1129);
    EXPECT_EQ(Text(page, 1000), L"");
}

// Starts from a user datum equal to WGS 84, so the expected result is known, then breaks one field
// at a time and expects the message of that field in place of the result.
TEST(DlgDatumConvTest, UserDatumFieldsAreCheckedInOrder)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    temp.profile.WriteProfileInt(kDatum, L"IdxDatum1", 129);
    temp.profile.WriteProfileString(kDatum, L"Point1", L"N47 30.5 E8 15.25");
    temp.profile.WriteProfileString(kDatum, L"dX1", L"0");
    temp.profile.WriteProfileString(kDatum, L"dY1", L"0");
    temp.profile.WriteProfileString(kDatum, L"dZ1", L"0");
    temp.profile.WriteProfileString(kDatum, L"dA1", L"6378137");
    temp.profile.WriteProfileString(kDatum, L"dB1", L"6356752.3142");
    CDlgDatumConv page(temp.profile);
    page.show();
    EXPECT_FALSE(Edit(page, 1120)->isReadOnly());
    // Zero offsets and the WGS 84 axes make the conversion an identity, so the distance must be
    // zero although the datum is not the listed one.
    EXPECT_EQ(Text(page, 1002), L"point to point distance: 0.000m"); // a user WGS 84

    // b to 1/f and back.
    Click(page, 1121);
    EXPECT_EQ(Text(page, 1120).substr(0, 9), L"298.25722");
    Click(page, 1121);
    // The axis is worked out again from 1/f and shown with three decimals, so the fourth decimal
    // of the stored 6356752.3142 is gone. The field holds b again, which is why the cases below
    // expect the semi-minor message.
    EXPECT_EQ(Text(page, 1120), L"6356752.314");

    struct Case {
        int field;
        const char* text;
        const wchar_t* message;
    };
    // An empty field, texts that C number parsing would take as not-a-number or infinity, a zero
    // axis and a number with trailing text. The zero reads as a number but cannot be an axis.
    const std::vector<Case> cases = {
        {1118, "", L"dZ: Invalid value"},
        {1116, "nan", L"dX: Invalid value"},
        {1117, "1e999", L"dY: Invalid value"},
        {1119, "0", L"semi-major (a): Invalid value"},
        {1120, "0", L"semi-minor (b): Invalid value"},
        {1120, "12 m", L"semi-minor (b): Invalid value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = Edit(page, c.field)->text();
        Type(page, c.field, QString::fromUtf8(c.text));
        Click(page, 1012);
        EXPECT_EQ(Text(page, 1001), c.message);
        EXPECT_EQ(Text(page, 1002), L"");
        // Puts the good value back, so the next message can come only from the field of its own
        // case.
        Type(page, c.field, before);
    }
    Type(page, 1116, QStringLiteral("0"));
    Click(page, 1012);
    // With all fields valid again the page must recover: the error text gives way to the converted
    // position.
    EXPECT_EQ(Text(page, 1001), L"N 47 30.5000, E 008 15.2500");
}

// A user ellipsoid must be earth-like: the semi-minor axis from a/2 to a,
// 1/f from 2 to 10,000. A flattening typed into the semi-minor field is
// refused with that field's message, on either side, and no result stays.
TEST(DlgDatumConvTest, UserEllipsoidThatIsNotEarthLikeIsRefused)
{
    struct Case {
        int side; // 1 From, 2 To
        bool inverseFlattening;
        const wchar_t* a;
        // The value for the dB key: the semi-minor axis, or 1/f when inverseFlattening is set.
        const wchar_t* last;
        const wchar_t* message; // nullptr: converted
    };
    // With a = 6378137 the lower limit is a / 2 = 3189068.5, so 3189068.4 is refused and 3189068.5
    // taken; 1/f = 2 describes the same ellipsoid, as b = a (1 - 1/2). The value 0.0033528 is the
    // flattening itself and not its inverse. Where both axes are negative the message names a, so
    // a is checked before b.
    const Case cases[] = {
        {2, false, L"6378137", L"298.257", L"semi-minor (b): Invalid value"},
        {1, false, L"6378137", L"298.257", L"semi-minor (b): Invalid value"},
        {2, false, L"6378137", L"3189068.4", L"semi-minor (b): Invalid value"},
        {2, false, L"6378137", L"6378137.001", L"semi-minor (b): Invalid value"},
        {2, false, L"6378137", L"-6356752.3142", L"semi-minor (b): Invalid value"},
        {2, false, L"-6378137", L"-6356752.3142", L"semi-major (a): Invalid value"},
        {2, true, L"6378137", L"1.5", L"flattening (1/f): Invalid value"},
        {2, true, L"6378137", L"0.0033528", L"flattening (1/f): Invalid value"},
        {2, true, L"6378137", L"10000.5", L"flattening (1/f): Invalid value"},
        {2, true, L"6378137", L"-298.257", L"flattening (1/f): Invalid value"},
        // The ends of the range and a sphere are taken.
        {2, false, L"6378137", L"3189068.5", nullptr},
        {2, false, L"6378137", L"6378137", nullptr},
        {2, true, L"6378137", L"2", nullptr},
        {2, true, L"6378137", L"10000", nullptr},
        {2, false, L"6378137", L"6356752.3142", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.last)) + " on side " + std::to_string(c.side));
        // A new profile for each case, since the keys carry the side number and a bad user datum
        // left on one side would disturb a case for the other.
        TempProfile temp;
        ASSERT_TRUE(temp.ok);
        // The side number ends the key names: IdxDatum1 and dA1 belong to From, IdxDatum2 and dA2
        // to To. The position is in Point1 whichever side is tested.
        const std::wstring n = std::to_wstring(c.side);
        temp.profile.WriteProfileInt(kDatum, L"IdxDatum" + n, 129);
        temp.profile.WriteProfileInt(kDatum, L"IsFlattening" + n, c.inverseFlattening ? 1 : 0);
        temp.profile.WriteProfileString(kDatum, L"dX" + n, L"0");
        temp.profile.WriteProfileString(kDatum, L"dY" + n, L"1");
        temp.profile.WriteProfileString(kDatum, L"dZ" + n, L"0");
        temp.profile.WriteProfileString(kDatum, L"dA" + n, c.a);
        temp.profile.WriteProfileString(kDatum, L"dB" + n, c.last);
        temp.profile.WriteProfileString(kDatum, L"Point1", L"7.5 9.5");
        CDlgDatumConv page(temp.profile);
        page.show();
        if (c.message != nullptr) {
            EXPECT_EQ(Text(page, 1001), c.message);
            EXPECT_EQ(Text(page, 1002), L"");
            continue;
        }
        const ParsedPosition moved = Parse(Text(page, 1001));
        // This also catches a latitude that is not a number, because a comparison with NaN is
        // false. The accepted cases are only checked for a plausible result, not for exact
        // coordinates.
        EXPECT_LE(std::fabs(moved.latitude), 90.0);
        EXPECT_EQ(Text(page, 1002).substr(0, 25), L"point to point distance: ");
    }
}

// One index lies beyond the end of the list and one below zero, and both must load as entry 126.
// The checks come before any show, so they cover what the constructor does.
TEST(DlgDatumConvTest, StoredIndexOutsideTheListIsWgs84AndEveryKeyIsWritten)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    temp.profile.WriteProfileInt(kDatum, L"IdxDatum2", 500);
    temp.profile.WriteProfileInt(kDatum, L"IdxDatum1", -3);
    {
        CDlgDatumConv page(temp.profile);
        EXPECT_EQ(Control<QComboBox>(page, 1122)->currentIndex(), 126);
        EXPECT_EQ(Control<QComboBox>(page, 1115)->currentIndex(), 126);
        EXPECT_EQ(Text(page, 1128), L"6356752.3142");
        Choose(page, 1122, 40);
        // The To side's counterpart of check box 1121. It makes dB2 hold 1/f, so 297.0000000 is
        // saved there instead of an axis.
        Control<QCheckBox>(page, 1126)->click();
        Type(page, 1000, QStringLiteral("1.5, 2.5"));
        page.SaveState();
    }
    EXPECT_EQ(temp.Get(kDatum, L"IdxDatum2"), L"40");
    EXPECT_EQ(temp.Get(kDatum, L"IsFlattening2"), L"1");
    EXPECT_EQ(temp.Get(kDatum, L"dA2"), L"6378388.000");
    EXPECT_EQ(temp.Get(kDatum, L"dB2"), L"297.0000000");
    EXPECT_EQ(temp.Get(kDatum, L"dX2"), L"-87.0");
    // Saved although it was never calculated. The format page differs: its InStr keeps the last
    // calculated input.
    EXPECT_EQ(temp.Get(kDatum, L"Point1"), L"1.5, 2.5");
    // Saving replaces the unusable -3 with the index that was really in use.
    EXPECT_EQ(temp.Get(kDatum, L"IdxDatum1"), L"126");
}

// --- Distance and destination pages ------------------------------------------

TEST(DlgDistanceTest, DistanceInTheChosenUnitAndPointsInTheirNotation)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    temp.profile.WriteProfileInt(kDistance, L"Method", 1); // great circle: one minute is 1852 m
    temp.profile.WriteProfileInt(kDistance, L"Unit", 3);
    temp.profile.WriteProfileString(kDistance, L"Point1", L"N0 0 E0 0");
    temp.profile.WriteProfileString(kDistance, L"Point2", L"N0 1 E0 0");
    CDlgDistance page(temp.profile);
    page.show();
    // One minute of latitude on the sphere is 1852 m, which is 1.852 km with unit 3 and exactly 1
    // nautical mile with unit 5, so both texts can be checked by hand.
    EXPECT_EQ(Text(page, 1005), L"1.852 km");
    EXPECT_EQ(Text(page, 1006), L"0.000 \u00B0 (0.000000)");
    EXPECT_EQ(Text(page, 1000), L"N 00 00.0000, E 000 00.0000"); // rewritten in its notation
    Choose(page, 1007, 5);
    EXPECT_EQ(Text(page, 1005), L"1.000 nmi");
    EXPECT_EQ(Control<QComboBox>(page, 1007)->itemText(4), QStringLiteral("internat. statue miles (mi)"));

    // The failing point is named; the azimuth of the earlier pair goes.
    Type(page, 1001, QStringLiteral("x"));
    Click(page, 1012);
    EXPECT_EQ(Text(page, 1005), L"Point 2: Invalid position value.");
    EXPECT_EQ(Text(page, 1006), L"");
    Click(page, 1008);
    // The swap moves the unreadable text to point 1 and calculates at once, so the message changes
    // from point 2 to point 1.
    EXPECT_EQ(Text(page, 1005), L"Point 1: Invalid position value.");
    EXPECT_EQ(Text(page, 1006), L"");
    EXPECT_EQ(Text(page, 1001), L"N 00 00.0000, E 000 00.0000");

    page.SaveState();
    EXPECT_EQ(temp.Get(kDistance, L"Method"), L"1");
    EXPECT_EQ(temp.Get(kDistance, L"Unit"), L"5");
    // The field's text is saved as it stands, even when it is not a position.
    EXPECT_EQ(temp.Get(kDistance, L"Point1"), L"x");
}

// A stored method that fits no button must not be replaced quietly by another one: the page shows
// an error until a method is clicked, and that click calculates without 1012.
TEST(DlgDistanceTest, AStoredMethodOutsideTheButtonsWaitsForAChoice)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    for (const wchar_t* section : {kDistance, kProjection}) {
        // Both pages use the same key names in their own sections, so one loop can prepare them.
        temp.profile.WriteProfileInt(section, L"Method", 5);
        temp.profile.WriteProfileString(section, L"Point1", L"N47 30.5 E8 15.25");
        temp.profile.WriteProfileString(section, L"Point2", L"N47 31.5 E8 15.25");
    }
    CDlgDistance distance(temp.profile);
    distance.show();
    EXPECT_EQ(Text(distance, 1005), L"Error in alg");
    Click(distance, 1002);
    EXPECT_EQ(Text(distance, 1005), L"1853.015 m"); // GeodSolve -i: 1853.0152

    CDlgProjection projection(temp.profile);
    projection.show();
    EXPECT_EQ(Text(projection, 1001), L"Error in method");
    Click(projection, 1004);
    EXPECT_EQ(Text(projection, 1001), L"N 47 30.5000, E 008 15.2500"); // no distance: the start
}

// Follows one page through several calculations, so later steps depend on what earlier ones left:
// the distance of 1 and the mile unit chosen at the start still apply when the azimuth becomes 90.
TEST(DlgProjectionTest, DestinationAlongTheAzimuth)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CDlgProjection page(temp.profile);
    page.show();
    EXPECT_EQ(Control<QComboBox>(page, 1007)->itemText(4), QStringLiteral("statue miles"));
    Type(page, 1000, QStringLiteral("+48.00000000, +11.00000000"));
    Type(page, 1006, QStringLiteral("abc"));
    Type(page, 1005, QStringLiteral("1"));
    Choose(page, 1007, 4);
    // Text that is no number counts as azimuth 0 here and is rewritten as such, unlike an
    // unreadable position, which is an error. The point therefore moves due north and its
    // longitude must stay at 11.
    EXPECT_EQ(Text(page, 1006), L"0.000");
    EXPECT_EQ(Text(page, 1005), L"1.000");
    const ParsedPosition reached = Parse(Text(page, 1001));
    EXPECT_EQ(Text(page, 1000), L"48.00000000, 11.00000000");
    EXPECT_EQ(Text(page, 1001).find(L'N'), std::wstring::npos); // in the notation of point 1
    // One statute mile is 1609.344 m. The position is shown with eight decimals of a degree, about
    // a millimetre, so 2 mm leave room for that rounding.
    EXPECT_NEAR(GeoDistance(11.0, 48.0, reached.longitude, reached.latitude, GeodesyMethod::Ellipsoid), 1609.344,
                2e-3);
    EXPECT_NEAR(reached.longitude, 11.0, 1e-8);

    // Degrees and minutes stay degrees and minutes.
    Type(page, 1000, QStringLiteral("N47 30.5 E8 15.25"));
    Type(page, 1006, QStringLiteral("90"));
    Click(page, 1012);
    EXPECT_EQ(Text(page, 1000), L"N 47 30.5000, E 008 15.2500");
    EXPECT_EQ(Text(page, 1001).substr(0, 5), L"N 47 ");
    // Characters 12 to 19 follow the seven characters of the latitude minutes. One mile east at
    // this latitude is about 1.3 minutes of longitude, so the degrees stay at 008.
    EXPECT_EQ(Text(page, 1001).substr(12, 8), L", E 008 ");

    // Swap goes on from the reached point; after a failure the error text
    // becomes point 1, which then fails.
    const std::wstring reachedText = Text(page, 1001);
    // The reached text has to be copied before this click, because the swap calculates again and
    // overwrites field 1001.
    Click(page, 1008);
    EXPECT_EQ(Text(page, 1000), reachedText);
    Type(page, 1000, QStringLiteral("x"));
    Click(page, 1012);
    EXPECT_EQ(Text(page, 1001), L"Point 1: Invalid position value.");
    Click(page, 1008);
    EXPECT_EQ(Text(page, 1000), L"Point 1: Invalid position value.");
    EXPECT_EQ(Text(page, 1001), L"Point 1: Invalid position value.");
}

// --- Every page --------------------------------------------------------------

// After a calculation that succeeded, input that cannot be read leaves no
// result of the earlier input on any page: each result field shows the error
// or is empty.
TEST(GeoCalcPagesTest, NoResultOfEarlierInputStaysBesideAnError)
{
    struct Entry {
        int field;
        const char* text;
    };
    // One page with the input that calculates, the input that breaks it, and the text expected in
    // each result field afterwards. The invalid entries overwrite only the fields they name; the
    // others keep their valid text.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>(Profile&)> make;
        std::vector<Entry> valid;
        std::vector<Entry> invalid;
        std::vector<std::pair<int, const wchar_t*>> results;
    };
    // Takes ownership of a new page and returns it as a QWidget, so pages of different classes fit
    // one table. The factories below hold this lambda by reference, so it must be declared before
    // them and outlive the table.
    auto page = [](auto* made) { return std::unique_ptr<QWidget>(made); };
    const std::vector<Case> cases = {
        {"distance, point 2",
         [&](Profile& p) { return page(new CDlgDistance(p)); },
         {{1000, "47, 8"}, {1001, "48, 9"}},
         {{1001, "48, x"}},
         {{1005, L"Point 2: Invalid position value."}, {1006, L""}}},
        {"distance, point 1",
         [&](Profile& p) { return page(new CDlgDistance(p)); },
         {{1000, "47, 8"}, {1001, "48, 9"}},
         {{1000, "x"}},
         {{1005, L"Point 1: Invalid position value."}, {1006, L""}}},
        {"destination, point 1",
         [&](Profile& p) { return page(new CDlgProjection(p)); },
         {{1000, "47, 8"}, {1006, "45"}, {1005, "1000"}},
         {{1000, "48, x"}},
         {{1001, L"Point 1: Invalid position value."}}},
        {"format",
         [&](Profile& p) { return page(new CDlgConversion(p)); },
         {{1064, "47, 8"}},
         {{1064, "48, x"}},
         {{1066, L"Invalid position value."}, {1068, L"Invalid position value."}, {1070, L"Invalid position value."}}},
        {"datum, position",
         [&](Profile& p) { return page(new CDlgDatumConv(p)); },
         {{1000, "47, 8"}},
         {{1000, "48, x"}},
         {{1001, L"From (latitude,longitude): Invalid value"}, {1002, L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the page so that it is destroyed after it: the pages are given the
        // profile by reference.
        TempProfile temp;
        ASSERT_TRUE(temp.ok);
        // Fixes the method for the distance and destination pages, so the valid input gives a
        // result whatever their default is.
        temp.profile.WriteProfileInt(kDistance, L"Method", 0);
        temp.profile.WriteProfileInt(kProjection, L"Method", 0);
        const std::unique_ptr<QWidget> shown = c.make(temp.profile);
        shown->show();
        for (const Entry& e : c.valid)
            Type(*shown, e.field, QString::fromUtf8(e.text));
        Click(*shown, 1012);
        for (const auto& [field, error] : c.results) {
            // Without these two checks the test would also pass on a page that never calculated,
            // because an empty field is one of the texts expected after the error.
            EXPECT_NE(Text(*shown, field), L"") << field;
            EXPECT_NE(Text(*shown, field), error) << field;
        }
        for (const Entry& e : c.invalid)
            Type(*shown, e.field, QString::fromUtf8(e.text));
        Click(*shown, 1012);
        for (const auto& [field, error] : c.results)
            EXPECT_EQ(Text(*shown, field), error) << field;
    }
}

// --- The sheet ---------------------------------------------------------------

TEST(GeoCalcPropSheetTest, EnterCalculatesOnTheShownPageAndTheSheetReopensThere)
{
    TempProfile temp;
    ASSERT_TRUE(temp.ok);
    temp.profile.WriteProfileString(kDistance, L"Point1", L"N0 0 E0 0");
    temp.profile.WriteProfileString(kDistance, L"Point2", L"N0 1 E0 0");
    temp.profile.WriteProfileInt(L"Appearance\\GeoCalcPropSheet", L"ActivePropPageIndex", 1);
    {
        CGeoCalcPropSheet sheet(nullptr, temp.profile);
        // Must exist before exec, which returns only when the sheet is closed; the steps in the
        // lambda run while the sheet is open.
        qttest::WhenModalShown shown(
            [&](QDialog*) {
                EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Geo Calculations"));
                EXPECT_EQ(sheet.GetActiveIndex(), 1);
                QWidget& format = *sheet.GetPage(0);
                QWidget& distance = *sheet.GetPage(1);
                // A readable position on the page that is not shown. If Return calculated there as
                // well, field 1066 would be filled and the check below would fail.
                Edit(format, 1064)->setText(QStringLiteral("N1 0 E1 0"));
                // Empties the earlier result, so the distance found after the key press can come
                // only from that key press.
                Edit(distance, 1005)->clear();
                QTest::keyClick(Edit(distance, 1000), Qt::Key_Return);
                EXPECT_EQ(Text(distance, 1005), L"1842.905 m"); // GeodSolve -i: 1842.9046
                EXPECT_EQ(Text(format, 1066), L""); // not the format page's calculation
                sheet.GetTabControl()->setCurrentIndex(3);
                QTest::keyClick(sheet.GetTabControl()->currentWidget(), Qt::Key_Escape);
            },
            qttest::WhenModalShown::Then::Reject);
        EXPECT_EQ(sheet.exec(), QDialog::Rejected);
        // Proves that the lambda ran; otherwise its checks would be missing without any failure.
        EXPECT_TRUE(shown.Done());
    }
    // The page index is stored even though the sheet was left with Escape, and a new sheet starts
    // on that page before it is run.
    EXPECT_EQ(temp.Get(L"Appearance\\GeoCalcPropSheet", L"ActivePropPageIndex"), L"3");
    CGeoCalcPropSheet again(nullptr, temp.profile);
    EXPECT_EQ(again.GetActiveIndex(), 3);
}
