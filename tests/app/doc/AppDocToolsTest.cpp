// The document tools that ask for a maximum number of points.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvtest;

namespace {

class ToolsTest : public DocTest {
protected:
    ProjectContent& Project() { return doc->GetProject(); }

    // Routes R0 .. R<n-1> of `points` points on a wavy line.
    void AddRoutes(int n, int points)
    {
        for (int r = 0; r < n; ++r) {
            std::vector<std::wstring> names;
            for (int i = 0; i < points; ++i)
                names.push_back(std::to_wstring(i));
            // The names are the point numbers, so a route starts with exactly the asked number of
            // points before its coordinates are set.
            Route* route = AddRoute(Project(), L"R" + std::to_wstring(r), names);
            // Even points lie on a straight line and odd ones are pushed north by 0.0002 times
            // their number. Point 3 gets 47.003 + 0.0006 = 47.0036, so the bends grow along the
            // route and differ in size.
            for (int i = 0; i < points; ++i) {
                (*route)[static_cast<std::size_t>(i)]->lat = 47.0 + 0.001 * i + (i % 2 == 0 ? 0.0 : 0.0002 * i);
                (*route)[static_cast<std::size_t>(i)]->lon = 8.0 + 0.001 * i;
            }
        }
    }
    MetaItem Routes() { return MetaItem::RouteList(&Project().routes); }
    MetaItem Tracks() { return MetaItem::TrackList(&Project().tracks); }
};

TEST_F(ToolsTest, PromptTextsFollowTheSelection)
{
    struct Case {
        ItemPointSelections selection;
        const wchar_t* caption;
        const wchar_t* prompt;
    };
    // The project is still empty, so the wording depends on the kinds of list selected and not on
    // their contents. A mixed selection gets the combined caption and the neutral "points".
    const Case cases[] = {
        {{{Routes(), {0}}}, L"Simplify route", L"Please insert the maximum number of routepoints:"},
        {{{Tracks(), {0}}}, L"Simplify track", L"Please insert the maximum number of trackpoints:"},
        {{{Routes(), {0}}, {Tracks(), {0}}}, L"Simplify track/route", L"Please insert the maximum number of points:"},
    };
    for (const Case& c : cases) {
        ui.inputs.clear();
        // No answers are scripted, so the box records its texts and then reports Cancel.
        EXPECT_FALSE(doc->SimplifyByMaxPoints(c.selection)); // cancelled
        ASSERT_EQ(ui.inputs.size(), 1u);
        EXPECT_EQ(ui.inputs[0].caption, c.caption);
        EXPECT_EQ(ui.inputs[0].prompt, c.prompt);
        EXPECT_EQ(ui.inputs[0].defaultValue, L"500");
        EXPECT_EQ(ui.inputs[0].section, L"Appearance\\DlgSimplify");
    }
    ui.inputs.clear();
    EXPECT_FALSE(doc->SplitByMaxPoints({{Routes(), {0}}, {Tracks(), {0}}}));
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].caption, L"Split track/route");
    EXPECT_EQ(ui.inputs[0].section, L"Appearance\\DlgMultisplit");

    // Anything but route and track lists: refused without a prompt.
    ui.inputs.clear();
    // One unsuitable item is enough to refuse the whole selection, even beside a valid route list.
    EXPECT_FALSE(doc->SimplifyByMaxPoints({{Routes(), {0}}, {MetaItem::WaypointList(&Project().waypoints), {0}}}));
    EXPECT_FALSE(doc->SplitByMaxPoints({{MetaItem::Project(&Project()), {0}}}));
    EXPECT_TRUE(ui.inputs.empty());
}

TEST_F(ToolsTest, NumbersInSourceCodeNotation)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* message; // empty: accepted
        std::size_t points;     // of the 20-point route afterwards
    };
    // The prefix picks the base: "0x10" is 16 and "010" is octal 8. Text after the digits, no
    // digits at all, or a value too large for the number type is an invalid number. "-5" does
    // parse and fails only on the lower limit.
    const Case cases[] = {
        {L"0x10", L"", 16},
        {L"010", L"", 8},
        {L"12", L"", 12},
        {L"1", L"The number of points must be larger than 1.", 0},
        {L"0", L"The number of points must be larger than 1.", 0},
        {L"-5", L"The number of points must be larger than 1.", 0},
        {L"", L"Invalid number.", 0},
        {L"5m", L"Invalid number.", 0},
        {L"99999999999", L"Invalid number.", 0},
    };
    for (const Case& c : cases) {
        // A new document clears the routes and the undo list, so index 0 and the undo name belong
        // to the current case.
        doc->OnNewDocument();
        AddRoutes(1, 20);
        ui.inputMessages.clear();
        // After a refused text the box asks again, and the null then cancels it. An accepted text
        // leaves the null unused, and the next case overwrites the list.
        ui.inputAnswers = {c.text, nullptr};
        const bool ran = doc->SimplifyByMaxPoints({{Routes(), {0}}});
        if (*c.message == L'\0') {
            EXPECT_TRUE(ran) << Narrow(c.text);
            EXPECT_TRUE(ui.inputMessages.empty());
            EXPECT_EQ(Project().routes[0]->GetCount(), c.points) << Narrow(c.text);
            EXPECT_EQ(UndoName(), L"Simplify route");
        } else {
            EXPECT_FALSE(ran);
            ASSERT_EQ(ui.inputMessages.size(), 1u) << Narrow(c.text);
            EXPECT_EQ(ui.inputMessages[0], c.message);
            EXPECT_EQ(Project().routes[0]->GetCount(), 20u);
        }
    }
}

TEST_F(ToolsTest, MaximumOfTheCountLeavesNoStep)
{
    AddRoutes(2, 20);
    // Both routes already have 20 points, so nothing is dropped. The command still succeeds but
    // must not add an empty undo step.
    ui.inputAnswers = {L"20"};
    EXPECT_TRUE(doc->SimplifyByMaxPoints({{Routes(), {0, 1}}}));
    EXPECT_EQ(UndoCount(), 0u);
    // Now both routes shrink, and they share one undo step.
    ui.inputAnswers = {L"10"};
    EXPECT_TRUE(doc->SimplifyByMaxPoints({{Routes(), {0, 1}}}));
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(Project().routes[0]->GetCount(), 10u);
    EXPECT_EQ(Project().routes[1]->GetCount(), 10u);
}

// The later route is split first, so that the parts of the earlier one do
// not move it.
TEST_F(ToolsTest, SplitGoesBackwards)
{
    AddRoutes(6, 10);
    ui.inputAnswers = {L"5"};
    // Ten points at five each fit into exactly two parts, so the parts share no point. Were R2
    // split first, R5 would move to index 6 and index 5 would hit R4.
    ASSERT_TRUE(doc->SplitByMaxPoints({{Routes(), {2, 5}}}));
    EXPECT_EQ(Names(Project().routes), "R0 R1 R2_1 R2_2 R3 R4 R5_1 R5_2");
    EXPECT_EQ(UndoName(), L"Split route");
    doc->OnEditUndo();
    EXPECT_EQ(Names(Project().routes), "R0 R1 R2 R3 R4 R5");
}

} // namespace
