/*
 * Pins the costs and settings of the six path profiles with two tables, so a changed factor or
 * rule shows up as a named row. The first test builds every profile with the same avoid switches,
 * hands each the same arc and compares the costs. The second obtains profiles from
 * CreatePathProfile by type number, checks their names, restriction exemptions and turn rules,
 * then runs through all flag combinations. The cases share no state, as profiles and arcs are
 * built anew for each one.
 */
#include "garmintools/router/CreatePathProfile.h"
#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileCitybike.h"
#include "garmintools/router/PathProfileDefault.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/router/PathProfileMountainbike.h"
#include "garmintools/router/PathProfileRacebike.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An arc without this flag is travelled against its road's direction, which matters once the
// one-way bit is set: the two one-way rows differ in nothing else, yet the car's cost goes from
// 300 to -1.
constexpr std::uint8_t Fwd = NodArc::Forward;

struct Profiles {
    PathProfileDefault standard;
    PathProfileCar car;
    PathProfileRacebike race;
    PathProfileMountainbike mountain;
    PathProfileCitybike city;
    PathProfileFoot foot;
    // The three switches are adjacent bools, so a swapped pair would still compile; the order is
    // tracks, ferries, tolls throughout.
    Profiles(bool tracks, bool ferries, bool tolls)
        : standard(tracks, ferries, tolls), car(tracks, ferries, tolls), race(tracks, ferries, tolls),
          mountain(tracks, ferries, tolls), city(tracks, ferries, tolls), foot(tracks, ferries, tolls)
    {
    }
};

} // namespace

TEST(PathProfileTest, CostOfEveryRuleForEveryProfile)
{
    struct Case {
        const char* name;
        int classByte, access, flags, length;
        const char* avoid;  // t tracks, f ferries, $ toll roads
        // Expected costs, where -1 means the profile refuses the arc and 0 is a valid cost, as in
        // the zero-length row. Fractions are dropped: the car pays 7 for length 3 on road class 3.
        // The default profile's cost equals the length in every row, whatever is avoided.
        long long standard, car, race, mountain, city, foot;
    };
    // Class byte: road class in bits 0-2, one-way bit 3, speed class bits
    // 4-6, toll bit 7. Access: 0x01 no cars, 0x10 no pedestrians, 0x20 no
    // bicycles.
    const Case cases[] = {
        {"length 0", 0x12, 0, Fwd, 0, "", 0, 0, 0, 0, 0, 0},
        {"one-way, with it", 0x1A, 0, Fwd, 100, "", 100, 300, 100, 200, 100, 200},
        {"one-way, against", 0x1A, 0, 0, 100, "", 100, -1, -1, -1, -1, 200},
        {"track", 0x01, 0, NodArc::Group2 | Fwd, 100, "", 100, 5000, -1, 100, 250, 100},
        {"track, avoided", 0x01, 0, NodArc::Group2 | Fwd, 100, "t", 100, -1, -1, -1, -1, -1},
        {"ferry", 0x31, 0, NodArc::Group3 | Fwd, 100, "", 100, 600, 150, 200, 150, 100},
        {"ferry, avoided", 0x31, 0, NodArc::Group3 | Fwd, 100, "f", 100, -1, -1, -1, -1, -1},
        {"no bicycles", 0x12, 0x20, Fwd, 100, "", 100, 300, -1, 1000, 1000, 200},
        {"no bicycles, no pedestrians", 0x12, 0x30, Fwd, 100, "", 100, 300, -1, -1, -1, -1},
        {"no cars", 0x12, 0x01, Fwd, 100, "", 100, -1, 100, 200, 100, 200},
        {"toll", 0xB5, 0, Fwd, 100, "", 100, 200, 300, 600, 270, 1000},
        {"toll, avoided", 0xB5, 0, Fwd, 100, "$", 100, -1, -1, -1, -1, 1000},
        {"road class 7", 0x27, 0, Fwd, 100, "", 100, 150, -1, -1, -1, 1000},
        {"speed class 4, one-way", 0x4B, 0, Fwd, 100, "", 100, 100, 1000, -1, -1, -1},
        {"speed class 5", 0x56, 0, Fwd, 100, "", 100, 150, 1000, -1, -1, 100},
        {"stub without road", 0x00, 0, 0, 100, "", 100, 1500, 500, 600, 150, 100},
        {"road class 3, odd length", 0x13, 0, Fwd, 3, "", 3, 7, 3, 6, 3, 6},
        {"road class 4, odd length", 0x14, 0, Fwd, 3, "", 3, 6, 4, 8, 4, 6},
        {"road class 1, speed class 0", 0x01, 0, Fwd, 10, "", 10, 150, 20, 20, 12, 10},
        {"road class 6, speed class 2", 0x26, 0, Fwd, 10, "", 10, 15, 100, 200, 27, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each letter present turns one switch on, so "t" gives (true, false, false) and an empty
        // string leaves all three off.
        const std::string avoid = c.avoid;
        const Profiles p(avoid.find('t') != std::string::npos, avoid.find('f') != std::string::npos,
            avoid.find('$') != std::string::npos);
        // Only the four fields a row describes are set; the rest keep the defaults of NodArc.
        NodArc arc;
        arc.classByte = static_cast<std::uint8_t>(c.classByte);
        arc.access = static_cast<std::uint8_t>(c.access);
        arc.flags = static_cast<std::uint8_t>(c.flags);
        arc.length = static_cast<std::uint16_t>(c.length);
        EXPECT_EQ(p.standard.GetCost(arc), c.standard) << "default";
        EXPECT_EQ(p.car.GetCost(arc), c.car) << "car";
        EXPECT_EQ(p.race.GetCost(arc), c.race) << "racing bike";
        EXPECT_EQ(p.mountain.GetCost(arc), c.mountain) << "mountain bike";
        EXPECT_EQ(p.city.GetCost(arc), c.city) << "city bike";
        EXPECT_EQ(p.foot.GetCost(arc), c.foot) << "pedestrian";
    }
}

TEST(PathProfileTest, NamesRestrictionsTurnsAndTheSettings)
{
    struct Case {
        int type;
        const wchar_t* name;
        // The plain column, with no exception stored, separates profiles that ignore restrictions
        // altogether (types 3 and 5) from those that need a matching exception.
        bool carExempt, bicycleExempt, plain;  // IgnoresRestriction for exception 0x01, 0x20, 0
        bool turnBack, noTurnCosts;
    };
    const Case cases[] = {
        {6, nullptr, false, false, false, false, false},
        {1, L"Car", true, false, false, false, false},
        {2, L"RacingBike", false, true, false, false, false},
        {3, L"MoutainBike", true, true, true, true, false},
        {4, L"CityBike", false, true, false, true, false},
        {5, L"Pedestrian", true, true, true, true, true},
    };
    // The exception sits in the top byte: 0x20000123 >> 24 is 0x20, the same bit that bars
    // bicycles in an arc's access byte. The low bits are equal in all three, so only the exception
    // can change the answer.
    const NodArcRestriction cars{2, 0x01000123}, bicycles{2, 0x20000123}, plain{2, 0x00000123};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<IPathProfile> p = CreatePathProfile(c.type, 0);
        ASSERT_NE(p, nullptr);
        // A null name is compared as a pointer, because building a std::wstring from null is
        // undefined behaviour.
        if (c.name)
            EXPECT_EQ(std::wstring(p->GetName()), c.name);
        else
            EXPECT_EQ(p->GetName(), nullptr);
        EXPECT_EQ(p->IgnoresRestriction(cars), c.carExempt);
        EXPECT_EQ(p->IgnoresRestriction(bicycles), c.bicycleExempt);
        EXPECT_EQ(p->IgnoresRestriction(plain), c.plain);
        EXPECT_EQ(p->AllowsTurnBack(), c.turnBack);
        EXPECT_EQ(p->IgnoresTurnCosts(), c.noTurnCosts);
    }
    // An unknown type gives null even with all three flag bits set.
    EXPECT_EQ(CreatePathProfile(0, 7), nullptr);
    // Flags: bit 0 ferries, bit 1 toll roads, bit 2 tracks.
    for (int flags = 0; flags < 8; ++flags) {
        const std::unique_ptr<IPathProfile> p = CreatePathProfile(1, flags);
        // The avoid getters are reached through PathRestrictedProfile; the pointer is borrowed
        // from p and ends with this pass of the loop.
        const auto* restricted = dynamic_cast<const PathRestrictedProfile*>(p.get());
        ASSERT_NE(restricted, nullptr);
        // Flags 5 (binary 101), for example, must avoid ferries and tracks but not toll roads.
        // This bit order differs from the constructors' tracks, ferries, tolls, so a mix-up
        // between them fails here.
        EXPECT_EQ(restricted->AvoidsFerries(), (flags & 1) != 0);
        EXPECT_EQ(restricted->AvoidsTollRoads(), (flags & 2) != 0);
        EXPECT_EQ(restricted->AvoidsTracks(), (flags & 4) != 0);
    }
}
