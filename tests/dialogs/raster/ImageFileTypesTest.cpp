// The open-picture filter of the map import and the rounding of its scale.
#include "dialogs/raster/ImageFileTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(ImageFileTypesTest, FilterListsEveryFormatWithItsPatterns)
{
    const std::wstring withOwn = BuildImageFileFilter(true);
    const std::wstring without = BuildImageFileFilter(false);
    EXPECT_EQ(withOwn.rfind(L"all files (*.*)|*.*|Top50 Map (*.mpr *.mph)|*.mpr;*.mph|Windows or OS/2 Bitmap", 0), 0u);
    EXPECT_EQ(without.rfind(L"all files (*.*)|*.*|Windows or OS/2 Bitmap (*.bmp)|*.bmp|", 0), 0u);
    EXPECT_EQ(without.find(L"Top50"), std::wstring::npos);
    EXPECT_NE(withOwn.find(L"|JPEG JFIF Compliant (*.jpg *.jif *.jpeg *.jpe)|*.jpg;*.jif;*.jpeg;*.jpe|"),
              std::wstring::npos);
    // Ends with the last format and the closing bar.
    EXPECT_TRUE(withOwn.ends_with(L"|X11 Pixmap Format (*.xpm)|*.xpm||"));
    // Each row adds two fields; the end adds one empty one.
    const auto bars = [](const std::wstring& s) { return std::count(s.begin(), s.end(), L'|'); };
    EXPECT_EQ(bars(withOwn), 2 * (static_cast<long>(ImageFileTypes().size()) + 1) + 1);
    EXPECT_EQ(bars(without), bars(withOwn) - 2);
}

TEST(ImageFileTypesTest, ScaleKeepsTwoSignificantDigits)
{
    const struct {
        double scale;
        double rounded;
    } cases[] = {
        {24567, 25000}, {1234, 1200}, {1000, 1000}, {99.6, 100}, {0.0123, 0.012}, {0, 0}, {-5, -5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RoundScaleToTwoDigits(c.scale), c.rounded, std::abs(c.rounded) * 1e-12) << c.scale;
}

// A file name without an extension gets that of the filter shown (counted
// from 1, all files first), PNG's for all files or no filter; a dot in a
// folder's name is no extension of the file.
TEST(ImageFileTypesTest, ANameWithoutExtensionGetsThatOfTheShownFormat)
{
    const struct {
        const wchar_t* path;
        int filterIndex;
        const wchar_t* saved;
    } cases[] = {
        {L"/m/map", 0, L"/m/map.png"},
        {L"/m/map", 1, L"/m/map.png"},
        {L"/m/map", 2, L"/m/map.bmp"},
        {L"/m/map", 11, L"/m/map.jpg"},
        {L"/m/map", 30, L"/m/map.xpm"},
        {L"/m/map", 31, L"/m/map.png"},
        {L"/m/map.", 11, L"/m/map.jpg"},
        {L"/m.d/map", 2, L"/m.d/map.bmp"},
        {L"/m/map.gif", 11, L"/m/map.gif"},
        {L"/m/map.xyz", 11, L"/m/map.xyz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithPictureExtension(c.path, c.filterIndex), c.saved) << c.filterIndex;
}
