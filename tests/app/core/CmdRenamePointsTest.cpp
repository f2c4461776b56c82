// Renaming points by pattern, as one undo step.
#include "app/core/CmdRenamePoints.h"
#include "app/core/RenamePattern.h"

#include "support/app/core/StructureFixtures.h"

#include "geo/model/Waypoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

using namespace kvtest;

namespace {

struct PatternCase {
    const wchar_t* pattern;
    const wchar_t* expected;
};

// One point named "Old" with comment "Note" at 47.5, 8.25, 100 m, one minute
// after 1970 began, in route "Tour"; overall number 7, in way 3, in list 5.
TEST(RenamePattern, Placeholders)
{
    Waypoint point;
    point.name = L"Old";
    point.comment = L"Note";
    point.lat = 47.5;
    point.lon = 8.25;
    point.elevation = 100.0;
    point.time = 60;
    const std::wstring group = L"Tour";
    const PatternCase cases[] = {
        {L"%p%3i", L"WP007"},
        {L"%i|%g|%t", L"7|3|5"},
        {L"%2g-%03t", L"03-005"},
        {L"%G: %n (%c)", L"Tour: Old (Note)"},
        {L"100%%", L"100%"},
        // Wrong placeholders stay as written, up to the next "%".
        {L"%q-%n", L"%q-Old"},
        {L"%x", L"%x"},
        {L"%x(%c", L"%x(Note"},
        {L"%", L"%"},
        {L"%5", L"%5"},
        {L"a%zb%n", L"a%zbOld"},
        {L"%x(%.2c)/%y(%.2c)", L"8.25/47.50"},
        {L"%y(%H%D %m)", L"N47 30.000000"},
        {L"%e m", L"100 m"},
        {L"%E", L"328.084"},
        {L"%7e", L"0000100"},
        {L"%D(%H:%M)", L"00:01"},
        {L"%D(%Y-%m-%d)", L"1970-01-01"},
        // Widths above 32 count as 32.
        {L"%999999999i", L"00000000000000000000000000000007"},
        {L"%0000000000000000000000000000040i", L"00000000000000000000000000000007"},
    };
    for (const PatternCase& c : cases) {
        RenamePattern pattern;
        pattern.Compile(c.pattern);
        pattern.SetTime(1);
        EXPECT_EQ(pattern.Format(7, 3, 5, L"WP", &group, point), c.expected) << Narrow(c.pattern);
    }
}

TEST(RenamePattern, MissingValues)
{
    Waypoint point; // no elevation, no time
    const PatternCase cases[] = {
        {L"%e", L"-"}, {L"%3E", L"-"}, {L"[%D(%H:%M)]", L"[]"}, {L"[%G]", L"[]"}, {L"%i", L"-4"}, {L"%3i", L"-04"},
    };
    for (const PatternCase& c : cases) {
        RenamePattern pattern;
        pattern.Compile(c.pattern);
        EXPECT_EQ(pattern.Format(-4, 0, 0, L"", nullptr, point), c.expected) << Narrow(c.pattern);
    }
}

// %D is the point's time in UTC whatever the zone; %d is the run's instant
// in the local zone.
TEST(RenamePattern, TimeZones)
{
    const char* previous = std::getenv("TZ");
    const std::optional<std::string> saved = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    Waypoint point;
    point.time = 60;
    RenamePattern pattern;
    pattern.Compile(L"%D(%H:%M) %d(%H:%M)");
    pattern.SetTime(60);
    const std::wstring text = pattern.Format(0, 0, 0, L"", nullptr, point);
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, L"00:01 09:01");
}

// A date format that cannot be written into 256 characters gives nothing.
TEST(RenamePattern, OverlongDateFormatGivesNothing)
{
    Waypoint point;
    point.time = 60;
    RenamePattern pattern;
    pattern.Compile(L"[%D(" + std::wstring(300, L'x') + L")]");
    EXPECT_EQ(pattern.Format(0, 0, 0, L"", nullptr, point), L"[]");
}

class RenameTest : public CommandTest {
protected:
    RenamingScheme Scheme(const std::wstring& names, unsigned switches = RenamingScheme::ChangeName)
    {
        RenamingScheme scheme;
        scheme.namePattern = names;
        scheme.switches = switches;
        scheme.waypointPrefix = L"WP";
        scheme.routePointPrefix = L"RP";
        scheme.trackPointPrefix = L"TP";
        return scheme;
    }
};

TEST_F(RenameTest, WaypointsGetRunningNumbersAndComeBackOnUndo)
{
    AddPoints(project.waypoints, {L"a", L"b", L"c"});
    RenamingScheme scheme = Scheme(L"%p%3i");
    scheme.startIndex = 1;
    ASSERT_TRUE(Run(std::make_unique<CmdRenamePoints>(L"Rename points", &view, Waypoints(), scheme)));
    EXPECT_EQ(Names(project.waypoints), "WP001 WP002 WP003");
    EXPECT_EQ(view.Take(), "32 M");
    EXPECT_EQ(view.events.size(), 0u);
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(project.waypoints), "a b c");
    EXPECT_EQ(view.Take(), "32 M");
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(project.waypoints), "WP001 WP002 WP003");
}

// Redo exchanges the stored names back: the clock is not read again.
TEST_F(RenameTest, RedoGivesTheFirstRunsNames)
{
    AddPoints(project.waypoints, {L"a", L"b"});
    auto cmd = std::make_unique<CmdRenamePoints>(L"Rename points", &view, Waypoints(), Scheme(L"%d(%H:%M:%S)-%i"));
    std::int64_t now = 1000;
    int reads = 0;
    cmd->SetClock([&] {
        ++reads;
        return now;
    });
    ASSERT_TRUE(Run(std::move(cmd)));
    const std::string first = Names(project.waypoints);
    now += 3723;
    ASSERT_TRUE(processor.Undo());
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Names(project.waypoints), first);
    EXPECT_EQ(reads, 1);
}

// Everything below the project: a hint per changed container with all its
// children; track points change their name only; a container whose points
// already carry the new names sends nothing.
TEST_F(RenameTest, ProjectWalkChangesContainersThatDiffer)
{
    AddPoints(project.waypoints, {L"w"});
    Route* done = AddRoute(project, L"Done", {L"RP", L"RP"});
    Route* route = AddRoute(project, L"Tour", {L"x", L"y", L"z"});
    Track* track = AddTrack(project, L"Trail", {{L"p", L"q"}, {L"r"}});
    for (TrkSeg* segment : *track) {
        for (Waypoint* p : *segment) {
            p->comment = L"keep";
            p->symbol = 3;
        }
    }
    RenamingScheme scheme =
        Scheme(L"%p", RenamingScheme::ChangeName | RenamingScheme::ChangeComment | RenamingScheme::ChangeSymbol);
    scheme.commentPattern = L"%G";
    scheme.symbol = 0x10012; // only the low 16 bits count
    // The route "Done" already has the names, but not the comments: give it
    // its comments first so that it needs nothing.
    for (Waypoint* p : *done) {
        p->comment = L"Done";
        p->symbol = 0x12;
    }
    ASSERT_TRUE(Run(std::make_unique<CmdRenamePoints>(L"Rename points", &view, MetaItem::Project(&project), scheme)));
    EXPECT_EQ(Names(project.waypoints), "WP");
    EXPECT_EQ(Names(*route), "RP RP RP");
    EXPECT_EQ(Segments(*track), "(TP TP)(TP)");
    EXPECT_EQ((*route)[0]->comment, L"Tour");
    EXPECT_EQ((*route)[0]->symbol, 0x12);
    EXPECT_EQ((*track)[0]->operator[](0)->comment, L"keep");
    EXPECT_EQ((*track)[0]->operator[](0)->symbol, 3);
    // Waypoint list, route "Tour", the two segments; nothing for "Done".
    std::vector<MetaItem> containers;
    for (const HintEvent& e : view.events) {
        if (e.code == 32) {
            containers.push_back(e.item);
            EXPECT_EQ(e.children.size(), e.childCount);
        }
    }
    ASSERT_EQ(containers.size(), 4u);
    EXPECT_EQ(containers[1], MetaItem::OfRoute(route));
    EXPECT_EQ(view.Take(), "32 M 32 M 32 M 32 M");

    // Undo brings all back.
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Names(*route), "x y z");
    EXPECT_EQ((*route)[0]->comment, L"");
    EXPECT_EQ((*route)[0]->symbol, -1);
    EXPECT_EQ(Segments(*track), "(p q)(r)");
}

TEST_F(RenameTest, UnchangedRouteSendsNothing)
{
    Route* route = AddRoute(project, L"R", {L"RP0", L"RP1"});
    ASSERT_TRUE(Run(std::make_unique<CmdRenamePoints>(L"Rename points", &view, MetaItem::OfRoute(route),
                                                      Scheme(L"%p%g"))));
    EXPECT_EQ(view.Take(), "");
}

// A selection walk has no numbers within the way or list.
TEST_F(RenameTest, SelectionNumbersOnlyTheRunningNumber)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b", L"c", L"d"});
    ItemPointSelections selection;
    selection.push_back({MetaItem::OfRoute(route), IndexSet{1, 2}});
    ASSERT_TRUE(Run(std::make_unique<CmdRenamePoints>(L"Rename points", &view, selection, Scheme(L"%g.%t.%i"))));
    EXPECT_EQ(Names(*route), "a 0.0.0 0.0.1 d");
}

TEST_F(RenameTest, NoSwitchNothingRuns)
{
    AddPoints(project.waypoints, {L"a"});
    auto cmd = std::make_unique<CmdRenamePoints>(L"Rename points", &view, Waypoints(), Scheme(L"x", 0));
    EXPECT_EQ(cmd->GetUndoMode(), Cmd::NothingToDo);
    ASSERT_TRUE(Run(std::move(cmd)));
    EXPECT_EQ(Names(project.waypoints), "a");
    EXPECT_FALSE(processor.CanUndo());
}

TEST_F(RenameTest, PreviewCopiesThePointsWithTheNewValues)
{
    AddPoints(project.waypoints, {L"a", L"b"});
    project.waypoints[1]->elevation = 12.0;
    Track* track = AddTrack(project, L"T", {{L"t"}});
    (*(*track)[0])[0]->comment = L"keep";
    RenamingScheme scheme = Scheme(L"%n-%e", RenamingScheme::ChangeName | RenamingScheme::ChangeComment);
    scheme.commentPattern = L"c%i";
    CmdRenamePoints cmd(L"Rename points", &view, MetaItem::Project(&project), scheme);
    Wpts preview;
    AddPoints(preview, {L"stale", L"stale", L"stale", L"stale"});
    cmd.MakePreview(preview);
    ASSERT_EQ(preview.GetCount(), 3u);
    EXPECT_EQ(Names(preview), "a-- b-12 t--");
    EXPECT_EQ(preview[1]->elevation, 12.0);
    EXPECT_EQ(preview[1]->comment, L"c1");
    EXPECT_EQ(preview[2]->comment, L"keep");
    // Nothing in the project changed, nothing was said.
    EXPECT_EQ(Names(project.waypoints), "a b");
    EXPECT_EQ(view.Take(), "");
}

} // namespace

// A selection may reach a point twice: through its route and on its own.
// Undo must give back what the point held before, whatever the second visit
// wrote.
TEST_F(RenameTest, UndoRestoresAPointTheSelectionReachesTwice)
{
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    (*route)[0]->symbol = 3;
    (*route)[0]->comment = L"keep";
    ItemPointSelections selection;
    selection.push_back({Routes(), IndexSet{0}});
    selection.push_back({MetaItem::OfRoute(route), IndexSet{0}});
    const struct {
        const char* what;
        std::wstring names;
        unsigned switches;
    } cases[] = {
        {"the two visits write the same symbol", L"%n", RenamingScheme::ChangeSymbol},
        {"the two visits write different names", L"%i", RenamingScheme::ChangeName},
        {"names, comments and symbols", L"x%i",
         RenamingScheme::ChangeName | RenamingScheme::ChangeComment | RenamingScheme::ChangeSymbol},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenamingScheme scheme = Scheme(c.names, c.switches);
        scheme.commentPattern = L"c%i";
        scheme.symbol = 7;
        ASSERT_TRUE(Run(std::make_unique<CmdRenamePoints>(L"Rename points", &view, selection, scheme)));
        const Waypoint renamed = *(*route)[0];
        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(Names(*route), "a b");
        EXPECT_EQ((*route)[0]->symbol, 3);
        EXPECT_EQ(std::wstring((*route)[0]->comment), L"keep");
        ASSERT_TRUE(processor.Redo());
        EXPECT_TRUE(*(*route)[0] == renamed);
        ASSERT_TRUE(processor.Undo());
    }
}
