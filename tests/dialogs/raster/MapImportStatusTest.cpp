// The map import's guidance texts and the colour depths it offers.
#include "dialogs/raster/MapImportStatus.h"

#include <gtest/gtest.h>

// The rows differ by one step at a time, since the text depends on how the counts relate. Two
// points, both valid, ask for more points; three points with two valid ask to edit the invalid
// one; once calibrated, 4 against 3 valid still mentions the blue point, while 3 of 3 offers
// refining.
TEST(MapImportStatusTest, GuidesThroughEveryStage)
{
    const struct {
        bool image;
        int points;
        int valid;
        bool calibrated;
        const wchar_t* text;
    } cases[] = {
        {false, 0, 0, false, L"No image, use button to load image!"},
        {true, 0, 0, false, L"Set reference points by mouse click into image!"},
        {true, 2, 2, false, L"More reference points required.\nSet reference points by mouse click into image!"},
        {true, 3, 2, false, L"More valid (red) reference points required.\nDouble click invalid (blue) points to edit!"},
        {true, 4, 3, true, L"Calibration is valid.\nAdjust (move) invalid (blue) points to get them valid!"},
        {true, 3, 3, true, L"Calibration is valid.\nPress refine to use routes/tracks to improve calibration!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapImportStatusText(c.image, c.points, c.valid, c.calibrated), c.text) << c.points;
}

// The offered depths stop at the picture's own: 16 bits gives 4 and 8 but not 24. A 1-bit picture
// gives an empty list.
TEST(MapImportStatusTest, OffersNoDepthAboveThePicture)
{
    const struct {
        int bits;
        std::vector<int> offered;
    } cases[] = {{1, {}}, {4, {4}}, {8, {4, 8}}, {16, {4, 8}}, {24, {4, 8, 24}}, {32, {4, 8, 24}}};
    for (const auto& c : cases) {
        std::vector<int> offered;
        for (const ColourDepthRow& row : ColourDepthRows(c.bits))
            offered.push_back(row.bits);
        // Comparing whole vectors also fixes the order, lowest depth first.
        EXPECT_EQ(offered, c.offered) << c.bits;
    }
    EXPECT_STREQ(ColourDepthRows(4).front().text, L"4 bit = 16 colors");
}
