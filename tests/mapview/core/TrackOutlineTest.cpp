#include "mapview/core/TrackOutline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Builds coastline records: header (22 bytes, count in the second byte), then
// big-endian float32 latitude/longitude pairs.
class Records {
public:
    Records& Header(std::uint8_t count)
    {
        bytes.push_back(0);
        bytes.push_back(count);
        bytes.insert(bytes.end(), 20, 0xEE); // bounds and a spare word: never read
        return *this;
    }
    Records& Point(float lat, float lon)
    {
        Float(lat);
        Float(lon);
        return *this;
    }
    std::vector<std::uint8_t> bytes;

private:
    void Float(float value)
    {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
};

TEST(TrackOutline, RecordsBecomeParts)
{
    Records r;
    r.Header(2).Point(47.5f, 8.25f).Point(-33.75f, 151.125f).Header(0).Header(1).Point(0.5f, -179.5f);
    TrackOutline outline;
    ASSERT_TRUE(LoadOutlineMap(r.bytes.data(), r.bytes.size(), &outline));
    ASSERT_EQ(outline.GetPartCount(), 3u);
    EXPECT_EQ(outline.GetPointCount(0), 2u);
    EXPECT_EQ(outline.GetPointCount(1), 0u); // an empty record is an empty part
    EXPECT_EQ(outline.GetPointCount(2), 1u);
    EXPECT_EQ(outline.GetPointCount(3), 0u); // no such part
    double lon = 0.0, lat = 0.0;
    ASSERT_TRUE(outline.GetPoint(0, 1, &lon, &lat));
    EXPECT_EQ(lon, 151.125);
    EXPECT_EQ(lat, -33.75);
    ASSERT_TRUE(outline.GetPoint(2, 0, &lon, &lat));
    EXPECT_EQ(lon, -179.5);
    EXPECT_EQ(lat, 0.5);
    // The parts are the track's segments.
    EXPECT_EQ(outline.CountPoints(), 3u);
    EXPECT_EQ(outline[0]->front()->lat, 47.5);
    EXPECT_EQ(outline[0]->front()->symbol, -1);
}

TEST(TrackOutline, ShortAndTruncatedData)
{
    TrackOutline outline;
    const std::vector<std::uint8_t> tooShort(21, 0);
    ASSERT_TRUE(LoadOutlineMap(tooShort.data(), tooShort.size(), &outline));
    EXPECT_EQ(outline.GetPartCount(), 0u);
    ASSERT_TRUE(LoadOutlineMap(nullptr, 0, &outline));
    EXPECT_EQ(outline.GetPartCount(), 0u);

    // A record claiming 5 points with bytes for 3 (and half of a fourth).
    Records r;
    r.Header(5).Point(1, 2).Point(3, 4).Point(5, 6);
    r.bytes.insert(r.bytes.end(), 4, 0);
    ASSERT_TRUE(LoadOutlineMap(r.bytes.data(), r.bytes.size(), &outline));
    ASSERT_EQ(outline.GetPartCount(), 1u);
    ASSERT_EQ(outline.GetPointCount(0), 3u);
    double lon = 0.0, lat = 0.0;
    outline.GetPoint(0, 2, &lon, &lat);
    EXPECT_EQ(lat, 5.0);
    EXPECT_EQ(lon, 6.0);

    // Fewer than 22 bytes after the last complete record are ignored.
    Records t;
    t.Header(1).Point(1, 2);
    t.bytes.insert(t.bytes.end(), 21, 7);
    ASSERT_TRUE(LoadOutlineMap(t.bytes.data(), t.bytes.size(), &outline));
    ASSERT_EQ(outline.GetPartCount(), 1u); // the parts loaded before are gone
    EXPECT_EQ(outline.GetPointCount(0), 1u);
}

TEST(TrackOutline, RecordOfTheLargestCount)
{
    Records r;
    r.Header(255);
    for (int i = 0; i < 255; ++i)
        r.Point(static_cast<float>(i) / 4, static_cast<float>(-i));
    TrackOutline outline;
    ASSERT_TRUE(LoadOutlineMap(r.bytes.data(), r.bytes.size(), &outline));
    ASSERT_EQ(outline.GetPartCount(), 1u);
    ASSERT_EQ(outline.GetPointCount(0), 255u);
    double lon = 0.0, lat = 0.0;
    outline.GetPoint(0, 254, &lon, &lat);
    EXPECT_EQ(lat, 63.5);
    EXPECT_EQ(lon, -254.0);
}

} // namespace
