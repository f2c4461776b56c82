/*
 * Tests the making of milestones along a route. MakeMilestones takes the route, the field texts
 * and a geodesy method, and either fills a list of waypoints or returns a refusal that tells the
 * field at fault. AddRoute supplies a straight route of known length, so that counts and labels
 * can be worked out by hand. The last test also measures the gaps with the external GeodSolve
 * program where it is installed.
 */
#include "tourtools/core/Milestones.h"

#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Holds for longitude on the equator only; 100 m comes to about 0.000898 degrees.
constexpr double DegreesPerMetre = 1.0 / 111319.49079327357;

// A route along the equator of the given length, a point every 100 m and
// one at the end; the first point has a name and a symbol.
Route* AddRoute(ProjectContent& project, double metres)
{
    auto route = std::make_unique<Route>();
    // The last point is clamped to the length: 250 m gives points at 0, 100, 200 and 250.
    for (double at = 0.0;; at += 100.0) {
        auto point = std::make_unique<Waypoint>();
        point->lon = (at < metres ? at : metres) * DegreesPerMetre;
        route->Append(std::move(point));
        if (at >= metres)
            break;
    }
    (*route)[0]->name = L"Start";
    (*route)[0]->symbol = 5;
    // The project takes ownership below, so the pointer is good only as long as the project keeps
    // the route.
    Route* raw = route.get();
    project.routes.Append(std::move(route));
    return raw;
}

std::vector<std::wstring> Names(const Wpts& points)
{
    std::vector<std::wstring> names;
    for (const Waypoint* point : points)
        names.push_back(point->name);
    return names;
}

TEST(MilestonesTest, LabelsFollowThePattern)
{
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 3500.0));
    // An empty list of names marks the case that is checked by count. The offset is added to the
    // number in the label and leaves the count at four: with 1.5 the labels run from 1.5 to 4.5.
    // Halves go to the even number, so -0.5, 0.5, 1.5 and 2.5 read -0, 0, 2 and 2.
    struct Case {
        const wchar_t* label;
        const wchar_t* distance;
        const wchar_t* offset;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"KM %c", L"1", L"0", {L"KM 0", L"KM 1", L"KM 2", L"KM 3"}},
        {L"M%c: %f1 km", L"1", L"1.5", {L"M0: 1.5 km", L"M1: 2.5 km", L"M2: 3.5 km", L"M3: 4.5 km"}},
        {L"100%% done", L"1", L"0", {L"100% done", L"100% done", L"100% done", L"100% done"}},
        {L"%x%c", L"1", L"0", {L"%x0", L"%x1", L"%x2", L"%x3"}},
        {L"%i", L"1", L"-0.5", {L"-0", L"0", L"2", L"2"}},
        {L"%f2|%f3|%f0", L"1.5abc", L"0", {L"0.00|0.000|0", L"1.50|1.500|2", L"3.00|3.000|3"}},
        {L"%C/%I", L"0.25", L"0", {}},
    };
    for (const Case& c : cases) {
        MilestoneFields fields;
        fields.label = c.label;
        fields.distance = c.distance;
        fields.offset = c.offset;
        Wpts out;
        MilestoneRefusal refusal;
        ASSERT_TRUE(MakeMilestones(route, fields, GeodesyMethod::Ellipsoid, out, refusal)) << c.label;
        if (!c.names.empty()) {
            EXPECT_EQ(Names(out), c.names) << c.label;
        } else {
            // 3.5 km measured comes out a hair short of 14 steps.
            ASSERT_EQ(out.size(), 14u);
            // The capital letters pad with zeros to the width of the largest value: the count 13
            // needs two digits, 13 times 0.25 is 3.25 and needs one.
            EXPECT_EQ(out[0]->name, L"00/0");
            EXPECT_EQ(out[13]->name, L"13/3");
        }
        for (const Waypoint* point : out)
            EXPECT_EQ(point->symbol, -1);
    }
}

TEST(MilestonesTest, BadFieldsAreRefusedWithTheirField)
{
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 3500.0));
    // The distance is in kilometres, so 0.00001 is one centimetre: above zero, yet refused as
    // invalid and not as too small.
    struct Case {
        const wchar_t* distance;
        const wchar_t* offset;
        const wchar_t* length;
        const wchar_t* label;
        const wchar_t* format;
        MilestoneField field;
    } cases[] = {
        {L"abc", L"0", L"0", L"L", L"Invalid value in '%s'.", MilestoneField::Distance},
        {L"nan", L"0", L"0", L"L", L"Invalid value in '%s'.", MilestoneField::Distance},
        {L"1", L"inf", L"0", L"L", L"Invalid value in '%s'.", MilestoneField::Offset},
        {L"1", L"0", L"x", L"L", L"Invalid value in '%s'.", MilestoneField::Length},
        {L"1", L"0", L"0", L"", L"Invalid value in '%s'.", MilestoneField::Label},
        {L"0", L"0", L"0", L"L", L"'%s' must be greater 0.", MilestoneField::Distance},
        {L"-1", L"0", L"0", L"L", L"'%s' must be greater 0.", MilestoneField::Distance},
        {L"0.00001", L"0", L"0", L"L", L"Invalid value in '%s'.", MilestoneField::Distance},
    };
    for (const Case& c : cases) {
        MilestoneFields fields;
        fields.distance = c.distance;
        fields.offset = c.offset;
        fields.length = c.length;
        fields.label = c.label;
        Wpts out;
        MilestoneRefusal refusal;
        EXPECT_FALSE(MakeMilestones(route, fields, GeodesyMethod::Ellipsoid, out, refusal)) << c.distance;
        // Checked before the text is compared, because a refusal can also come without a message,
        // as at the end of this test.
        ASSERT_NE(refusal.format, nullptr) << c.distance;
        EXPECT_STREQ(refusal.format, c.format);
        EXPECT_EQ(refusal.field, c.field) << c.distance;
        EXPECT_EQ(out.size(), 0u);
    }
    // A segment is no way of its own here: refused without a message.
    Wpts out;
    MilestoneRefusal refusal;
    EXPECT_FALSE(MakeMilestones(MetaItem::WaypointList(&project.waypoints), MilestoneFields{},
                                GeodesyMethod::Ellipsoid, out, refusal));
    EXPECT_EQ(refusal.format, nullptr);
}

TEST(MilestonesTest, PaddedValuesLieAtWholeKilometresByGeodSolve)
{
    ProjectContent project;
    Route* raw = AddRoute(project, 12400.0);
    // The distance stays at its default, and the steps of 1000 m expected below rely on that.
    MilestoneFields fields;
    fields.label = L"%I km";
    fields.symbol = 7;
    Wpts out;
    MilestoneRefusal refusal;
    ASSERT_TRUE(MakeMilestones(MetaItem::OfRoute(raw), fields, GeodesyMethod::Ellipsoid, out, refusal));
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[0]->name, L"00 km");
    EXPECT_EQ(out[12]->name, L"12 km");
    EXPECT_EQ(out[3]->symbol, 7);
    if (std::system("GeodSolve --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GeodSolve is not installed";
    kvtest::TempFolder folder;
    {
        // The inner block closes this file, so all legs are written out before GeodSolve reads
        // them.
        std::ofstream legs(folder.Path("legs.txt"));
        legs.setf(std::ios::fixed);
        legs.precision(12);
        for (std::size_t i = 1; i < out.size(); ++i)
            legs << out[i - 1]->lat << ' ' << out[i - 1]->lon << ' ' << out[i]->lat << ' ' << out[i]->lon << '\n';
    }
    ASSERT_EQ(std::system(("GeodSolve -i -p 6 < '" + folder.Path("legs.txt") + "' > '" + folder.Path("s.txt") + "'")
                              .c_str()),
              0);
    std::ifstream read(folder.Path("s.txt"));
    double azi1 = 0, azi2 = 0, s12 = 0, along = 0;
    std::size_t i = 0;
    // Each line of output holds two azimuths and the length of the leg in metres. Summing the legs
    // keeps small errors from adding up unseen: the twelfth milestone must still lie within 0.5 m
    // of 12000 m.
    while (read >> azi1 >> azi2 >> s12) {
        along += s12;
        ++i;
        EXPECT_NEAR(along, 1000.0 * static_cast<double>(i), 0.5) << i;
    }
    // An empty output would skip the loop and its checks; the count catches that.
    EXPECT_EQ(i, 12u);
}

} // namespace
