// The arc, restriction and boundary decoding of a NOD subfile on a section
// written byte by byte: forms mkgmap does not write (12-bit offsets below
// zero, the link escape, all three length forms, 4-bit headings, arcs that
// continue the one before, restrictions of one and of three roads).
#include "garmintools/router/NodHeader.h"

#include "garmin/img/GarminSubImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t Section = 128;  // the node section's place in the subfile
constexpr std::size_t Table = 128;    // the table header's place in the section
constexpr std::uint32_t N1 = 0, N0 = 16, N3 = 64, N2 = 96;  // node offsets

void Put(Bytes& b, std::size_t at, std::initializer_list<int> bytes)
{
    for (int v : bytes) {
        if (b.size() <= at)
            b.resize(at + 1, 0);
        b[at++] = static_cast<std::uint8_t>(v);
    }
}

void PutLE(Bytes& b, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        Put(b, at + static_cast<std::size_t>(i), {static_cast<int>((v >> (8 * i)) & 0xFF)});
}

// Roads of the table: NET offset, class byte, access byte. Roads 0, 1 and 2
// form road groups 1, 2 and 3.
struct Road {
    std::uint32_t offset;
    int classByte, access;
};
constexpr Road Roads[] = {{0x100, 0x02, 0x00}, {0x200, 0x30, 0x00}, {0x300, 0x00, 0x00}, {0x400, 0x83, 0x10},
    {0xFFFFFF, 0x0B, 0x20}};

// The node section: N1 (16-bit offsets), N0 (12-bit offsets, five arc
// records, restriction references), N3 (a boundary node with nine
// references to one restriction), N2 (no arcs), all sharing one table.
Bytes NodeSection(std::int32_t centreLatitude)
{
    Bytes s;
    // N1: offsets -300 / +400; one arc to N0 on road 0 with the extended
    // length form 0xxxxxxx (curve data, final heading 0xE0 << 3).
    Put(s, N1, {0x01, 0x60, 0xD4, 0xFE, 0x90, 0x01, 0x38, 0x80, 0x10, 0x00, 0x05, 0x01, 0x30, 0xE0});
    // N0: offsets -3 / +5, 4-bit headings.
    Put(s, N0, {0x01, 0x50, 0xFD, 0x5F, 0x00});
    Put(s, N0 + 5, {0xC8, 0x00, 0x30, 0x03, 0x10, 0x5A});        // to N3, road 3, length 0x110, heading 0xA0
    Put(s, N0 + 11, {0xB8, 0x7F, 0x40, 0x04, 0x85, 0x02});       // escape link 0x40 (N2), road 4, 10xxxxxx: 133, heading 0x50
    Put(s, N0 + 17, {0x00, 0x00, 0x30, 0x07});                   // continues road 4 backwards: not reported
    Put(s, N0 + 21, {0xF8, 0x00, 0x30, 0x01, 0xC3, 0x02, 0x01, 0x0C, 0x05, 0x77});  // 11xxxxxx: 16515, heading 0xC0, final 0x77
    Put(s, N0 + 31, {0xE0, 0xBF, 0xF0, 0x00, 0x20, 0x21});       // last: to N1 (-16), road 0, heading 0x00, final 0x08
    Put(s, N0 + 37, {0x00, 0x0B, 0x17, 0x9F});                   // references to records 0, 11, 23, 31
    // N3: boundary node; one arc to N1 (-64) on road 0, nine references to
    // record 45.
    Put(s, N3, {0x00, 0x58, 0x00, 0x00, 0x00, 0x40, 0xBF, 0xC0, 0x00, 0x09, 0x44});
    Put(s, N3 + 11, {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0xAD});
    // N2: no arcs.
    Put(s, N2, {0x00, 0x00, 0x00, 0x00, 0x00});

    // The table header: restriction table with a 1-byte length, three
    // group counts of one each.
    std::size_t at = Table;
    Put(s, at, {0x1D});
    PutLE(s, at + 1, 1000, 3);
    PutLE(s, at + 4, static_cast<std::uint32_t>(centreLatitude), 3);
    Put(s, at + 7, {5, 65});
    at += 9;
    for (const Road& r : Roads) {
        PutLE(s, at, r.offset, 3);
        Put(s, at + 3, {r.classByte, r.access});
        at += 5;
    }
    for (int i = 0; i < 65; ++i, at += 3)
        PutLE(s, at, i == 0 ? N3 : i == 0x40 ? N2 : N1, 3);
    const Bytes restrictions = {
        // 0: k = 2, N2 -> N0 -> N1 (before the header), roads 3 then 0
        0x00, 0x40, 0x00, 0x20, 0x80, 0x70, 0x80, 0x80, 0x80, 0x03, 0x00,
        // 11: k = 2 with exception 0x21, link 0 (N3) -> N0 -> N1, roads 4 then 0
        0x00, 0x48, 0x00, 0x21, 0x00, 0x00, 0x70, 0x80, 0x80, 0x80, 0x04, 0x00,
        // 23: k = 1, N0 -> N1 on road 0
        0x00, 0x20, 0x00, 0x70, 0x80, 0x80, 0x80, 0x00,
        // 31: k = 3, N2 -> N0 -> N1 -> N3, roads 3, 0, 0
        0x00, 0x60, 0x00, 0x20, 0x80, 0x70, 0x80, 0x80, 0x80, 0x40, 0x80, 0x03, 0x00, 0x00,
        // 45: k = 2, N2 -> N3 -> N1, roads 3 then 0
        0x00, 0x40, 0x00, 0x20, 0x80, 0x40, 0x80, 0x80, 0x80, 0x03, 0x00};
    Put(s, at++, {static_cast<int>(restrictions.size())});
    s.resize(at);
    s.insert(s.end(), restrictions.begin(), restrictions.end());
    Put(s, s.size(), {1, 1, 1});
    return s;
}

// A NOD subfile around the node section, with boundary records for N1 and
// N3 (sorted by longitude), latitudes biased or not.
Bytes Nod(std::int32_t centreLatitude, bool bias)
{
    const Bytes section = NodeSection(centreLatitude);
    // Copied into room made first: gcc 12 at -O3 takes an insert at the end
    // of a vector this size for a write past it.
    Bytes b(Section + section.size(), 0);
    std::copy(section.begin(), section.end(), b.begin() + Section);
    const std::size_t boundary = b.size();
    PutLE(b, 0x15, Section, 4);
    PutLE(b, 0x19, static_cast<std::uint32_t>(section.size()), 4);
    PutLE(b, 0x31, static_cast<std::uint32_t>(boundary), 4);
    PutLE(b, 0x35, 18, 4);
    const std::int32_t bump = bias ? 0x800000 : 0;
    PutLE(b, boundary, 700, 3);
    PutLE(b, boundary + 3, static_cast<std::uint32_t>(centreLatitude + 400 + bump), 3);
    PutLE(b, boundary + 6, N1, 3);
    PutLE(b, boundary + 9, 1000, 3);
    PutLE(b, boundary + 12, static_cast<std::uint32_t>(centreLatitude + bump), 3);
    PutLE(b, boundary + 15, N3, 3);
    return b;
}

struct View {
    explicit View(Bytes b) : bytes(std::move(b))
    {
        EXPECT_TRUE(tile.Attach(GarminNod, bytes.data(), bytes.size()));
        EXPECT_TRUE(nod.Init(&tile));
    }
    Bytes bytes;
    GarminSubImage tile{0};
    NodHeader nod;
};

std::vector<NodArc> Arcs(const NodHeader& nod, NodNode node, unsigned mode = 0, std::size_t max = 64)
{
    std::vector<NodArc> arcs(max);
    const std::size_t n = nod.ReadNodeArcs(node, arcs.data(), max, mode);
    arcs.resize(std::min(n, max));
    return arcs;
}

} // namespace

TEST(NodArcDecodeTest, OffsetsDestinationsLengthsAndHeadings)
{
    View v(Nod(2000, false));
    const NodHeader& nod = v.nod;
    std::int32_t lat, lon;
    // Mixed offset widths in one block, negative ones included.
    ASSERT_TRUE(nod.GetNodePosition24(nod.GetNode(N1), lat, lon));
    EXPECT_EQ(lat, 2400);
    EXPECT_EQ(lon, 700);
    ASSERT_TRUE(nod.GetNodePosition24(nod.GetNode(N0), lat, lon));
    EXPECT_EQ(lat, 2005);
    EXPECT_EQ(lon, 997);

    const NodTableInfo table = nod.ReadTableInfo(nod.GetNode(N0));
    ASSERT_TRUE(table.IsValid());
    EXPECT_EQ(table.roadCount, 5u);
    EXPECT_EQ(table.linkCount, 65u);
    EXPECT_EQ(table.restrictionLength, 56u);
    EXPECT_EQ(table.size, 9u + 25 + 195 + 1 + 56 + 3);
    EXPECT_EQ(table.GetRoad(4), 0x3FFFFFu);  // the top two bits are not the offset's

    struct Expected {
        std::uint32_t to;
        unsigned length;
        int classByte, access, headingIn, headingOut, flags;
        std::uint64_t road;
    };
    const Expected expected[] = {
        {N3, 0x110, 0x83, 0x10, 0xA0, 0xA0, NodArc::Forward, 0x400},
        {N2, 133, 0x0B, 0x20, 0x50, 0x50, 0, 0x3FFFFF},
        {N3, 16515, 0x30, 0x00, 0xC0, 0x77, NodArc::Group2 | NodArc::Forward | NodArc::Curve, 0x200},
        {N1, 0x20, 0x02, 0x00, 0x00, 0xB0, NodArc::Group1 | NodArc::Forward | NodArc::Curve, 0x100},
    };
    const std::vector<NodArc> arcs = Arcs(nod, nod.GetNode(N0));
    ASSERT_EQ(arcs.size(), std::size(expected));
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        SCOPED_TRACE(i);
        const NodArc& a = arcs[i];
        const Expected& e = expected[i];
        EXPECT_EQ(a.from, nod.GetNode(N0));
        EXPECT_EQ(a.to, nod.GetNode(e.to));
        EXPECT_EQ(a.length, e.length);
        EXPECT_EQ(a.classByte, e.classByte);
        EXPECT_EQ(a.access, e.access);
        EXPECT_EQ(a.headingIn, e.headingIn);
        EXPECT_EQ(a.headingOut, e.headingOut);
        EXPECT_EQ(a.flags, e.flags);
        EXPECT_EQ(a.road, e.road);
    }
    // Kept as coded: the curve data of the last arc; the reverse arc of the
    // third is missing at N3, so its curve-data heading stays either way.
    const std::vector<NodArc> coded = Arcs(nod, nod.GetNode(N0), NodHeader::KeepFinalHeadings);
    ASSERT_EQ(coded.size(), 4u);
    EXPECT_EQ(coded[2].headingOut, 0x77);
    EXPECT_EQ(coded[3].headingOut, 0x08);
    // N1's arc: extended length 0xxxxxxx, final heading from N0's reverse arc.
    const std::vector<NodArc> back = Arcs(nod, nod.GetNode(N1));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].length, 133);
    EXPECT_EQ(back[0].headingOut, 0x80);
    EXPECT_EQ(Arcs(nod, nod.GetNode(N1), NodHeader::KeepFinalHeadings)[0].headingOut, 0x00);
    // A node without arcs.
    EXPECT_TRUE(Arcs(nod, nod.GetNode(N2)).empty());

    // A short list is written only as far as asked; the count says more.
    NodArc two[2];
    EXPECT_EQ(nod.ReadNodeArcs(nod.GetNode(N0), two, 2), 4u);
    EXPECT_EQ(two[1].to, nod.GetNode(N2));
}

TEST(NodArcDecodeTest, RestrictionsOfTwoRoadsOnlyAndAtMostEightAnArc)
{
    View v(Nod(2000, false));
    const NodHeader& nod = v.nod;
    const std::vector<NodArc> arcs = Arcs(nod, nod.GetNode(N0));
    ASSERT_EQ(arcs.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(arcs[i].restrictionCount, 0u) << i;
    // Records 0 and 11 apply to the arc to N1 on road 0; 23 (one road) and
    // 31 (three roads) do not.
    const NodArc& exit = arcs[3];
    ASSERT_EQ(exit.restrictionCount, 2u);
    EXPECT_EQ(exit.restrictions[0].from, nod.GetNode(N2));
    EXPECT_EQ(exit.restrictions[0].GetRoad(), 0x400u);
    EXPECT_EQ(exit.restrictions[0].GetException(), 0);
    EXPECT_EQ(exit.restrictions[1].from, nod.GetNode(N3));
    EXPECT_EQ(exit.restrictions[1].GetRoad(), 0x3FFFFFu);
    EXPECT_EQ(exit.restrictions[1].GetException(), 0x21);
    EXPECT_EQ(Arcs(nod, nod.GetNode(N0), NodHeader::SkipRestrictions)[3].restrictionCount, 0u);

    // Nine references to one record: the ninth is dropped.
    const std::vector<NodArc> boundary = Arcs(nod, nod.GetNode(N3));
    ASSERT_EQ(boundary.size(), 1u);
    EXPECT_EQ(boundary[0].restrictionCount, NodArc::MaxRestrictions);
    EXPECT_EQ(nod.GetNodeFlags(nod.GetNode(N3)) & NodHeader::NodeBoundary, NodHeader::NodeBoundary);
}

TEST(NodArcDecodeTest, BoundaryRecordsWithAndWithoutLatitudeBias)
{
    struct Case {
        std::int32_t centre;
        bool bias;
    };
    for (const Case c : {Case{2000, false}, Case{2000, true}, Case{-2000, false}, Case{-2000, true}}) {
        SCOPED_TRACE(testing::Message() << c.centre << (c.bias ? " biased" : ""));
        View v(Nod(c.centre, c.bias));
        const NodHeader& nod = v.nod;
        EXPECT_EQ(nod.HasLatitudeBias(), c.bias);
        EXPECT_EQ(nod.FindBoundaryNode(c.centre + 400, 700), nod.GetNode(N1));
        EXPECT_EQ(nod.FindBoundaryNode(c.centre, 1000), nod.GetNode(N3));
        EXPECT_EQ(nod.FindBoundaryNode(c.centre + 1, 1000), SourceNode);
        EXPECT_EQ(nod.FindBoundaryNode(c.centre + 400, 1000), SourceNode);
        NodNode node = 0;
        double lat = 0.0, lon = 0.0;
        ASSERT_TRUE(nod.GetBoundaryRecord(1, node, lat, lon));
        EXPECT_EQ(node, nod.GetNode(N3));
        EXPECT_DOUBLE_EQ(lat, c.centre * 360.0 / 16777216.0);
        EXPECT_DOUBLE_EQ(lon, 1000 * 360.0 / 16777216.0);
        EXPECT_FALSE(nod.GetBoundaryRecord(2, node, lat, lon));
    }
}
