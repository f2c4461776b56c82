/*
 * Pins the texts behind numeric string ids and the captions built from them. ComposeCaptionWithId
 * joins its first argument and the looked-up text with " - ", so the ids must keep their meaning
 * for captions to stay right.
 */
#include "geo/base/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, TitlesOfTheFilePrompt)
{
    const std::pair<unsigned, const wchar_t*> titles[] = {
        {129, L"Open File"},      {130, L"Save File"},        {135, L"Save Gestures"},
        {136, L"Load Gestures"},  {137, L"Export Map"},       {138, L"Export"},
        {139, L"Import"},         {140, L"Save Shortcuts"},   {141, L"Load Shortcuts"},
        {142, L"Import Map"},     {143, L"Save Map"},         {144, L"Save Map Calibration"},
        {157, L"Save Typ File"},  {158, L"Open Typ File"},    {159, L"Open Garmin Map"},
    };
    for (const auto& [id, text] : titles)
        EXPECT_EQ(LoadStringResource(id), text) << id;
    // 131 lies in the gap between 130 and 135; an id without a text gives an empty string.
    EXPECT_EQ(LoadStringResource(131), L"");
}

TEST(StringTable, CaptionWithId)
{
    EXPECT_EQ(ComposeCaptionWithId(L"Korvalinde", IDS_IMPORT_MAP), L"Korvalinde - Import Map");
    EXPECT_EQ(ComposeCaptionWithId(L"Korvalinde", IDS_MAP_RECALIBRATION), L"Korvalinde - Map Recalibration");
    // An unknown id leaves the first part alone.
    EXPECT_EQ(ComposeCaptionWithId(L"Korvalinde", 1), L"Korvalinde");
}
