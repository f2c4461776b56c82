/*
 * Checks operator== of MapViewState and its text form, five comma-separated fields in the order
 * latitude, longitude, scale, zoom factor, server word. ToText writes the text and FromText reads
 * it back. Several tests compare whole records, so they lean on the equality that the last test
 * examines closely.
 */
#include "mapview/core/MapViewState.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Switches the whole C locale for one test and puts it back afterwards.
class ScopedLocale {
public:
    // Called with nullptr, setlocale only reports the current locale's name. The name is copied
    // because a later call may overwrite the returned string.
    explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

MapViewState WorldDefault()
{
    MapViewState s;
    s.latitude = 0.0;
    s.longitude = 0.0;
    s.zoomFactor = 3.0;
    s.scale = 50000000;
    s.serverWord = 0;
    return s;
}

TEST(MapViewState, TextOfTheWorldDefaultIgnoresTheLocale)
{
    ScopedLocale german("de_DE.UTF-8");
    // This locale writes a decimal comma, which would collide with the field separator; under a
    // locale with a decimal point the test would show nothing.
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    EXPECT_EQ(WorldDefault().ToText(), L"0.000000,0.000000,50000000,3.000000,0");

    MapViewState read;
    ASSERT_TRUE(read.FromText(L"0.000000,0.000000,50000000,3.000000,0"));
    EXPECT_EQ(read, WorldDefault());
    ASSERT_TRUE(read.FromText(L"47.5,-8.25,25000,1.5,7"));
    EXPECT_EQ(read.latitude, 47.5);
    EXPECT_EQ(read.longitude, -8.25);
    EXPECT_EQ(read.zoomFactor, 1.5);
}

TEST(MapViewState, TextRoundTrip)
{
    MapViewState s;
    s.latitude = -33.868820;
    s.longitude = 151.209296;
    s.zoomFactor = 2.5;
    s.scale = 12500;
    s.serverWord = 0x80010003u;
    const std::wstring text = s.ToText();
    // 0x80010003 has its top bit set, so the last field has to be written as unsigned: 2147549187,
    // not a negative number.
    EXPECT_EQ(text, L"-33.868820,151.209296,12500,2.500000,2147549187");
    MapViewState back;
    ASSERT_TRUE(back.FromText(text));
    EXPECT_EQ(back, s);
}

TEST(MapViewState, RefusedTextsLeaveTheRecordAlone)
{
    const MapViewState before = WorldDefault();
    for (const wchar_t* text : {L"", L"1.0,2.0,50000,3.0", L"1.0;2.0;50000;3.0;0", L"x,2,3,4,5",
                                L"1,2,99999999999999,4,5", L"1,2,3,4,\u00e45",
                                // sscanf reads these as numbers; no view has them
                                L"nan,0.000000,50000000,3.000000,0", L"0,NaN,50000000,3,0", L"inf,0,50000,3,0",
                                L"0,-Infinity,50000,3,0", L"0,0,50000,nan,0", L"0,0,50000,INF,0",
                                L"1e999,0,50000,3,0"}) {
        // Some of the texts go wrong only in a later field, after good numbers have been read, so
        // FromText must not store fields as it goes.
        MapViewState s = before;
        EXPECT_FALSE(s.FromText(text)) << text;
        EXPECT_EQ(s, before) << text;
    }
    // As sscanf reads it: white space before a number, text after the fifth field.
    MapViewState s;
    ASSERT_TRUE(s.FromText(L" 1.5, 2.5, 3, 4.5, 6 and more"));
    EXPECT_EQ(s.latitude, 1.5);
    EXPECT_EQ(s.longitude, 2.5);
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.zoomFactor, 4.5);
    EXPECT_EQ(s.serverWord, 6u);
}

TEST(MapViewState, EqualityComparesAllFiveFieldsExactly)
{
    const MapViewState a = WorldDefault();
    MapViewState b = a;
    EXPECT_TRUE(a == b);
    b.serverWord = 1;
    EXPECT_FALSE(a == b);
    b = a;
    // The next double above 3.0, to show that no tolerance is applied.
    b.zoomFactor = std::nextafter(3.0, 4.0);
    EXPECT_FALSE(a == b);
    b = a;
    b.scale = 50000001;
    EXPECT_FALSE(a == b);
    b = a;
    b.latitude = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so even a record compared with itself differs.
    EXPECT_FALSE(b == b);
}

} // namespace
